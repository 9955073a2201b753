// Skeletons: loading (and refusing broken files), tracks and queueing, the
// pose, the bounding box, drawing, and the placeholder kitties.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "HeadlessHost.h"
#include "engine/engine.h"
#include "scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using eng::SkeletonAnimation;
using eng::Vec2;

// A bone "arm" at (10, 0) under the root; a 40 x 100 body picture standing on
// the origin; a 10 x 10 eye on the arm that can shut.
const char* kSkeleton = R"({
  "skeleton": {"width": 40, "height": 100},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "y": 0, "length": 20}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "box"},
    {"name": "eye", "bone": "arm", "attachment": "open", "color": "ff000080"}
  ],
  "skins": {"default": {
    "body": {"box": {"type": "region", "x": 0, "y": 50, "width": 40, "height": 100}},
    "eye": {"open": {"width": 10, "height": 10},
            "shut": {"width": 10, "height": 10, "region": "closed"}}
  }},
  "animations": {
    "move": {"bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 100, "y": 0}]}}},
    "up":   {"bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 0, "y": 50}]}}},
    "spin": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
    "wink": {"bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 30}]}},
             "slots": {"eye": {"attachment": [{"time": 0, "name": "shut"}],
                               "color": [{"time": 0, "color": "00ff00ff"}]}}},
    "hide": {"slots": {"eye": {"attachment": [{"time": 0, "name": null}]}}}
  }
})";

// Each region line gives x, y, width and height in pixels of the page, which SetUp makes 8 x 4. So
// box covers u 0 to 0.5, open starts at 4 / 8 = 0.5 and closed at 6 / 8 = 0.75, the values the
// drawing test looks for. The eye's attachment shut draws the region closed.
const char* kAtlas = "# test parts\npage: parts.png\nbox: 0 0 4 4\nopen: 4 0 2 2\nclosed: 6 0 2 2\n";

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

int logLinesWith(const std::string& text) {
    int n = 0;
    for (const auto& e : eng::events::all())
        if (e.value("kind", "") == "log" && e.value("text", "").find(text) != std::string::npos) ++n;
    return n;
}

// Gives each test a folder of its own with a whole skeleton, its atlas and its page picture, and
// points the file search there, so that a test can spoil or delete files without touching
// another's. A test that calls update() itself on a node outside the scene sets the elapsed time
// exactly; those about drawing or frame time add the node and call frame().
class SkeletonTest : public scenetest::SceneTest {
protected:
    fs::path folder;

    void SetUp() override {
        SceneTest::SetUp();
        char pattern[] = "/tmp/skeleton-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        eng::FileUtils::instance().setSearchPaths({folder.string() + "/"});
        writeFile(folder / "kit.json", kSkeleton);
        writeFile(folder / "kit.atlas", kAtlas);
        eng::Image page;
        page.width = 8;
        page.height = 4;
        page.rgba.assign(8 * 4 * 4, 255);
        ASSERT_TRUE(eng::savePng(page, (folder / "parts.png").string()));
    }
    void TearDown() override {
        SceneTest::TearDown();
        std::error_code ec;
        fs::remove_all(folder, ec);
        eng::FileUtils::instance().setSearchPaths({"./"});
    }

    // Returns a value, so it has to use EXPECT: gtest's ASSERT macros work only in functions that
    // return void. scale goes into the skeleton's data, not into the node's own scale.
    SkeletonAnimation* make(float scale = 1) {
        auto* s = SkeletonAnimation::createWithFile("kit.json", "kit.atlas", scale);
        EXPECT_NE(s, nullptr);
        EXPECT_TRUE(s->isLoaded());
        return s;
    }
};

void expectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST_F(SkeletonTest, AnimationPosesLinearlyAndAOneShotHoldsItsLastKey) {
    struct Case { bool loop; float elapsed; float armX; };
    // move carries the arm from x = 10 to 110 in one second. A one-shot stops at the last key, so
    // 5 s still gives 110; a loop takes the remainder, so 3.75 s is 0.75 into a pass and gives 10
    // + 75 = 85.
    const Case cases[] = {
        {false, 0, 10},    {false, 0.25f, 35}, {false, 1, 110}, {false, 5, 110},
        {true, 0.25f, 35}, {true, 1.5f, 60},   {true, 3.75f, 85},
    };
    for (const Case& c : cases) {
        SkeletonAnimation* s = make();
        ASSERT_TRUE(s->setAnimation(1, "move", c.loop));
        s->update(c.elapsed);
        std::string what = "loop " + std::to_string(c.loop) + " at " + std::to_string(c.elapsed);
        expectNear(s->bonePosition("arm"), {c.armX, 0}, what);
        EXPECT_EQ(s->currentAnimation(1), "move") << what;  // a finished one-shot stays on the track
        EXPECT_EQ(s->currentLoops(1), c.loop) << what;
    }
}

