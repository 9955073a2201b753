// The host bridge on the desktop and the host's callbacks into the game.
#include <functional>

#include "HostCallbacks.h"
#include "demoClass.h"
#include "front_fixture.h"

namespace front_test {
namespace {

// Checks both directions of the host bridge through the recorded events: each demoClass call must
// add one "host" event and leave the game as it was, while callbacks from the host show their
// message box and save the ad flag. The tests share the fixture's driver `h`, the global event
// list and the user defaults, so each boots before it reads them. Two tables drive the broad
// checks, one row per member or callback; two shorter tests follow the flag through a sequence of
// calls.
class Bridge : public Game {};

// One row per bridge member. `member` only labels a failure; the recorded event is compared with
// `hostCall` and `args`, so ShowFullScreenAd passes only when it records "showInterstitialAd".
struct MemberCase {
    const char* member;
    // Takes no argument and drops any result, so a member with a parameter is wrapped in a lambda
    // that supplies it, as in My_LanguageCodeIs(3), whose row then expects args [3].
    std::function<void()> call;
    const char* hostCall;  // what the Android build would reach, or the member's own name
    json args;
};

TEST_F(Bridge, EveryMemberRecordsItsHostCallAndDoesNothingElse) {
    const MemberCase cases[] = {
        {"ShowFullScreenAd", demoClass::ShowFullScreenAd, "showInterstitialAd", json::array()},
        {"Open_Share_Sheet", demoClass::Open_Share_Sheet, "SaveImageAndroidJNI", json::array({"Image_Save.png"})},
        {"ShowAdColonyAd", demoClass::ShowAdColonyAd, "showAdColonyVideoAd", json::array()},
        {"isAdcolonyAdAvailable", [] { demoClass::isAdcolonyAdAvailable(); }, "isAdcolonyAdAvailable", json::array()},
        {"VexoPromotion_ShowMoreButton", demoClass::VexoPromotion_ShowMoreButton, "VexoPromotion_ShowMoreButton", json::array()},
        {"VexoPromotion_HideMoreButton", demoClass::VexoPromotion_HideMoreButton, "VexoPromotion_HideMoreButton", json::array()},
        {"LoadVexoPromotion", demoClass::LoadVexoPromotion, "LoadVexoPromotion", json::array()},
        {"VexoPromotion_ShowHomeScreenPopup", [] { demoClass::VexoPromotion_ShowHomeScreenPopup(true); },
         "VexoPromotion_ShowHomeScreenPopup", json::array({true})},
        {"Initialize_AdmobBanner", demoClass::Initialize_AdmobBanner, "Initialize_AdmobBanner", json::array()},
        {"Show_Banner", demoClass::Show_Banner, "Show_Banner", json::array()},
        {"Hide_Banner", demoClass::Hide_Banner, "Hide_Banner", json::array()},
        {"isAdVisible", [] { demoClass::isAdVisible(); }, "isAdVisible", json::array()},
        {"ConfigureAdColony", demoClass::ConfigureAdColony, "ConfigureAdColony", json::array()},
        {"isValidForAdColonyAd", [] { demoClass::isValidForAdColonyAd(); }, "isValidForAdColonyAd", json::array()},
        {"setMultiTouchOn", [] { demoClass::setMultiTouchOn(false); }, "setMultiTouchOn", json::array({false})},
        {"StartAnimation", demoClass::StartAnimation, "StartAnimation", json::array()},
        {"StopAnimation", demoClass::StopAnimation, "StopAnimation", json::array()},
        {"My_LanguageCodeIs", [] { demoClass::My_LanguageCodeIs(3); }, "My_LanguageCodeIs", json::array({3})},
        {"CheckInternetConnection", [] { demoClass::CheckInternetConnection(); }, "CheckInternetConnection", json::array()},
    };
    boot();
    h.wait(0.5);
    // Scene and animation state are taken once, before the first row, and compared after each, so
    // a member such as StopAnimation that really paused the director would fail under its own
    // name.
    eng::Scene* title = eng::Director::getInstance()->getRunningScene();
    const bool animating = eng::Director::getInstance()->isAnimating();
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.member);
        // The list keeps growing from row to row, so each row checks only its own tail: with 10
        // events before, three calls must leave 13, and indexes 10 to 12 are compared.
        const size_t before = eng::events::all().size();
        for (int i = 0; i < 3; ++i) c.call();  // any number of times
        const json& all = eng::events::all();
        ASSERT_EQ(all.size(), before + 3);
        for (size_t i = before; i < all.size(); ++i) {
            EXPECT_EQ(all[i].value("kind", ""), "host");
            EXPECT_EQ(all[i].value("call", ""), c.hostCall);
            EXPECT_EQ(all[i]["args"], c.args);
        }
        // Runs a frame so that a scene change put off until the next frame would show. It comes
        // after the event count, which must cover the three calls alone.
        h.frames(1);
        EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), title);
        EXPECT_EQ(eng::Director::getInstance()->isAnimating(), animating);
        EXPECT_EQ(sound_flag, 1);
    }
    EXPECT_TRUE(events("messageBox").empty());
}

