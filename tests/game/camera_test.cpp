// The photo booth as a child plays it: the studio, touches from 7 s on, the
// backdrops with their bursts and praise, the photo wish, the camera's flash,
// the photo window with the photo (what it leaves out, its size, only the
// newest one, none when it cannot be saved), sharing and closing, the kitty's
// blink at a finger, and the overlay asleep while the window is open.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CameraView.h"
#include "DesignSpace.h"
#include "LoadingScreen.h"
#include "SettingPanel.h"
#include "Thinking_Popup.h"
#include "engine/render/Image.h"
#include "overlay_fixture.h"

using namespace overlay_test;

namespace {

constexpr float kEps = 1e-3f;
constexpr const char* kSparkle = "4. sparkle for background.mp3";
constexpr const char* kShareVoice = "share it to your mini world .mp3";
constexpr const char* kTapSound = "put tap button.mp3";

// The burst of `file` added last to `layer`.
eng::ParticleSystem* newestBurst(eng::Node* layer, const std::string& file) {
    eng::ParticleSystem* newest = nullptr;
    for (eng::Node* c : layer->getChildren())
        if (auto* p = dynamic_cast<eng::ParticleSystem*>(c); p && p->getFile() == file)
            if (!newest || p->arrivalOrder() > newest->arrivalOrder()) newest = p;
    return newest;
}

}  // namespace

class CameraTest : public BareScene {
protected:
    CameraView* view = nullptr;

    void boot(int w = 1024, int h = 768, bool draw = false) {
        BareScene::boot(w, h, draw);
        clearWishState();
        check_which_item = 0;
        If_from_LevelScreen = 1;
    }
    // Opens the photo booth; the curtain goes up at once and, unless told
    // otherwise, the test waits until touches count (7 s).
    CameraView* open(bool waitForTouch = true, bool liftCurtain = true) {
        view = openActivity<CameraView>(liftCurtain);
        if (waitForTouch) until(7.05);
        return view;
    }
    void tapThumbnail(int k) { tapAt(worldCentre(view->thumbnail(k))); }
    void tapCamera() {
        const eng::Rect area = view->cameraArea();
        tapAt(view->convertToWorldSpace({area.getMidX(), area.getMidY()}));
    }
    void tapPart(CameraView::Part p) { tapAt(worldCentre(view->part(p))); }
    // The camera, then the window in place (1.2 s, then its 1 s slide).
    void takePhoto() {
        tapCamera();
        h.wait(2.3);
        ASSERT_TRUE(view->popupLayer()->isVisible());
    }
    float heart() const { return view->overlay()->heartPercentage(); }
    std::string backdropShown() const { return view->part(CameraView::kBackdrop)->getPictureName(); }
};