TEST_F(SkeletonTest, QueuedAnimationsFollowInOrderWithTheirDelays) {
    SkeletonAnimation* s = make();
    s->setAnimation(1, "move", false);             // 1 s
    ASSERT_TRUE(s->addAnimation(1, "up", false, 0));   // 2 s, from t = 1
    ASSERT_TRUE(s->addAnimation(1, "spin", false, 0.5f));  // from t = 3.5
    struct Step { float to; const char* playing; };
    // The schedule is move from 0 to 1, up from 1 to 3, then spin from 3.5. At 3.2 the delay is
    // still running, so up is still the current animation.
    const Step steps[] = {{0.5f, "move"}, {0.99f, "move"}, {1.25f, "up"}, {3.2f, "up"}, {3.6f, "spin"}, {9, "spin"}};
    float now = 0;
    for (const Step& st : steps) {
        s->update(st.to - now);
        now = st.to;
        EXPECT_EQ(s->currentAnimation(1), st.playing) << "at " << now;
        // now is copied from the table rather than summed, so comparing floats with == is exact.
        // The arm is at y = 50 * 0.25 / 2 = 6.25, and at x = 10 again because up keys x as 0.
        if (now == 1.25f)  // the quarter second past the hand-over belongs to "up"
            expectNear(s->bonePosition("arm"), {10, 50 * 0.25f / 2}, "up after 0.25 s");
    }
}

TEST_F(SkeletonTest, QueuedAfterALoopStartsAtTheEndOfThePassInProgress) {
    struct Case { float before; float delay; float startsAt; };
    // A loop has no end, so the queued animation waits for the pass in progress to finish, then
    // for its delay: queued at 1.3 it starts at 2, and queued at 0.3 with a delay of 0.5 it starts
    // at 1 + 0.5 = 1.5.
    const Case cases[] = {{0.3f, 0, 1}, {1.3f, 0, 2}, {0.3f, 0.5f, 1.5f}};
    for (const Case& c : cases) {
        SkeletonAnimation* s = make();
        s->setAnimation(1, "move", true);
        s->update(c.before);
        s->addAnimation(1, "up", true, c.delay);
        // Stops 0.05 s short of the change and then steps 0.1 s over it, so the change is pinned
        // to within 0.05 s on either side.
        s->update(c.startsAt - c.before - 0.05f);
        EXPECT_EQ(s->currentAnimation(1), "move") << "queued at " << c.before;
        s->update(0.1f);
        EXPECT_EQ(s->currentAnimation(1), "up") << "queued at " << c.before;
        EXPECT_TRUE(s->currentLoops(1));
    }
}

TEST_F(SkeletonTest, AddingToAnEmptyTrackWaitsForTheDelay) {
    SkeletonAnimation* s = make();
    s->addAnimation(1, "move", false, 0.5f);
    s->update(0.4f);
    expectNear(s->bonePosition("arm"), {10, 0}, "still waiting");
    // 0.4 + 0.35 = 0.75 s in all, less the 0.5 s delay; the time beyond the delay is not lost.
    s->update(0.35f);  // 0.25 s into "move"
    expectNear(s->bonePosition("arm"), {35, 0}, "playing");
}

