// Host services: the user-defaults store and its safe saving, notifications,
// the message box, the application object and the host's surface entry.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine.h"

namespace {

namespace fs = std::filesystem;
using eng::UserDefault;

// Bytes come back as stored because of the binary mode. A file that cannot be opened reads as an
// empty string, just like an empty file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts from the last clear or reset of the event list, so a test that expects an exact number
// clears the list first. The defaults given to value() let events without a kind or text be passed
// over.
int logLinesWith(const std::string& text) {
    int n = 0;
    for (const auto& e : eng::events::all())
        if (e.value("kind", "") == "log" && e.value("text", "").find(text) != std::string::npos) ++n;
    return n;
}

// Gives each test a freshly reset engine and a folder of its own. The store is a singleton that
// outlives a test, so both the reset and the reload are needed to keep one test's values out of
// the next.
class PlatformTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        eng::resetEngineForTests();
        // mkdtemp replaces the X's in place, so the name must be a writable array, and it holds
        // the real folder name only after the call.
        char pattern[] = "/tmp/platform-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The folder is handed over without a trailing slash; the first test checks that
        // filePath() still comes out as dir / "UserDefault.xml".
        eng::FileUtils::instance().setWritablePath(dir.string());
        // Must follow setWritablePath, so that the store reads from this test's folder and drops
        // what it held before.
        UserDefault::instance().reload();
    }
    void TearDown() override {
        eng::resetEngineForTests();
        // With an error_code, remove_all reports a failed clean-up instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path store() const { return dir / "UserDefault.xml"; }
};

// --- user defaults ------------------------------------------------------------

TEST_F(PlatformTest, UserDefaultsSurviveAFlushAndAReload) {
    UserDefault& u = UserDefault::instance();
    EXPECT_EQ(u.filePath(), store().string());
    EXPECT_TRUE(u.values().empty());  // no file yet
    EXPECT_TRUE(u.getBoolForKey("isAdColonyAdAvailable", true));  // defaults when absent
    u.setBoolForKey("isAdColonyAdAvailable", true);
    u.setBoolForKey("muted", false);
    u.setIntegerForKey("level", -42);
    u.setFloatForKey("volume", 0.15f);
    // Apostrophe, angle brackets, ampersand and quotes in the key make the writer escape them and
    // the parser turn them back; without that the XML would be malformed or the key changed.
    u.setStringForKey("kitty's <name> & \"nick\"", "Whisker bloom");
    ASSERT_TRUE(u.flush());
    EXPECT_FALSE(fs::exists(dir / "UserDefault.xml.tmp"));

    u.setIntegerForKey("level", 7);  // not flushed: forgotten by the reload
    u.reload();
    EXPECT_TRUE(u.getBoolForKey("isAdColonyAdAvailable"));
    // The default is the opposite of the stored value, so a lost key would show up as true.
    EXPECT_FALSE(u.getBoolForKey("muted", true));
    EXPECT_EQ(u.getIntegerForKey("level"), -42);
    EXPECT_FLOAT_EQ(u.getFloatForKey("volume"), 0.15f);
    EXPECT_EQ(u.getStringForKey("kitty's <name> & \"nick\""), "Whisker bloom");
    EXPECT_EQ(u.values().at("isAdColonyAdAvailable"), "true");
    // Two booleans, an integer, a float and a string: five keys, with "level" counted once
    // although it was set twice.
    EXPECT_EQ(u.values().size(), 5u);
    // A value of the wrong kind reads as the default.
    EXPECT_EQ(u.getIntegerForKey("volume", 9), 9);
    // The stored text is "-42", which is not read as a boolean although it is a non-zero number,
    // so the default comes back.
    EXPECT_TRUE(u.getBoolForKey("level", true));
}

