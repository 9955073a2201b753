// The settings panel's share: a picture of the scene in "Image_Save.png",
// its size, and the parts it leaves out, then the host's share sheet.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ActivityScene.h"
#include "LoadingScreen.h"
#include "SceneSwitch.h"
#include "SettingPanel.h"
#include "SharedPicture.h"
#include "Thinking_Popup.h"
#include "engine/render/Image.h"
#include "engine/write_gate.h"
#include "overlay_fixture.h"

using namespace overlay_test;

namespace {

}  // namespace

class ShareTest : public BareScene {
protected:
    // Opens an activity with nothing pending and its curtain lifted.
    ActivityScene* openActivity(int code) {
        check_which_item = 0;
        If_from_LevelScreen = 1;
        eng::Director::getInstance()->replaceScene(activityScene(code));
        h.frames(1);
        auto* layer = dynamic_cast<ActivityScene*>(h.scene()->getChildren().at(0));
        dynamic_cast<LoadingScreen*>(h.findByClass("LoadingScreen"))->menu_action();
        return layer;
    }
    std::vector<eng::Node*> buttons(SettingPanel* p) {
        return {p->settingsItem(), p->backItem(), p->soundItem(), p->shareItem()};
    }
};

TEST_F(ShareTest, PictureOfTheSceneWithoutTheParts) {
    struct ShareCase {
        int activity;
        bool barLeftOut;
    };
    const ShareCase cases[] = {{kActivityBath, false}, {kActivityDressUp, true}, {kActivityFood, false},
                               {kActivityToy, false}, {kActivityCamera, false}};
    boot(1024, 768, true);
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.activity);
        ActivityScene* layer = openActivity(c.activity);
        SettingPanel* panel = layer->settingPanel();
        std::vector<eng::Node*> bar = layer->overlay()->activityBarNodes();
        // The panel's buttons, and what the scene leaves out (its shelf; in
        // the dress-up the activity bar as well).
        std::vector<eng::Node*> leftOut = buttons(panel);
        std::vector<eng::Node*> parts = layer->partsHiddenFromShare();
        leftOut.insert(leftOut.end(), parts.begin(), parts.end());
        for (eng::Node* n : bar)
            EXPECT_EQ(std::count(parts.begin(), parts.end(), n), c.barLeftOut ? 1 : 0);
        for (eng::Node* n : leftOut) ASSERT_TRUE(n->isVisible());

        int files = countEvents("file", "path", "Image_Save.png"), shares = hostCalls("SaveImageAndroidJNI");
        panel->Share();
        eng::Image saved = readPng(h.writablePath() + "Image_Save.png");
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved.width, 1024);
        EXPECT_EQ(saved.height, 768);
        EXPECT_EQ(countEvents("file", "path", "Image_Save.png"), files + 1);
        EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), shares + 1);
        // Everything is back on screen.
        for (eng::Node* n : leftOut) EXPECT_TRUE(n->isVisible());

        // The picture is the scene without exactly those parts: drawn with
        // them it differs, drawn without them it is the same.
        EXPECT_EQ(saved.rgba, drawWithout(layer, leftOut, 1024, 768).rgba);
        EXPECT_NE(saved.rgba, drawWithout(layer, {}, 1024, 768).rgba);
        if (c.barLeftOut) {
            EXPECT_NE(saved.rgba, drawWithout(layer, buttons(panel), 1024, 768).rgba);
        }
    }
}

TEST_F(ShareTest, WidePhonePictureIs568By320) {
    boot(1136, 640, true);
    ActivityScene* layer = openActivity(kActivityBath);
    layer->settingPanel()->Share();
    eng::Image saved = readPng(h.writablePath() + "Image_Save.png");
    EXPECT_EQ(saved.width, 568);
    EXPECT_EQ(saved.height, 320);
}

// A part the scene had hidden before the share stays hidden after it.
TEST_F(ShareTest, PartsHiddenBeforeStayHidden) {
    boot(1024, 768, true);
    ActivityScene* layer = openActivity(kActivityDressUp);
    eng::Node* panelOfBar = layer->overlay()->activityBarNodes().front();
    panelOfBar->setVisible(false);
    layer->settingPanel()->Share();
    EXPECT_FALSE(panelOfBar->isVisible());
    EXPECT_TRUE(layer->overlay()->activityBarNodes().back()->isVisible());
}

// The share sheet is asked for even when the picture cannot be written.
TEST_F(ShareTest, ShareSheetEvenWhenThePictureCannotBeWritten) {
    boot(1024, 768, true);
    ActivityScene* layer = openActivity(kActivityBath);
    std::string writable = eng::FileUtils::instance().getWritablePath();
    std::ofstream(writable + "blocker") << "a file where a folder should be";
    eng::FileUtils::instance().setWritablePath(writable + "blocker/inside");
    int files = countEvents("file", "path", "Image_Save.png"), shares = hostCalls("SaveImageAndroidJNI");
    layer->settingPanel()->Share();
    eng::FileUtils::instance().setWritablePath(writable);
    EXPECT_EQ(countEvents("file", "path", "Image_Save.png"), files);
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), shares + 1);
    for (eng::Node* n : buttons(layer->settingPanel())) EXPECT_TRUE(n->isVisible());
}

// The picture is still being written when the share sheet is asked for: the
// share waits for it and hands on the whole new picture, never the old one.
TEST_F(ShareTest, TheShareWaitsForThePictureBeingWritten) {
    boot(1024, 768, true);
    ActivityScene* layer = openActivity(kActivityBath);
    const std::string keep = h.writablePath() + "kept/";
    std::filesystem::create_directories(keep);
    std::ofstream(h.writablePath() + "Image_Save.png") << "an old picture";
    {
        writegate::Gate gate("Image_Save.png");
        std::thread opener([&] {
            gate.waitForTheWorker();
            gate.open();
        });
        hostless::keepSharedPictureIn(keep);
        ::testing::internal::CaptureStdout();
        layer->settingPanel()->Share();
        ::testing::internal::GetCapturedStdout();
        hostless::keepSharedPictureIn("");
        opener.join();
    }
    const eng::Image shared = readPng(keep + "Image_Save.png");
    EXPECT_EQ(shared.width, 1024);
    EXPECT_EQ(shared.rgba, readPng(h.writablePath() + "Image_Save.png").rgba);
}