TEST_F(SkeletonTest, TracksPlayApartAndTheHigherTrackPosesLast) {
    SkeletonAnimation* s = make();
    // Track 2 is set before track 0, so the result shows that the track number decides which poses
    // last, not the order of the calls.
    s->setAnimation(2, "up", false);
    s->setAnimation(0, "move", false);
    s->addAnimation(0, "spin", false, 0);
    s->update(0.5f);
    EXPECT_EQ(s->currentAnimation(0), "move");
    EXPECT_EQ(s->currentAnimation(2), "up");
    EXPECT_EQ(s->currentAnimation(1), "");
    // move alone would put the arm at x = 60. up keys the same translation, and the higher track
    // replaces the value instead of adding to it: x is back at 10 and y is 50 * 0.5 / 2 = 12.5.
    expectNear(s->bonePosition("arm"), {10, 12.5f}, "track 2 keys the arm after track 0");
    s->update(1);
    EXPECT_EQ(s->currentAnimation(0), "spin");  // track 0's queue moved on by itself
    EXPECT_EQ(s->currentAnimation(2), "up");
    expectNear(s->bonePosition("arm"), {10, 37.5f}, "up at 1.5 s");
    s->clearTrack(2);
    s->update(0.25f);  // spin keys no position: the arm stays where "up" left it
    EXPECT_EQ(s->currentAnimation(2), "");
    expectNear(s->bonePosition("arm"), {10, 37.5f}, "after the track was cleared");
}

TEST_F(SkeletonTest, SettingAnAnimationDropsWhatWasQueued) {
    SkeletonAnimation* s = make();
    s->setAnimation(1, "move", false);
    s->addAnimation(1, "up", false, 0);
    s->setAnimation(1, "spin", false);
    s->update(3);
    EXPECT_EQ(s->currentAnimation(1), "spin");
}

TEST_F(SkeletonTest, AnUnknownNameLeavesTheTrackAsItWas) {
    SkeletonAnimation* s = make();
    s->setAnimation(1, "move", true);
    s->update(0.5f);
    EXPECT_FALSE(s->setAnimation(1, "idel", false));
    EXPECT_FALSE(s->addAnimation(1, "idel", false, 0));
    EXPECT_FALSE(s->hasAnimation("idel"));
    EXPECT_EQ(s->currentAnimation(1), "move");
    EXPECT_TRUE(s->currentLoops(1));
    s->update(0.25f);  // the time went on from 0.5, it did not restart
    expectNear(s->bonePosition("arm"), {85, 0}, "after the refused name");
    EXPECT_EQ(logLinesWith("missing animation: idel"), 1);  // once, however often asked
}

// wink changes both the arm's position and the eye's attachment, so one animation shows which of
// the two each reset touches.
TEST_F(SkeletonTest, SetupPoseResetsBonesAndSlotsOrOnlySlots) {
    SkeletonAnimation* s = make();
    s->setAnimation(1, "wink", false);
    s->update(0.1f);
    ASSERT_EQ(s->slotAttachment("eye"), "shut");
    ASSERT_NEAR(s->bonePosition("arm").y, 30, 1e-3);

    s->setSlotsToSetupPose();
    EXPECT_EQ(s->slotAttachment("eye"), "open");
    expectNear(s->bonePosition("arm"), {10, 30}, "bones keep their pose");

    s->setAnimation(1, "wink", false);
    s->clearTracks();
    s->setToSetupPose();
    EXPECT_EQ(s->slotAttachment("eye"), "open");
    expectNear(s->bonePosition("arm"), {10, 0}, "full reset");
    EXPECT_EQ(s->currentAnimation(1), "");
}

TEST_F(SkeletonTest, TimeScaleMultipliesTheFrameTimeOfARunningNode) {
    SkeletonAnimation* normal = make();
    SkeletonAnimation* slow = make();
    slow->setTimeScale(0.5f);
    for (auto* s : {normal, slow}) {
        s->setAnimation(1, "move", false);
        scene->addChild(s);
    }
    frame(30);  // about half a second
    float normalGone = normal->bonePosition("arm").x - 10, slowGone = slow->bonePosition("arm").x - 10;
    // Half a second of move is 50 points; the looser bound of 40 leaves room for a frame or so.
    // The slow node is compared with the normal one because both lived through the same frames.
    EXPECT_GT(normalGone, 40);
    EXPECT_NEAR(slowGone, normalGone / 2, 1e-3);
}