TEST_F(CameraTest, LayoutAsDesignedOnEveryScreen) {
    using P = CameraView;
    using enum ScaleKind;
    struct Placed {
        CameraView::Part part;
        const char* picture;
        eng::Vec2 at;
        int z;
        bool inWindow;
        ScaleKind scale;
        float factor;
        bool mirrored;
        uint8_t opacity;
    };
    const std::vector<Placed> common = {
        {P::kChair, "MainScrn_chair.png", {882, 355}, 2, false, Stretched, 1, false, 255},
        {P::kLamp1, "camera_light1.png", {119, 389}, 6, false, Stretched, 1, false, 255},
        {P::kLamp2, "camera_light1-copy.png", {844, 329}, 6, false, Stretched, 1, false, 255},
        {P::kFlash1, "camera-flash-ipad.png", {512, 384}, 60, false, Stretched, 1.5f, false, 0},
        {P::kFlash2, "camera-flash-ipad.png", {512, 384}, 60, false, Stretched, 1.5f, false, 0},
        {P::kCamera, "camera.png", {215, 236}, 12, false, Stretched, 1, true, 255},
        {P::kThumbnail1, "cameraView_view01.png", {147, 159}, 17, false, Stretched, 1, false, 255},
        {P::kThumbnail2, "cameraView_view02.png", {318, 159}, 17, false, Stretched, 1, false, 255},
        {P::kThumbnail3, "cameraView_view03.png", {489, 159}, 17, false, Stretched, 1, false, 255},
        {P::kThumbnail4, "cameraView_view04.png", {660, 159}, 17, false, Stretched, 1, false, 255},
        {P::kThumbnail5, "cameraView_view05.png", {831, 159}, 17, false, Stretched, 1, false, 255},
        {P::kPopupBackdrop, "camera_popup-bg.png", {512, 384}, 400, false, Stretched, 1.5f, false, 0},
        {P::kPopupFrame, "camera_popup.png", {512, 384}, 3, true, Stretched, 1, false, 255},
        {P::kCloseButton, "camera_close.png", {878, 655}, 12, true, Mean, 1, false, 255},
        {P::kShareButton, "camera_message.png", {524, 171}, 12, true, Mean, 1, false, 255},
        {P::kSaveButton, "camera_save.png", {624, 171}, 12, true, Mean, 0, false, 255},
        {P::kBoxBack, "camera_box-back.png", {522, 435}, 5, true, Stretched, 1, false, 255},
        {P::kBoxFront, "camera_box-front.png", {522, 435}, 9, true, Stretched, 1, false, 255},
    };
    struct Screen {
        int w, h;
        bool wide;
        std::vector<Placed> own;
    };
    const Screen screens[] = {
        {1024, 768, false,
         {{P::kBottomPanel, "cameraView_down-panel.png", {516, 45}, 14, false, Stretched, 1, false, 255},
          {P::kBackdrop, "cameraView_bg05.png", {512, 384}, 0, false, Stretched, 1, false, 255},
          {P::kStudioCurtain, "cameraView_curtain-ipad.png", {512, 384}, 5, false, Stretched, 1, false, 255}}},
        {1920, 1080, false,
         {{P::kBottomPanel, "cameraView_down-panel.png", {516, 45}, 14, false, Stretched, 1, false, 255},
          {P::kBackdrop, "cameraView_bg05.png", {512, 384}, 0, false, Stretched, 1, false, 255},
          {P::kStudioCurtain, "cameraView_curtain-ipad.png", {512, 384}, 5, false, Stretched, 1, false, 255}}},
        {1136, 640, true,
         {{P::kBottomPanel, "cameraView_down-panel_iphone.png", {511, 100}, 14, false, Unscaled, 1, false, 255},
          {P::kBackdrop, "cameraView_Iphn_bg05.png", {512, 384}, 0, false, Unscaled, 1, false, 255},
          {P::kStudioCurtain, "cameraView_Iphn_curtain-iphone.png", {512, 384}, 5, false, Unscaled, 1, false,
           255}}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        boot(screen.w, screen.h);
        open(false);
        ASSERT_NE(view, nullptr);
        EXPECT_FLOAT_EQ(view->getPositionX(), screen.wide ? 44.0f : 0.0f);
        std::vector<Placed> rows = common;
        rows.insert(rows.end(), screen.own.begin(), screen.own.end());
        for (const Placed& p : rows) {
            SCOPED_TRACE(p.picture);
            eng::Sprite* s = view->part(p.part);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getPictureName(), p.picture);
            EXPECT_EQ(s->getParent(), p.inWindow ? static_cast<eng::Node*>(view->popupLayer()) : view);
            EXPECT_NEAR(s->getPositionX(), designPoint(p.at).x, kEps);
            EXPECT_NEAR(s->getPositionY(), designPoint(p.at).y, kEps);
            EXPECT_EQ(s->getZOrder(), p.z);
            const eng::Vec2 scale = scaleFor(p.scale, p.factor);
            EXPECT_NEAR(s->getScaleX(), p.mirrored ? -scale.x : scale.x, kEps);
            EXPECT_NEAR(s->getScaleY(), scale.y, kEps);
            EXPECT_EQ(s->getOpacity(), p.opacity);
        }
        eng::Layer* window = view->popupLayer();
        EXPECT_EQ(window->getParent(), view);
        EXPECT_EQ(window->getZOrder(), 500);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(view->photo(), nullptr);
        EXPECT_EQ(view->currentBackdrop(), 0);
        EXPECT_FALSE(view->popupOpen());

        eng::SkeletonAnimation* kitty = view->kitty();
        ASSERT_NE(kitty, nullptr);
        EXPECT_EQ(kitty->getParent(), view);
        EXPECT_EQ(kitty->getFile(), "Cat_11.json");  // kitty 2 by default
        EXPECT_NEAR(kitty->getPositionX(), designPoint(512, 192).x, kEps);
        EXPECT_NEAR(kitty->getPositionY(), designPoint(512, 192).y, kEps);
        EXPECT_EQ(kitty->getZOrder(), 12);
        EXPECT_FLOAT_EQ(kitty->getTimeScale(), 0.3f);
        EXPECT_EQ(camerasetting_obj, view->settingPanel());
    }
}