// Floats are kept as the shortest text that reads back as the same float,
// and only a whole number text reads as one.
TEST_F(PlatformTest, FloatsAreStoredAsTheirShortestTextAndReadBackExactly) {
    UserDefault& u = UserDefault::instance();
    struct Row { float value; const char* text; };
    // The rows include the largest finite float (3.4028235e38) and 2^24 = 16777216, above which a
    // float can no longer hold every whole number. Whole values are kept without a decimal point:
    // 1.0f becomes "1".
    const Row rows[] = {{0.15f, "0.15"}, {0.2f, "0.2"}, {1.0f, "1"}, {-2.5f, "-2.5"},
                        {1e-7f, "1e-07"}, {3.4028235e38f, "3.4028235e+38"}, {16777216.0f, "16777216"}};
    for (const Row& row : rows) {
        u.setFloatForKey("f", row.value);
        EXPECT_EQ(u.values().at("f"), row.text) << row.value;
        // Compared with EXPECT_EQ, not EXPECT_FLOAT_EQ, because the text must give back the
        // identical float and not merely a close one.
        EXPECT_EQ(u.getFloatForKey("f"), row.value) << row.text;
    }
    // Spaces, trailing letters and a second point must spoil the whole text, and 1e999 is beyond
    // the range of a float. A parser that stopped at the first bad character would read "1x" as 1
    // and "0.5.5" as 0.5; the default 9.5 tells these apart.
    for (const char* bad : {"", " 1", "1 ", "1x", "x1", "1e999", "0.5.5"}) {
        u.setStringForKey("f", bad);
        EXPECT_EQ(u.getFloatForKey("f", 9.5f), 9.5f) << '"' << bad << '"';
    }
}

// A directory at the temporary's name makes the flush fail, since a directory cannot be opened as
// a file to write. Unlike permission bits, this also holds when the tests run as root.
TEST_F(PlatformTest, AFailedFlushLeavesTheOldFileWholeAndKeepsTheValues) {
    UserDefault& u = UserDefault::instance();
    u.setBoolForKey("isAdColonyAdAvailable", true);
    ASSERT_TRUE(u.flush());
    const std::string before = readFile(store());

    fs::create_directory(dir / "UserDefault.xml.tmp");  // the new file cannot be written
    u.setBoolForKey("isAdColonyAdAvailable", false);
    EXPECT_FALSE(u.flush());
    EXPECT_EQ(readFile(store()), before);
    EXPECT_FALSE(u.getBoolForKey("isAdColonyAdAvailable", true));  // still in memory
    EXPECT_TRUE(fs::is_directory(dir / "UserDefault.xml.tmp"));    // not ours to delete

    fs::remove(dir / "UserDefault.xml.tmp");
    // The value is not set again here: this flush writes the false that stayed in memory when the
    // last one failed.
    EXPECT_TRUE(u.flush());
    u.reload();
    EXPECT_FALSE(u.getBoolForKey("isAdColonyAdAvailable", true));
}

// The leftover says 9 where the real file says 3, so the value read after the reload tells which
// of the two was used.
TEST_F(PlatformTest, ALeftoverHalfWrittenTempFileIsIgnoredAndReplaced) {
    UserDefault& u = UserDefault::instance();
    u.setIntegerForKey("hearts", 3);
    ASSERT_TRUE(u.flush());
    {
        // The inner block closes the stream, so the half-written text has reached the file before
        // the reload.
        std::ofstream half(dir / "UserDefault.xml.tmp");  // a crash in the middle of an earlier flush
        half << "<?xml version=\"1.0\"?><userDefaults><value key=\"hearts\">9";
    }
    u.reload();
    EXPECT_EQ(u.getIntegerForKey("hearts"), 3);
    u.setIntegerForKey("hearts", 4);
    ASSERT_TRUE(u.flush());
    EXPECT_FALSE(fs::exists(dir / "UserDefault.xml.tmp"));
    u.reload();
    EXPECT_EQ(u.getIntegerForKey("hearts"), 4);
}