TEST_F(SkeletonTest, DataScaleScalesPositionsSizesAndTranslateKeys) {
    for (float scale : {1.0f, 2.0f}) {
        SkeletonAnimation* s = make(scale);
        // The factor goes into the skeleton's data: at 2 the arm sits at x = 20 and ends at 220,
        // and the box is 80 x 210. The node's own scale stays 1, so it remains free for the caller
        // to set.
        expectNear(s->bonePosition("arm"), {10 * scale, 0}, "setup");
        eng::Rect box = s->getBoundingBox();
        EXPECT_NEAR(box.size.width, 40 * scale, 1e-3);
        EXPECT_NEAR(box.size.height, 105 * scale, 1e-3);
        s->setAnimation(1, "move", false);
        s->update(1);
        expectNear(s->bonePosition("arm"), {110 * scale, 0}, "after move");
        EXPECT_EQ(s->getScale(), 1);
    }
}

TEST_F(SkeletonTest, BoundingBoxCoversTheShownAttachmentsThroughTheNode) {
    // Body: x -20..20, y 0..100; eye on the arm: x 5..15, y -5..5.
    struct Case { Vec2 pos; float sx, sy, rotation; eng::Rect want; };
    // The box is worked out in the parent's space. At scale 2 the x range becomes 100 - 40 to 100
    // + 40 and the y range 200 - 10 to 200 + 200, hence 80 x 210. Mirroring moves the eye to x
    // -15..-5, still within the body's width, so the box does not change. The clockwise turn sends
    // (x, y) to (y, -x), so the old y range -5..100 becomes the x range.
    const Case cases[] = {
        {{0, 0}, 1, 1, 0, {-20, -5, 40, 105}},
        {{100, 200}, 1, 1, 0, {80, 195, 40, 105}},
        {{100, 200}, 2, 2, 0, {60, 190, 80, 210}},
        {{100, 200}, -1, 1, 0, {80, 195, 40, 105}},
        {{0, 0}, 1, 1, 90, {-5, -20, 105, 40}},  // a quarter turn clockwise
    };
    for (const Case& c : cases) {
        SkeletonAnimation* s = make();
        s->setPosition(c.pos);
        s->setScaleX(c.sx);
        s->setScaleY(c.sy);
        s->setRotation(c.rotation);
        eng::Rect b = s->getBoundingBox();
        EXPECT_NEAR(b.origin.x, c.want.origin.x, 1e-3);
        EXPECT_NEAR(b.origin.y, c.want.origin.y, 1e-3);
        EXPECT_NEAR(b.size.width, c.want.size.width, 1e-3);
        EXPECT_NEAR(b.size.height, c.want.size.height, 1e-3);
    }
    SkeletonAnimation* s = make();
    // No update() follows: the new animation's first key has to count as soon as the box is asked
    // for. Without the eye, which reached down to -5, the box starts at 0.
    s->setAnimation(1, "hide", false);  // the eye shows nothing: only the body counts
    eng::Rect b = s->getBoundingBox();
    EXPECT_NEAR(b.origin.y, 0, 1e-3);
    EXPECT_NEAR(b.size.height, 100, 1e-3);
}

TEST_F(SkeletonTest, DrawsEachShownSlotInOrderWithItsRegionAndColour) {
    scenetest::RecordingRenderer r;
    // The director now points at a local, so it has to be set back to null before the test
    // returns.
    dir()->setRenderer(&r);
    SkeletonAnimation* s = make();
    s->setPosition(100, 100);
    scene->addChild(s);
    frame();
    ASSERT_EQ(r.batches.size(), 2u);
    // The body first: the region 0 0 4 4 of the 8 x 4 page; centred at (100, 150).
    float minU = 1, maxU = 0, minX = 1e9, maxY = -1e9;
    // Takes the extremes over the vertices so that their order does not matter. The body is 40
    // wide about x = 100 and 100 tall from y = 100, which gives 80 and 200.
    for (auto& v : r.batches[0].vertices) {
        minU = std::min(minU, v.u); maxU = std::max(maxU, v.u);
        minX = std::min(minX, v.x); maxY = std::max(maxY, v.y);
    }
    EXPECT_FLOAT_EQ(minU, 0);
    EXPECT_FLOAT_EQ(maxU, 0.5f);
    EXPECT_FLOAT_EQ(minX, 80);
    EXPECT_FLOAT_EQ(maxY, 200);
    // Then the eye, tinted by its slot colour.
    const eng::Vertex& eye = r.batches[1].vertices[0];
    // The slot's colour ff000080 is read as red, green, blue, alpha: 255, 0, 0 and 0x80 = 128.
    EXPECT_EQ(int(eye.r), 255);
    EXPECT_EQ(int(eye.g), 0);
    EXPECT_EQ(int(eye.a), 128);
    EXPECT_NEAR(eye.u, 0.5f, 1e-6);

    s->setAnimation(1, "wink", false);  // another region and a keyed colour
    frame();
    ASSERT_EQ(r.batches.size(), 2u);
    const eng::Vertex& shut = r.batches[1].vertices[0];
    EXPECT_NEAR(std::min({r.batches[1].vertices[0].u, r.batches[1].vertices[1].u}), 0.75f, 1e-6);
    EXPECT_EQ(int(shut.g), 255);
    EXPECT_EQ(int(shut.r), 0);

    s->setOpacity(0);
    frame();
    // With opacity 0 the slots are skipped, not sent with zero alpha. beginFrame() has emptied the
    // list, so nothing here is left from the frame before.
    EXPECT_TRUE(r.batches.empty());
    dir()->setRenderer(nullptr);
}