// Touches count from 7 s after the scene opens, and only once the curtain is up.
TEST_F(CameraTest, TouchesCountFromSevenSecondsWithTheCurtainUp) {
    struct TouchCase {
        bool curtainUp;
        double at;
        bool counts;
    };
    const TouchCase cases[] = {{true, 6.9, false}, {true, 7.1, true}, {false, 8.0, false}};
    boot();
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + (c.curtainUp ? " curtain up" : " curtain down"));
        open(false, c.curtainUp);
        until(c.at);
        const int sparkles = effectsPlayed(kSparkle);
        tapThumbnail(2);
        EXPECT_EQ(backdropShown(), c.counts ? "cameraView_bg02.png" : "cameraView_bg05.png");
        EXPECT_EQ(effectsPlayed(kSparkle), sparkles + (c.counts ? 1 : 0));
    }
}

TEST_F(CameraTest, OpeningVoicesOnTheSceneClock) {
    boot();
    open(false);
    const char* voice1 = "kitty wants to catch her all the memories can you help her .mp3";
    const char* voice2 = "now choose lovely bachground for photo .mp3";
    until(0.55);
    EXPECT_EQ(effectsPlayed(voice1), 0);
    until(0.65);
    EXPECT_EQ(effectsPlayed(voice1), 1);
    until(4.55);
    EXPECT_EQ(effectsPlayed(voice2), 0);
    until(4.65);  // 4 s after the first
    EXPECT_EQ(effectsPlayed(voice2), 1);
}

// The thumbnail of the backdrop showing is skipped; any other changes the
// backdrop with its bursts, sparkle and use bonus. The count starts at 0 with
// backdrop 5 showing, so the first tap on 5 is a change.
TEST_F(CameraTest, BackdropRule) {
    struct BackdropCase {
        const char* name;
        std::vector<int> taps;
        int changes;
        int last;
    };
    const BackdropCase cases[] = {
        {"first tap on 5 counts", {5}, 1, 5},
        {"the same one again does nothing", {5, 5}, 1, 5},
        {"another, then the same twice", {2, 3, 3}, 2, 3},
        {"back and forth", {1, 2, 1}, 3, 1},
    };
    boot();
    for (const BackdropCase& c : cases) {
        SCOPED_TRACE(c.name);
        progress_bar = 10;
        open();
        const int sparkles = effectsPlayed(kSparkle), particles = effectsPlayed("particle 2.mp3");
        for (int k : c.taps) {
            const int before = effectsPlayed(kSparkle);
            tapThumbnail(k);
            if (effectsPlayed(kSparkle) == before) continue;
            // A change: the golden stars burst on the thumbnail, the blue ones
            // fall from the top.
            char picture[32];
            std::snprintf(picture, sizeof picture, "cameraView_bg0%d.png", k);
            EXPECT_EQ(backdropShown(), picture);
            auto* gold = newestBurst(view, "GoldenStar.plist");
            auto* blue = newestBurst(view, "BlueStar.plist");
            ASSERT_TRUE(gold && blue);
            EXPECT_EQ(gold->getZOrder(), 1000);
            EXPECT_EQ(blue->getZOrder(), 4);
            EXPECT_NEAR(blue->getPositionY(), designPoint(512, 768).y, kEps);
            EXPECT_NEAR(blue->getScaleX(), meanScale(), kEps);
            EXPECT_NEAR(std::abs(gold->getPositionX() - view->thumbnail(k)->getPositionX()), 0, kEps);
            h.wait(0.3);
        }
        h.wait(0.3);
        EXPECT_EQ(view->currentBackdrop(), c.last);
        char picture[32];
        std::snprintf(picture, sizeof picture, "cameraView_bg0%d.png", c.last);
        EXPECT_EQ(backdropShown(), picture);
        EXPECT_EQ(effectsPlayed(kSparkle), sparkles + c.changes);
        EXPECT_EQ(effectsPlayed("particle 2.mp3"), particles + c.changes);
        EXPECT_FLOAT_EQ(heart(), 10 + 3 * c.changes);
    }
}