// What is planted under the temporary's name is never written through: the
// settings land in the folder and the file outside stays as it was.
TEST_F(PlatformTest, AFlushDoesNotFollowWhatIsPlantedAtTheTemporaryName) {
    // Lies beside the test folder, not in it, so TearDown does not remove it and each round has
    // to. Being under /tmp as well keeps it on the same file system, which a hard link requires.
    const fs::path outside = dir.string() + "-outside";
    struct Case {
        const char* what;
        void (*plant)(const fs::path& tmp, const fs::path& outside);
    } cases[] = {
        {"a link to a file outside", [](const fs::path& tmp, const fs::path& o) { fs::create_symlink(o, tmp); }},
        {"a link to nowhere", [](const fs::path& tmp, const fs::path& o) { fs::create_symlink(o / "gone", tmp); }},
        {"a hard link to a file outside", [](const fs::path& tmp, const fs::path& o) { fs::create_hard_link(o, tmp); }},
    };
    for (const Case& c : cases) {
        { std::ofstream(outside) << "not the settings"; }
        // The outside file must exist before this, as a hard link needs its target, and the
        // temporary's name must be free, which the previous round's flush has seen to.
        c.plant(dir / "UserDefault.xml.tmp", outside);
        UserDefault& u = UserDefault::instance();
        u.setStringForKey("isAdColonyAdAvailable", "true");
        EXPECT_TRUE(u.flush()) << c.what;
        // For the hard link this shows that the flush made a new file: writing into the existing
        // one would change the outside text too, since both names share one file.
        EXPECT_EQ(readFile(outside), "not the settings") << c.what;
        // symlink_status looks at the name itself. A plain exists() follows links, so a link to
        // nowhere that was left behind would look as if it were gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "UserDefault.xml.tmp"))) << c.what;
        // Had the planted link itself been moved into place, the store would now be a link leading
        // out of the folder.
        EXPECT_FALSE(fs::is_symlink(store())) << c.what;
        u.reload();
        EXPECT_EQ(u.getStringForKey("isAdColonyAdAvailable"), "true") << c.what;
        fs::remove(outside);
    }
}

// A full disk or a read-only folder (through the file layer's fault seam):
// the old file stays whole, the failure is logged once, the values stay in
// memory and the next flush after the fault writes them.
TEST_F(PlatformTest, AWriteThatFailsKeepsTheOldFileAndIsLoggedOnce) {
    for (int error : {ENOSPC, EROFS, EIO}) {
        // Cleared in each round, so the counts of log lines below belong to this error alone.
        eng::events::clear();
        UserDefault& u = UserDefault::instance();
        u.setIntegerForKey("hearts", 3);
        ASSERT_TRUE(u.flush());
        const std::string before = readFile(store());

        // Returns the error number for paths naming UserDefault, which covers both the store and
        // its temporary, and 0 to let other writes through. The error is captured by value because
        // the engine keeps the function after this statement.
        eng::setWriteFault([error](const std::string& path) { return path.find("UserDefault") != std::string::npos ? error : 0; });
        u.setIntegerForKey("hearts", 4);
        EXPECT_FALSE(u.flush()) << error;
        // A second failure in a row adds no log line: the counts below still expect one.
        EXPECT_FALSE(u.flush()) << error;
        EXPECT_EQ(readFile(store()), before) << error;
        EXPECT_FALSE(fs::exists(dir / "UserDefault.xml.tmp")) << error;
        EXPECT_EQ(logLinesWith("cannot save " + store().string()), 1) << error;
        EXPECT_EQ(logLinesWith(std::strerror(error)), 1) << error;
        EXPECT_EQ(u.getIntegerForKey("hearts"), 4) << error;

        // An empty function takes the fault away; left in place, it would also fail the next
        // round's first flush.
        eng::setWriteFault({});
        EXPECT_TRUE(u.flush()) << error;
        u.reload();
        EXPECT_EQ(u.getIntegerForKey("hearts"), 4) << error;
    }
}