TEST_F(SkeletonTest, DescribeTellsFileAnimationLoopAndTimeScale) {
    SkeletonAnimation* s = make();
    nlohmann::json before;
    s->describe(before);
    EXPECT_EQ(before["file"], "kit.json");
    EXPECT_TRUE(before["animation"].is_null());
    s->setAnimation(1, "spin", true);
    s->setTimeScale(0.5f);
    nlohmann::json after;
    s->describe(after);
    EXPECT_EQ(after["animation"], "spin");
    EXPECT_EQ(after["loop"], true);
    EXPECT_DOUBLE_EQ(after["timeScale"].get<double>(), 0.5);
}

// Broken, half-written or missing files give a node that exists and does
// nothing, and keep nothing of what they held.
TEST_F(SkeletonTest, BrokenOrMissingFilesGiveAnEmptyNode) {
    std::string good = kSkeleton;
    struct Case { const char* what; std::string json; std::string atlas; const char* logged; };
    // logged names the file held to blame. An atlas that lacks the region closed reads well by
    // itself; it is the skeleton's shut that cannot be resolved, so bad.json is reported. A line
    // that does not parse, or a region that comes before a page, is charged to bad.atlas.
    const Case cases[] = {
        {"truncated JSON", good.substr(0, good.size() / 2), kAtlas, "broken asset: bad.json"},
        {"atlas without a region", good, "page: parts.png\nbox: 0 0 4 4\nopen: 4 0 2 2\n", "broken asset: bad.json"},
        {"wrong type", R"({"bones": [{"name": "root", "x": "ten"}]})", kAtlas, "broken asset: bad.json"},
        {"unknown parent", R"({"bones": [{"name": "root"}, {"name": "a", "parent": "b"}]})", kAtlas,
         "broken asset: bad.json"},
        {"no bones", R"({"bones": []})", kAtlas, "broken asset: bad.json"},
        {"keys out of order", R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root":
          {"rotate": [{"time": 1, "angle": 0}, {"time": 0.5, "angle": 1}]}}}}})", kAtlas, "broken asset: bad.json"},
        {"atlas line garbage", good, "page: parts.png\nbox 0 0 4 4\n", "broken asset: bad.atlas"},
        {"atlas region before a page", good, "box: 0 0 4 4\n", "broken asset: bad.atlas"},
        {"missing skeleton", "", kAtlas, "missing asset: bad.json"},
        {"missing atlas", good, "", "missing asset: bad.atlas"},
    };
    scenetest::RecordingRenderer r;
    dir()->setRenderer(&r);
    for (const Case& c : cases) {
        eng::events::clear();
        // Removed first, so a row that writes only one file cannot find the other from the row
        // before.
        fs::remove(folder / "bad.json");
        fs::remove(folder / "bad.atlas");
        if (!c.json.empty()) writeFile(folder / "bad.json", c.json);
        if (!c.atlas.empty()) writeFile(folder / "bad.atlas", c.atlas);
        auto* s = SkeletonAnimation::createWithFile("bad.json", "bad.atlas", 1);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_FALSE(s->isLoaded()) << c.what;
        EXPECT_EQ(logLinesWith(c.logged), 1) << c.what;
        s->setPosition(30, 40);
        // An empty node still has a position: its box has no size but sits where the node is.
        EXPECT_EQ(s->getBoundingBox(), eng::Rect(30, 40, 0, 0)) << c.what;
        EXPECT_FALSE(s->setAnimation(1, "move", true)) << c.what;
        EXPECT_FALSE(s->addAnimation(1, "move", true, 0)) << c.what;
        s->setSlotsToSetupPose();
        s->setToSetupPose();
        s->clearTracks();
        scene->addChild(s);
        frame();
        EXPECT_TRUE(r.batches.empty()) << c.what;
        nlohmann::json d;
        s->describe(d);
        EXPECT_TRUE(d["animation"].is_null()) << c.what;
        s->removeFromParent();
    }
    dir()->setRenderer(nullptr);

    // A failed load is not remembered: once the file is whole it loads.
    writeFile(folder / "bad.json", kSkeleton);
    writeFile(folder / "bad.atlas", kAtlas);
    EXPECT_TRUE(SkeletonAnimation::createWithFile("bad.json", "bad.atlas", 1)->isLoaded());
}