// A photo wish pulses its thumbnail; choosing that backdrop fulfils it, even
// when it was chosen in an earlier visit, and any other choice is a use.
TEST_F(CameraTest, PhotoWish) {
    struct WishCase {
        const char* name;
        int wished;
        int entryBefore;  // camera[wished] when the scene opens
        std::vector<int> taps;
        bool fulfilled;
        float heartAfter;
    };
    const WishCase cases[] = {
        {"the wished backdrop", 3, 1, {3}, true, 20},
        {"another backdrop first", 3, 1, {2, 3}, true, 23},
        {"only another backdrop", 3, 1, {2, 4}, false, 16},
        {"pulsing since an earlier visit", 3, 2, {3}, true, 20},
        {"backdrop 5 while it shows", 5, 1, {5}, true, 20},
    };
    boot();
    for (const WishCase& c : cases) {
        SCOPED_TRACE(c.name);
        bareScene();
        clearWishState();
        progress_bar = 10;
        check_which_item = 3, Think_Item = c.wished, camera[c.wished] = c.entryBefore;
        open();
        EXPECT_EQ(camera[c.wished], 2);
        eng::Sprite* wished = view->thumbnail(c.wished);
        EXPECT_EQ(wished->getNumberOfRunningActions(), 1u);
        for (int k = 1; k <= CameraView::kBackdrops; ++k)
            if (k != c.wished) {
                EXPECT_EQ(view->thumbnail(k)->getNumberOfRunningActions(), 0u) << k;
            }
        for (int k : c.taps) {
            tapThumbnail(k);
            h.wait(0.3);
        }
        h.wait(1.2);
        EXPECT_EQ(check_which_item, c.fulfilled ? 0 : 3);
        EXPECT_EQ(camera[c.wished], c.fulfilled ? 0 : 2);
        EXPECT_EQ(wished->getNumberOfRunningActions(), c.fulfilled ? 0u : 1u);
        EXPECT_EQ(view->overlay()->bubble()->isVisible(), !c.fulfilled);
        EXPECT_FLOAT_EQ(heart(), c.heartAfter);
    }
}

// The sparkle sounds, then a word of praise by r & 7: 0, 3, 5 and 7 speak.
TEST_F(CameraTest, PraiseAfterTheSparkle) {
    const std::map<unsigned, const char*> praise = {
        {0, "awesome.mp3"}, {3, "great job .mp3"}, {5, "kitty loves it .mp3"}, {7, "lovely .mp3"}};
    boot();
    open(false);
    std::map<unsigned, bool> seen;
    for (uint32_t seed = 1; seen.size() < 8 && seed < 500; ++seed) {
        eng::seedRandom(seed);
        const unsigned r = eng::randomU32() & 7;
        eng::seedRandom(seed);
        std::map<std::string, int> before;
        for (const auto& [pick, voice] : praise) before[voice] = effectsPlayed(voice);
        const int sparkles = effectsPlayed(kSparkle), stops = soundOps("stopAllEffects");
        view->randomSnd();
        SCOPED_TRACE(r);
        seen[r] = true;
        EXPECT_EQ(effectsPlayed(kSparkle), sparkles + 1);
        EXPECT_EQ(soundOps("stopAllEffects"), stops + 1);
        for (const auto& [pick, voice] : praise)
            EXPECT_EQ(effectsPlayed(voice), before[voice] + (pick == r ? 1 : 0)) << voice;
    }
    EXPECT_EQ(seen.size(), 8u);
}