TEST_F(PlatformTest, ABrokenFileReadsAsEmpty) {
    // Reading is all or nothing: the text cut short holds a complete hearts value of 3, yet even
    // that must not be kept. A file that exists but is empty counts as broken too.
    const char* broken[] = {
        "",
        "<?xml version=\"1.0\"?><userDefaults><value key=\"hearts\">3</value>",  // cut short
        "garbage \x01\x02",
        "<?xml version=\"1.0\"?><somethingElse/>",
        "<userDefaults><value>3</value></userDefaults>",  // no key
    };
    for (const char* text : broken) {
        eng::events::clear();
        { std::ofstream(store(), std::ios::binary) << text; }
        UserDefault& u = UserDefault::instance();
        u.reload();
        EXPECT_TRUE(u.values().empty()) << text;
        EXPECT_EQ(u.getIntegerForKey("hearts", -1), -1) << text;
        EXPECT_EQ(logLinesWith("broken asset: " + store().string()), 1) << text;
        u.setIntegerForKey("hearts", 5);  // and the next flush writes a sound file
        ASSERT_TRUE(u.flush());
        std::map<std::string, std::string> parsed;
        // Parses the file itself, so the check does not lean on the values still in memory.
        EXPECT_TRUE(UserDefault::parse(readFile(store()), parsed));
        EXPECT_EQ(parsed.at("hearts"), "5");
    }
}

// --- notifications and the message box ---------------------------------------------

TEST_F(PlatformTest, NotificationsReachTheirObserversInOrder) {
    auto& nc = eng::NotificationCenter::instance();
    std::vector<std::string> heard;
    int a = 0, b = 0;
    eng::Ref* seen = nullptr;
    nc.addObserver(&a, "event_come_to_foreground", [&](eng::Ref* o) { heard.push_back("a"); seen = o; });
    nc.addObserver(&b, "event_come_to_foreground", [&](eng::Ref*) { heard.push_back("b"); });
    nc.addObserver(&b, "event_come_to_foreground", [&](eng::Ref*) { heard.push_back("b again"); });
    nc.addObserver(&b, "other", [&](eng::Ref*) { heard.push_back("other"); });
    // Four calls leave three observers: b's second one for the same name is ignored, and its first
    // callback stays, as the post below shows. The same owner may still listen to another name.
    EXPECT_EQ(nc.observerCount(), 3u);

    eng::Node* node = eng::Node::create();
    nc.postNotification("event_come_to_foreground", node);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seen, node);

    heard.clear();
    nc.removeObserver(&a, "event_come_to_foreground");
    nc.postNotification("event_come_to_foreground");
    nc.postNotification("nobody listens");
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));

    heard.clear();
    // Drops b's observers under both names at once, whereas removeObserver above took away a
    // single name.
    nc.removeAllObservers(&b);
    nc.postNotification("event_come_to_foreground");
    nc.postNotification("other");
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(nc.observerCount(), 0u);
    eng::AutoreleasePool::current().drain();
}