TEST_F(Bridge, AdFlagIsReadFromTheUserDefaults) {
    boot();
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());  // absent reads false
    hostIsAdColonyAdAvailable();
    EXPECT_TRUE(demoClass::isAdcolonyAdAvailable());
    // Must overwrite the stored true, not just leave the flag absent as it was at the start.
    hostAdColonyVideoShown();
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());
}

struct CallbackCase {
    const char* name;
    const char* box;   // title and text of the message box, or null for none
    int flag;          // "isAdColonyAdAvailable" afterwards: -1 absent, 0 false, 1 true
    const char* log;   // a log line it writes, or null
};

// Runs through the driver's names, so the `host NAME` command is covered too.
TEST_F(Bridge, HostCallbacksShowTheirBoxAndSaveTheFlag) {
    const CallbackCase cases[] = {
        {"AdColonyVideoShown", "AdColony Video Compelte", 0, nullptr},  // before any "available"
        {"isAdColonyAdAvailable", "AdColony ad Available", 1, nullptr},
        {"saveShareCallback", nullptr, -1, "Sharing Done"},
        {"ScaleMyView", nullptr, -1, nullptr},
    };
    for (const CallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own boot: the box and log counts below are totals, and a flag saved
        // by an earlier row would break the rows that expect none.
        boot();
        // A fresh store each time: the earlier boot's folder is gone.
        if (c.flag == -1) { ASSERT_EQ(eng::UserDefault::instance().values().count("isAdColonyAdAvailable"), 0u); }
        const size_t before = eng::events::all().size();
        h.hostCallback(c.name);
        const auto boxes = events("messageBox");
        if (c.box) {
            // Stops the test on a wrong count, since indexing an empty list below would be
            // invalid.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].value("title", ""), c.box);
            EXPECT_EQ(boxes[0].value("text", ""), c.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // What was written is on disk: a store read back from the file agrees.
        eng::UserDefault& store = eng::UserDefault::instance();
        store.reload();
        if (c.flag >= 0) {
            ASSERT_EQ(store.values().count("isAdColonyAdAvailable"), 1u);
            // The default passed is the opposite of the expected value: a row with flag 0 passes
            // true and expects false. A read that fell back to the default would therefore fail.
            EXPECT_EQ(store.getBoolForKey("isAdColonyAdAvailable", c.flag == 0), c.flag == 1);
        } else {
            EXPECT_EQ(store.values().count("isAdColonyAdAvailable"), 0u);
        }
        // Rows without a log line search for "Sharing Done" and expect no match, so that line may
        // come from saveShareCallback alone.
        const auto logs = events("log", "text", c.log ? c.log : "Sharing Done");
        EXPECT_EQ(logs.size(), c.log ? 1u : 0u);
        // Applies to ScaleMyView, the one row with neither box nor log: the total must equal
        // `before`, which rules out events of other kinds too.
        if (!c.box && !c.log) { EXPECT_EQ(eng::events::all().size(), before); }  // nothing at all
    }
}

TEST_F(Bridge, AvailableThenShownLeavesFalseOnDisk) {
    boot();
    h.hostCallback("isAdColonyAdAvailable");
    h.hostCallback("AdColonyVideoShown");
    eng::UserDefault::instance().reload();
    // The default is true, so false can come only from the value the second callback saved, read
    // back from the file.
    EXPECT_FALSE(eng::UserDefault::instance().getBoolForKey("isAdColonyAdAvailable", true));
    const auto boxes = events("messageBox");
    // Both callbacks run in one boot, so their boxes add up and are expected in call order.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].value("text", ""), "AdColony ad Available");
    EXPECT_EQ(boxes[1].value("text", ""), "AdColony Video Compelte");
}

}  // namespace
}  // namespace front_test