// Only the camera's area takes a photo; it neither fills the heart nor
// touches a wish.
TEST_F(CameraTest, CameraTapFlashesAndShowsThePhoto) {
    struct AreaCase {
        eng::Vec2 at;  // design point
        bool photo;
    };
    const AreaCase cases[] = {
        {{176, 351}, true}, {{274, 449}, true}, {{170, 400}, false}, {{225, 455}, false}, {{280, 360}, false}};
    boot();
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        progress_bar = 10;
        open();
        const int clicks = effectsPlayed("camera click.mp3");
        tapAt(view->convertToWorldSpace(designPoint(c.at)));
        EXPECT_EQ(view->popupOpen(), c.photo);
        EXPECT_EQ(effectsPlayed("camera click.mp3"), clicks + (c.photo ? 1 : 0));
        EXPECT_EQ(view->settingPanel()->isVisible(), !c.photo);
        EXPECT_EQ(view->currentBackdrop(), 0);
    }

    // The whole photo, step by step, with a photo wish pending.
    check_which_item = 3, Think_Item = 2, camera[2] = 1;
    open();
    const int files = countEvents("file", "path", "Image_Save.png");
    const double tappedAt = 7.05;
    tapCamera();
    for (CameraView::Part flash : {CameraView::kFlash1, CameraView::kFlash2}) {
        EXPECT_EQ(view->part(flash)->getOpacity(), 255);
        EXPECT_EQ(view->part(flash)->getNumberOfRunningActions(), 1u);
    }
    auto* pop = dynamic_cast<eng::ParticleSystem*>(findPicture(view, "pop.plist"));
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getZOrder(), 1000);
    EXPECT_NEAR(pop->getPositionX(), 207, kEps);
    EXPECT_NEAR(pop->getPositionY(), 370, kEps);

    until(tappedAt + 0.9);
    EXPECT_EQ(view->part(CameraView::kFlash1)->getOpacity(), 0);  // blinked twice and faded
    until(tappedAt + 1.15);
    EXPECT_FALSE(view->popupLayer()->isVisible());
    EXPECT_EQ(isPlayerPopupShow, 0);
    until(tappedAt + 1.25);
    EXPECT_TRUE(view->popupLayer()->isVisible());
    EXPECT_EQ(isPlayerPopupShow, 1);
    EXPECT_EQ(countEvents("file", "path", "Image_Save.png"), files + 1);
    eng::Sprite* photo = view->photo();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->getPictureName(), "Image_Save.png");
    EXPECT_EQ(photo->getParent(), view->popupLayer());
    EXPECT_EQ(photo->getZOrder(), 7);
    EXPECT_NEAR(photo->getPositionX(), 522, kEps);
    EXPECT_NEAR(photo->getPositionY(), 435, kEps);
    EXPECT_NEAR(photo->getScaleX(), 0.53f, kEps);
    EXPECT_NEAR(photo->getScaleY(), 0.42f, kEps);
    EXPECT_EQ(photo->getContentSize().width, 1024);
    EXPECT_EQ(photo->getContentSize().height, 768);
    bool logged = false;
    for (const auto& e : eng::events::all())
        if (e.value("kind", "") == "log" && e.value("text", "") == "photo: " + h.writablePath() + "Image_Save.png")
            logged = true;
    EXPECT_TRUE(logged);
    // The window slides in from the top right while the studio dims.
    EXPECT_GT(view->popupLayer()->getPositionX(), 1000);
    until(tappedAt + 2.25);
    EXPECT_NEAR(view->popupLayer()->getPositionX(), 0, kEps);
    EXPECT_NEAR(view->popupLayer()->getPositionY(), 0, kEps);
    EXPECT_EQ(view->part(CameraView::kPopupBackdrop)->getOpacity(), 255);
    // The sparkle and praise 3 s after the tap; the heart and the wish untouched.
    const int sparkles = effectsPlayed(kSparkle);
    until(tappedAt + 2.95);
    EXPECT_EQ(effectsPlayed(kSparkle), sparkles);
    until(tappedAt + 3.05);
    EXPECT_EQ(effectsPlayed(kSparkle), sparkles + 1);
    EXPECT_FLOAT_EQ(heart(), 10);
    EXPECT_EQ(check_which_item, 3);
    EXPECT_EQ(camera[2], 2);
}