// A broken pair of files is read once however often it is asked for (a scene
// that makes a kitty on every visit), and read again once a file changes.
TEST_F(SkeletonTest, ABrokenFileIsReadOnceUntilItChanges) {
    const std::string good = kSkeleton;
    writeFile(folder / "bad.json", good.substr(0, good.size() / 2));
    writeFile(folder / "bad.atlas", kAtlas);
    const long before = eng::FileUtils::instance().fileReads();
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(SkeletonAnimation::createWithFile("bad.json", "bad.atlas", 1)->isLoaded());
    EXPECT_EQ(eng::FileUtils::instance().fileReads() - before, 2);  // the atlas and the skeleton, once
    EXPECT_EQ(logLinesWith("broken asset: bad.json"), 1);
    // The whole text is twice as long as the broken half, so the file's size changes as well as
    // its contents.
    writeFile(folder / "bad.json", kSkeleton);
    EXPECT_TRUE(SkeletonAnimation::createWithFile("bad.json", "bad.atlas", 1)->isLoaded());
}

TEST_F(SkeletonTest, AMissingPagePictureBlanksTheDrawingButKeepsTheBox) {
    fs::remove(folder / "parts.png");
    scenetest::RecordingRenderer r;
    dir()->setRenderer(&r);
    SkeletonAnimation* s = make();
    scene->addChild(s);
    frame();
    EXPECT_TRUE(r.batches.empty());
    // The box comes from the sizes in the skeleton file, so it needs no picture.
    EXPECT_NEAR(s->getBoundingBox().size.height, 105, 1e-3);
    EXPECT_EQ(logLinesWith("missing asset: parts.png"), 1);
    dir()->setRenderer(nullptr);
}

// The placeholder kitties the asset generator writes for the game.
class KittySkeletonTest : public scenetest::SceneTest {
protected:
    // Reads the generated assets from the default asset folder rather than a temporary one, so
    // they have to exist before these tests run.
    void SetUp() override {
        SceneTest::SetUp();
        eng::FileUtils::instance().setSearchPaths({host::defaultAssetDir()});
    }
    void TearDown() override {
        SceneTest::TearDown();
        eng::FileUtils::instance().setSearchPaths({"./"});
    }
};

// The bone positions and shown attachments of a pose, to compare poses.
std::vector<float> poseOf(SkeletonAnimation* s, const std::vector<std::string>& bones,
                          const std::vector<std::string>& slots) {
    // Builds one flat list in a fixed order, so two poses compare element by element. Positions
    // are rounded to tenths and box sizes to whole units, which hides float noise. Attachment
    // names become hashes cut to below 100000, which a float holds exactly; the values mean
    // nothing beyond equal or not, and may differ between standard libraries.
    std::vector<float> out;
    for (auto& b : bones) {
        Vec2 p = s->bonePosition(b);
        out.push_back(std::round(p.x * 10));
        out.push_back(std::round(p.y * 10));
    }
    for (auto& sl : slots) out.push_back(float(std::hash<std::string>()(s->slotAttachment(sl)) % 100000));
    eng::Rect box = s->getBoundingBox();
    out.push_back(std::round(box.size.width));
    out.push_back(std::round(box.size.height));
    return out;
}