// A post calls neither an observer removed during it nor one added during it. The first post is
// heard by a alone; by the second, a and b are gone and c is in.
TEST_F(PlatformTest, ObserversMayChangeTheListWhileANotificationIsPosted) {
    auto& nc = eng::NotificationCenter::instance();
    std::vector<std::string> heard;
    int a = 0, b = 0, c = 0;
    nc.addObserver(&a, "n", [&](eng::Ref*) {
        heard.push_back("a");
        nc.removeObserver(&b, "n");  // b is not called any more in this post
        nc.addObserver(&c, "n", [&](eng::Ref*) { heard.push_back("c"); });  // waits for the next
        // The removal of itself comes last, so the callback uses none of its captures after its
        // own entry is gone.
        nc.removeObserver(&a, "n");  // an observer may remove itself
    });
    nc.addObserver(&b, "n", [&](eng::Ref*) { heard.push_back("b"); });
    nc.postNotification("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
    nc.postNotification("n");
    // The list is not cleared between the posts, so this is the first post's "a" followed by the
    // second's "c".
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(nc.observerCount(), 1u);
}

TEST_F(PlatformTest, AMessageBoxIsRecordedAndShownByThePresenter) {
    std::vector<std::string> shown;
    // Both messageBox and the presenter take the text first and the title second; the title is put
    // in front here so that a swap of the two would show.
    eng::setMessageBoxPresenter([&](const std::string& text, const std::string& title) {
        shown.push_back(title + "|" + text);
    });
    eng::messageBox("AdColony Video Compelte", "AdColony ad Available");
    ASSERT_EQ(shown, (std::vector<std::string>{"AdColony ad Available|AdColony Video Compelte"}));
    const auto& last = eng::events::all().back();
    EXPECT_EQ(last["kind"], "messageBox");
    EXPECT_EQ(last["title"], "AdColony ad Available");
    EXPECT_EQ(last["text"], "AdColony Video Compelte");

    // Also lets go of the callback, which refers to the local list and must not outlive this test.
    eng::setMessageBoxPresenter(nullptr);  // the desktop has none: recorded all the same
    eng::messageBox("t", "h");
    EXPECT_EQ(eng::events::all().back()["text"], "t");
    EXPECT_EQ(shown.size(), 1u);
}

// --- the application and the host's surface entry --------------------------------

struct Counts {
    int made = 0, launched = 0, background = 0, foreground = 0, deleted = 0;
};
// Global because the engine deletes the application, so the counts have to outlive it. The fixture
// does not clear them: a test that reads them sets them to zero first.
Counts counts;

class TestApp : public eng::Application {
public:
    bool attachView = true;
    explicit TestApp(bool attach) : attachView(attach) { ++counts.made; }
    ~TestApp() override { ++counts.deleted; }
    // Like the game's launch handler: attach the shared view first.
    bool applicationDidFinishLaunching() override {
        ++counts.launched;
        if (attachView) eng::Director::getInstance()->setOpenGLView(eng::GLView::sharedOpenGLView());
        return true;
    }
    void applicationDidEnterBackground() override { ++counts.background; }
    void applicationWillEnterForeground() override { ++counts.foreground; }
};

// Counts the context losses the director passes on.
struct LossCountingRenderer : eng::Renderer {
    // The one thing recorded; the other overrides do nothing, so the director can hold this
    // renderer without any real surface.
    int invalidated = 0;
    void beginFrame() override {}
    void endFrame() override {}
    void drawTriangles(eng::Texture2D*, const eng::Vertex*, int, const uint16_t*, int, eng::BlendMode) override {}
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
    void setTarget(eng::RenderTexture*) override {}
    bool readPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
    void invalidateTextures() override { ++invalidated; }
    long trianglesThisFrame() const override { return 0; }
};

// The first surface makes and launches the application; each later one only posts the foreground
// notification and invalidates the textures. Two later surfaces therefore give two of each, while
// made and launched stay at 1.
TEST_F(PlatformTest, ASecondSurfaceRestoresTheContextInsteadOfStartingAgain) {
    for (bool attach : {true, false}) {  // also when a launch handler forgot to attach the view
        counts = {};
        eng::resetEngineForTests();
        LossCountingRenderer renderer;
        eng::Director::getInstance()->setRenderer(&renderer);
        int foregroundPosts = 0;
        int owner = 0;
        // The raw pointer passes to the engine, whose reset deletes the application; the deleted
        // count at the end of the round checks that.
        auto make = [attach]() -> eng::Application* { return new TestApp(attach); };

        eng::hostSurfaceCreated(1136, 640, make);
        eng::NotificationCenter::instance().addObserver(&owner, "event_come_to_foreground",
                                                         [&](eng::Ref*) { ++foregroundPosts; });
        EXPECT_EQ(counts.made, 1);
        EXPECT_EQ(counts.launched, 1);
        EXPECT_EQ(eng::GLView::sharedOpenGLView()->getFrameSize(), eng::Size(1136, 640));
        EXPECT_EQ(foregroundPosts, 0);
        EXPECT_EQ(renderer.invalidated, 0);

        eng::hostSurfaceCreated(800, 480, make);
        eng::hostSurfaceCreated(800, 480, make);
        EXPECT_EQ(counts.made, 1) << "attach " << attach;
        EXPECT_EQ(counts.launched, 1) << "attach " << attach;
        EXPECT_EQ(foregroundPosts, 2) << "attach " << attach;
        EXPECT_EQ(renderer.invalidated, 2) << "attach " << attach;
        // The profile was fixed by the first surface.
        EXPECT_EQ(eng::GLView::sharedOpenGLView()->getFrameSize(), eng::Size(1136, 640));

        // The renderer is a local of this round, so the director must let go of it before it is
        // destroyed.
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::resetEngineForTests();
        EXPECT_EQ(counts.deleted, 1);
        EXPECT_EQ(eng::Application::sharedApplication(), nullptr);
        EXPECT_EQ(eng::Director::getInstance()->getOpenGLView(), nullptr);
    }
}

// Host changes reach the game only after the launch, and only when the state really changes: two
// calls each way after the launch are passed on as one.
TEST_F(PlatformTest, ApplicationRunsItsLaunchOnceAndEachHostChangeOnce) {
    counts = {};
    // The base constructor registers the object as the shared application, as the next line
    // checks. The test does not delete it, because the reset at the end does.
    auto* app = new TestApp(false);
    EXPECT_EQ(eng::Application::sharedApplication(), app);
    app->enterForeground();  // before the launch: nothing to tell the game
    app->enterBackground();
    EXPECT_EQ(counts.background, 0);
    app->enterForeground();
    EXPECT_EQ(app->run(), 0);
    // A second run also returns 0 but does not launch again, so launched stays at 1.
    EXPECT_EQ(app->run(), 0);
    EXPECT_EQ(counts.launched, 1);
    EXPECT_TRUE(app->hasLaunched());

    app->enterBackground();
    app->enterBackground();
    EXPECT_TRUE(app->isInBackground());
    app->enterForeground();
    app->enterForeground();
    EXPECT_FALSE(app->isInBackground());
    EXPECT_EQ(counts.background, 1);
    EXPECT_EQ(counts.foreground, 1);
    eng::resetEngineForTests();
    EXPECT_EQ(counts.deleted, 1);
}

// Sets one piece of state in each of several services, then checks that a single reset brings them
// back to their starting values. New global state in the engine needs the same treatment, or it
// leaks from test to test.
TEST_F(PlatformTest, ResetForgetsTheEngineState) {
    int owner = 0;
    eng::NotificationCenter::instance().addObserver(&owner, "n", [](eng::Ref*) {});
    eng::AudioEngine::instance().playEffect("nothing.mp3", true);
    eng::AudioEngine::instance().setEffectsVolume(0.3f);
    // Not flushed, so the value exists in memory only and the reset has to drop it there.
    UserDefault::instance().setIntegerForKey("unsaved", 1);
    eng::GLView::sharedOpenGLView()->setFrameSize(100, 100);
    eng::Director::getInstance()->setOpenGLView(eng::GLView::sharedOpenGLView());
    // Makes sure the event list is not empty before the reset, so the last check means something.
    eng::log("something");

    eng::resetEngineForTests();
    EXPECT_EQ(eng::NotificationCenter::instance().observerCount(), 0u);
    EXPECT_EQ(eng::AudioEngine::instance().getEffectsVolume(), 1);
    EXPECT_EQ(UserDefault::instance().getIntegerForKey("unsaved", -1), -1);
    EXPECT_EQ(eng::GLView::sharedOpenGLView()->getFrameSize(), eng::Size(0, 0));
    EXPECT_EQ(eng::Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_TRUE(eng::events::all().empty());
}

}  // namespace