// The photo is the scene as it stands, without the camera, the lamps, the
// strip with its thumbnails, the heart bar and the wish bubble.
TEST_F(CameraTest, PhotoLeavesOutTheStudioEquipmentAndTheOverlay) {
    boot(1024, 768, true);
    check_which_item = 3, Think_Item = 9;  // a wish in the bubble
    progress_bar = 60;                      // and some of the heart bar filled
    open();
    Thinking_Popup* overlay = view->overlay();
    ASSERT_NE(overlay->bubble(), nullptr);
    tapCamera();
    h.wait(1.0);
    view->unschedule(&CameraView::photoClick);
    view->photoClick();  // now, so that nothing moves between the photo and the checks
    eng::Image saved = readPng(h.writablePath() + "Image_Save.png");
    ASSERT_EQ(saved.width, 1024);
    ASSERT_EQ(saved.height, 768);

    using P = CameraView;
    const std::vector<eng::Node*> equipment = {view->part(P::kCamera),      view->part(P::kLamp1),
                                               view->part(P::kLamp2),       view->part(P::kBottomPanel),
                                               view->part(P::kThumbnail1),  view->part(P::kThumbnail2),
                                               view->part(P::kThumbnail3),  view->part(P::kThumbnail4),
                                               view->part(P::kThumbnail5)};
    std::vector<eng::Node*> leftOut = equipment;
    leftOut.push_back(overlay);
    leftOut.push_back(view->popupLayer());
    for (eng::Node* n : leftOut) EXPECT_TRUE(n->isVisible());  // all back on screen
    EXPECT_EQ(saved.rgba, drawWithout(view, leftOut, 1024, 768).rgba);

    // Each part alone, drawn into the photo, would show.
    struct Shown {
        const char* name;
        eng::Node* part;
        std::vector<eng::Node*> overlayParts;  // shown of the overlay (the rest hidden)
    };
    std::vector<Shown> parts = {{"heart bar", overlay, {overlay->heartBar()->getParent()}},  // the bar in its frame
                                {"wish bubble", overlay, {overlay->bubble(), overlay->wishPicture()}}};
    for (size_t i = 0; i < equipment.size(); ++i) parts.push_back({"equipment", equipment[i], {}});
    for (const Shown& s : parts) {
        SCOPED_TRACE(s.name);
        std::vector<eng::Node*> hidden;
        for (eng::Node* n : leftOut)
            if (n != s.part) hidden.push_back(n);
        if (s.part == overlay)
            for (eng::Node* c : overlay->getChildren())
                if (std::find(s.overlayParts.begin(), s.overlayParts.end(), c) == s.overlayParts.end())
                    hidden.push_back(c);
        EXPECT_NE(saved.rgba, drawWithout(view, hidden, 1024, 768).rgba);
    }
}

TEST_F(CameraTest, PhotoSizeOnEveryScreen) {
    struct SizeCase {
        int w, h;
        int photoW, photoH;
        float scaleX, scaleY;
    };
    const SizeCase cases[] = {
        {1024, 768, 1024, 768, 0.53f, 0.42f},
        {1136, 640, 568, 320, 480.0f / 1024, 320.0f / 768},  // wide phones: the whole frame, stretched
        {800, 480, 480, 320, 0.53f, 0.42f},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        boot(c.w, c.h, true);
        open();
        takePhoto();
        eng::Image saved = readPng(h.writablePath() + "Image_Save.png");
        EXPECT_EQ(saved.width, c.photoW);
        EXPECT_EQ(saved.height, c.photoH);
        eng::Sprite* photo = view->photo();
        ASSERT_NE(photo, nullptr);
        EXPECT_NEAR(photo->getScaleX(), c.scaleX, kEps);
        EXPECT_NEAR(photo->getScaleY(), c.scaleY, kEps);
        // In the box, on a 480 x 320 screen too.
        eng::Sprite* box = view->part(CameraView::kBoxBack);
        EXPECT_NEAR(photo->getPositionX(), box->getPositionX(), kEps);
        EXPECT_NEAR(photo->getPositionY(), box->getPositionY(), kEps);
    }
}

// A photo replaces the one before it (no pile of old photos under it) and
// shows the new picture, not a remembered one.
TEST_F(CameraTest, OnlyTheNewestPhotoStays) {
    boot(1024, 768, true);
    open();
    takePhoto();
    eng::Sprite* first = view->photo();
    ASSERT_NE(first, nullptr);
    first->retain();
    const eng::Image firstPicture = first->getTexture()->image();
    tapPart(CameraView::kCloseButton);
    tapThumbnail(2);
    h.wait(3);  // the stars are gone
    takePhoto();
    eng::Sprite* second = view->photo();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
    EXPECT_EQ(countPicture(view->popupLayer(), "Image_Save.png"), 1);
    const eng::Image file = readPng(h.writablePath() + "Image_Save.png");
    EXPECT_EQ(second->getTexture()->image().rgba, file.rgba);
    EXPECT_NE(second->getTexture()->image().rgba, firstPicture.rgba);
}