TEST_F(KittySkeletonTest, EveryKittyHasTheAnimationsTheGameAsksForAndEachMoves) {
    struct Kitty { const char* file; std::vector<std::string> animations; };
    const std::vector<std::string> cat{"idle", "idle_eye_blink", "happy", "happy_eye_blink",
                                       "tap_eye_blink", "sad_eye_blink", "eating_eye_blink"};
    const Kitty kitties[] = {{"Cat_1", cat}, {"Cat_11", cat}, {"cat1_screen", {"on_screen", "on_screen_idle"}},
                             {"cat2_screen", {"on_screen", "on_screen_idle"}}};
    const std::vector<std::string> bones{"hip", "head", "ear_l", "ear_r", "tail"};
    const std::vector<std::string> slots{"eye_l", "eye_r", "mouth"};
    for (const Kitty& k : kitties) {
        std::string file = std::string(k.file) + ".json", atlas = std::string(k.file) + ".atlas";
        SkeletonAnimation* s = SkeletonAnimation::createWithFile(file, atlas, 1);
        ASSERT_TRUE(s->isLoaded()) << file;
        EXPECT_FALSE(s->hasAnimation("idel")) << file;  // asked for by the bath; must stay missing
        // Feet on the origin, about 300 x 400 points; the closing-screen kitties
        // stand 310 points up (their screen places the origin below its edge).
        eng::Rect box = s->getBoundingBox();
        const bool closing = std::string(k.file).find("_screen") != std::string::npos;
        EXPECT_NEAR(box.origin.y, closing ? 310 : 0, 2) << file;
        EXPECT_GT(box.size.height, 350) << file;
        std::vector<std::vector<float>> sampled;
        for (const std::string& a : k.animations) {
            ASSERT_TRUE(s->hasAnimation(a)) << file << " " << a;
            std::vector<float> trace;
            // Bones that an animation does not key keep their last pose, so without this reset a
            // trace could carry remains of the animation before it.
            s->setToSetupPose();
            s->setAnimation(1, a, false);
            // 30 steps of 0.05 s cover 1.5 s. Each pose adds 5 bones x 2 + 3 slots + 2 box sizes =
            // 15 numbers, so a trace holds 450.
            for (int i = 0; i < 30; ++i) {
                s->update(0.05f);
                auto p = poseOf(s, bones, slots);
                trace.insert(trace.end(), p.begin(), p.end());
            }
            sampled.push_back(trace);
        }
        // Each pair is compared once: 7 animations make 21 comparisons. Equal traces would mean
        // that two names play the same movement.
        for (size_t i = 0; i < sampled.size(); ++i)
            for (size_t j = i + 1; j < sampled.size(); ++j)
                EXPECT_NE(sampled[i], sampled[j]) << file << ": " << k.animations[i] << " looks like "
                                                  << k.animations[j];
    }
}

TEST_F(KittySkeletonTest, BlinksCloseTheEyesAndEatingMovesTheMouth) {
    struct Case { const char* animation; const char* slot; const char* shows; };
    const Case cases[] = {
        {"idle_eye_blink", "eye_l", "eye_closed"},  {"happy_eye_blink", "eye_r", "eye_closed"},
        {"tap_eye_blink", "eye_l", "eye_closed"},   {"sad_eye_blink", "eye_l", "eye_closed"},
        {"eating_eye_blink", "mouth", "mouth_open"}, {"happy", "mouth", "mouth_open"},
    };
    for (const char* file : {"Cat_1", "Cat_11"}) {
        for (const Case& c : cases) {
            SkeletonAnimation* s =
                SkeletonAnimation::createWithFile(std::string(file) + ".json", std::string(file) + ".atlas", 1);
            s->setAnimation(1, c.animation, false);
            bool seen = false;
            // Looks every 0.02 s for up to 2 s and stops at the first sight, because the picture
            // may show only briefly and a coarser step could jump over it.
            for (int i = 0; i < 100 && !seen; ++i) {
                s->update(0.02f);
                seen = s->slotAttachment(c.slot) == c.shows;
            }
            EXPECT_TRUE(seen) << file << " " << c.animation;
            s->update(5);  // and the one-shot ends with the eyes open
            EXPECT_EQ(s->slotAttachment("eye_l"), "eye") << file << " " << c.animation;
        }
    }
}

}  // namespace