// A photo that cannot be saved shows no photo, not the one before; sharing
// still asks the host.
TEST_F(CameraTest, NoPhotoWhenItCannotBeSaved) {
    boot();
    open();
    takePhoto();
    ASSERT_NE(view->photo(), nullptr);
    tapPart(CameraView::kCloseButton);

    const std::string writable = eng::FileUtils::instance().getWritablePath();
    std::ofstream(writable + "blocker") << "a file where a folder should be";
    eng::FileUtils::instance().setWritablePath(writable + "blocker/inside");
    takePhoto();
    eng::FileUtils::instance().setWritablePath(writable);
    EXPECT_EQ(view->photo(), nullptr);
    EXPECT_EQ(countPicture(view->popupLayer(), "Image_Save.png"), 0);
    EXPECT_TRUE(view->part(CameraView::kBoxBack)->isVisible());
    const int shares = hostCalls("SaveImageAndroidJNI");
    tapPart(CameraView::kShareButton);
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), shares + 1);
}

// Every share tap asks the host; the voice speaks once per opened window.
TEST_F(CameraTest, ShareVoiceOncePerWindow) {
    boot();
    open();
    for (int window = 0; window < 2; ++window) {
        SCOPED_TRACE(window);
        takePhoto();
        const int voices = effectsPlayed(kShareVoice), shares = hostCalls("SaveImageAndroidJNI"),
                  taps = effectsPlayed(kTapSound);
        for (int tap = 1; tap <= 3; ++tap) {
            tapPart(CameraView::kShareButton);
            EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), shares + tap);
            EXPECT_EQ(effectsPlayed(kTapSound), taps + tap);
            EXPECT_EQ(effectsPlayed(kShareVoice), voices + 1);
            EXPECT_TRUE(view->shareVoicePlayed());
        }
        tapPart(CameraView::kCloseButton);
        EXPECT_FALSE(view->shareVoicePlayed());
    }
}

TEST_F(CameraTest, CloseButtonBringsBackTheStudio) {
    boot();
    open();
    takePhoto();
    const int taps = effectsPlayed(kTapSound), stops = soundOps("stopAllEffects");
    tapPart(CameraView::kSaveButton);  // at scale 0: nothing there
    EXPECT_TRUE(view->popupOpen());
    tapPart(CameraView::kCloseButton);
    EXPECT_FALSE(view->popupOpen());
    EXPECT_FALSE(view->popupLayer()->isVisible());
    EXPECT_EQ(view->part(CameraView::kPopupBackdrop)->getOpacity(), 0);
    EXPECT_TRUE(view->settingPanel()->isVisible());
    EXPECT_EQ(isPlayerPopupShow, 0);
    EXPECT_EQ(effectsPlayed(kTapSound), taps + 1);
    EXPECT_EQ(soundOps("stopAllEffects"), stops + 1);
    // The studio works again: a backdrop, then another photo.
    tapThumbnail(1);
    EXPECT_EQ(view->currentBackdrop(), 1);
    tapCamera();
    EXPECT_TRUE(view->popupOpen());
}

// The window's buttons wait for the window: a tap where the close button will
// be, during the flash, must not close a window that is still to come (it
// would then open for good), nor share.
TEST_F(CameraTest, WindowButtonsWaitForTheWindow) {
    boot();
    open();
    const int shares = hostCalls("SaveImageAndroidJNI");
    tapCamera();
    h.wait(0.4);
    // Where the buttons stand once the window is in place.
    tapAt(view->convertToWorldSpace(view->part(CameraView::kCloseButton)->getPosition()));
    tapAt(view->convertToWorldSpace(view->part(CameraView::kShareButton)->getPosition()));
    EXPECT_TRUE(view->popupOpen());
    EXPECT_FALSE(view->settingPanel()->isVisible());
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), shares);
    h.wait(2.0);
    EXPECT_TRUE(view->popupLayer()->isVisible());
    tapPart(CameraView::kCloseButton);
    EXPECT_FALSE(view->popupOpen());
    EXPECT_FALSE(view->popupLayer()->isVisible());
}

// Closed while it still slides in (the button is where the child sees it),
// the window leaves the studio undimmed.
TEST_F(CameraTest, WindowClosedWhileSlidingInLeavesNoDimming) {
    boot();
    open();
    tapCamera();
    h.wait(1.2);
    eng::Layer* window = view->popupLayer();
    while (window->getPositionX() > 100) h.frames(1);
    h.down(1, 600, 500);
    ASSERT_GT(window->getPositionX(), 0);  // still on its way
    ASSERT_LT(view->part(CameraView::kPopupBackdrop)->getOpacity(), 255);
    const eng::Vec2 close = worldCentre(view->part(CameraView::kCloseButton));
    h.up(1, close.x, close.y);
    EXPECT_FALSE(view->popupOpen());
    EXPECT_FALSE(window->isVisible());
    h.wait(1.0);
    EXPECT_EQ(view->part(CameraView::kPopupBackdrop)->getOpacity(), 0);
}

// While the window is open the activity bar and the wish do not react and
// touches do not pause the heart's drain; closed, they do again.
TEST_F(CameraTest, OverlayIgnoresTouchesWhileTheWindowIsOpen) {
    boot();
    progress_bar = 50;
    check_which_item = 5, Think_Item = 2;  // a food wish in the bubble
    open();
    Thinking_Popup* overlay = view->overlay();
    eng::Vec2 foodIcon{}, wish = worldCentre(overlay->wishPicture());
    for (eng::Node* n : overlay->activityBarNodes())
        if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->getPictureName().find("food") != std::string::npos)
            foodIcon = worldCentre(n);
    ASSERT_NE(foodIcon.x, 0);
    takePhoto();
    const float atOpen = heart();
    for (eng::Vec2 p : {foodIcon, wish}) {
        tapAt(p);
        h.frames(2);
        EXPECT_EQ(h.sceneClass(), "CameraView");
    }
    // Taps every 2 s; the drain takes its 5 points after 15 s all the same.
    for (int i = 0; i < 8; ++i) {
        tapAt(designPoint(600, 500));
        h.wait(2);
    }
    EXPECT_FLOAT_EQ(heart(), atOpen - 5);

    tapPart(CameraView::kCloseButton);
    tapAt(foodIcon);
    h.frames(2);
    EXPECT_EQ(h.sceneClass(), "FoodView");
}

// A finger down on the kitty makes her blink at it next, window open or not.
TEST_F(CameraTest, KittyBlinksAtAFinger) {
    struct KittyCase {
        const char* name;
        bool onKitty;
        bool windowOpen;
    };
    const KittyCase cases[] = {{"on the kitty", true, false},
                               {"beside the kitty", false, false},
                               {"on the kitty under the window", true, true}};
    boot();
    for (const KittyCase& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        if (c.windowOpen) takePhoto();
        eng::SkeletonAnimation* kitty = view->kitty();
        kitty->stopAllActions();  // no random face in between
        kitty->setAnimation(1, "idle", false);
        const eng::Vec2 p = c.onKitty ? worldCentre(kitty) : eng::Vec2{700, 450};
        h.down(1, p.x, p.y);
        h.up(1, p.x, p.y);
        EXPECT_EQ(kitty->currentAnimation(), "idle");
        h.wait(1.2 / 0.3 + 0.2);  // "idle" is over
        EXPECT_EQ(kitty->currentAnimation(), c.onKitty ? "tap_eye_blink" : "idle");
        EXPECT_FALSE(kitty->currentLoops());
    }
}

// Leaving with the window open takes its flag along, so the next scenes'
// overlay takes touches.
TEST_F(CameraTest, LeavingWithTheWindowOpen) {
    boot();
    open();
    takePhoto();
    ASSERT_EQ(isPlayerPopupShow, 1);
    h.back();
    h.frames(2);
    EXPECT_EQ(h.sceneClass(), "Character_Selection");
    EXPECT_EQ(isPlayerPopupShow, 0);
}

// The flashes and the window's dimming wait at opacity 0 over the whole
// studio: they submit nothing, keep their boxes, and the camera under them
// still takes its tap.
TEST_F(CameraTest, InvisibleFlashesAndDimmingDrawNothing) {
    boot();
    open();
    const InvisibleDraws frame = drawAndCheckInvisible();
    for (CameraView::Part p : {CameraView::kFlash1, CameraView::kFlash2, CameraView::kPopupBackdrop}) {
        eng::Sprite* s = view->part(p);
        EXPECT_NE(std::find(frame.transparent.begin(), frame.transparent.end(), s), frame.transparent.end())
            << s->getPictureName();
        EXPECT_GE(s->getBoundingBox().size.width, 1024) << s->getPictureName();
    }
    EXPECT_EQ(frame.submitted, 0);
    EXPECT_EQ(frame.clearBatches, 0);
    EXPECT_GT(frame.triangles, 0);

    tapCamera();
    EXPECT_TRUE(view->popupOpen());
}
