// Particle systems: the definition file, emission over time, stop and reset,
// removing themselves when finished, and what they draw.

#include <cmath>
#include <functional>
#include <sstream>

#include "picture_fixture.h"

using namespace eng;
using Definition = ParticleSystem::Definition;
using picturetest::hex;
using picturetest::rgba;

namespace {

// A plist of key/value pairs; each value is the element as written ("<real>2</real>").
std::string plist(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Values go in unescaped and unchecked. That lets a test write a key with nothing after it by
    // passing an empty string, but ordinary values must already be complete elements.
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (auto& [key, value] : entries) out << "  <key>" << key << "</key>" << value << "\n";
    out << "</dict>\n</plist>\n";
    return out.str();
}
std::string real(float v) {
    std::ostringstream s;
    // Default stream formatting keeps six significant digits, so 2e9f is written as 2e+09 and 2e5f
    // as 200000. The logged messages expected further down use the same spelling.
    s << "<real>" << v << "</real>";
    return s.str();
}
std::string str(const std::string& v) { return "<string>" + v + "</string>"; }

// A plain emitter: rate a second, long life, no variance, nothing drawn moves.
std::vector<std::pair<std::string, std::string>> steady(float rate, float life, int maxParticles = 1000) {
    // Speed is set to 0 explicitly so that particles stay where they are born. Tests append
    // further keys to this list.
    return {{"emissionRate", real(rate)}, {"life", real(life)}, {"maxParticles", "<integer>" + std::to_string(maxParticles) + "</integer>"},
            {"speed", real(0)}};
}

}  // namespace

class ParticleTest : public picturetest::PictureTest {
protected:
    // The scene's reference keeps the returned system alive, so the pointer is good until the
    // system is removed from the scene.
    ParticleSystem* addSystem(const std::string& name, const std::string& text) {
        writeFile(name, text);
        ParticleSystem* ps = ParticleSystem::create(name);
        scene->addChild(ps);
        return ps;
    }
    // Runs whole frames at 60 a second. Rounding rather than truncating keeps a product that lands
    // just under a whole number from losing a frame: 1.1 seconds is 66 frames.
    void seconds(float s) { frame(int(std::lround(s * 60))); }
};

// --- the definition file -----------------------------------------------------

TEST_F(ParticleTest, EveryKeyIsRead) {
    // Nearly all the values differ from each other, so a key read into the wrong field shows up. A
    // colour is four numbers in the order red, green, blue, alpha.
    std::string text = plist({
        {"texture", str("spark.png")},  {"positionX", real(11)},      {"positionY", real(12)},
        {"positionVarX", real(13)},     {"positionVarY", real(14)},   {"duration", real(2.5f)},
        {"maxParticles", "<integer>77</integer>"},                    {"emissionRate", real(33)},
        {"life", real(1.5f)},           {"lifeVar", real(0.25f)},     {"speed", real(120)},
        {"speedVar", real(15)},         {"angle", real(45)},          {"angleVar", real(10)},
        {"gravityX", real(-3)},         {"gravityY", real(-98)},      {"startSize", real(20)},
        {"startSizeVar", real(4)},      {"endSize", real(-1)},        {"endSizeVar", real(2)},
        {"startColor", str("1 0.5 0.25 1")},   {"startColorVar", str("0.1 0.2 0.3 0.4")},
        {"endColor", str("0 0 1 0")},          {"endColorVar", str("0.05 0 0 0.5")},
        {"rotationStart", real(30)},    {"rotationStartVar", real(5)}, {"rotationEnd", real(390)},
        {"rotationEndVar", real(6)},    {"additive", "<true/>"},
    });
    Definition d;
    ASSERT_TRUE(ParticleSystem::parseDefinition(text, d));
    EXPECT_EQ(d.texture, "spark.png");
    // The count and the flag are turned into floats so that one table and one comparison serve
    // fields of different types.
    struct Row {
        const char* key;
        float got, want;
    } rows[] = {
        {"positionX", d.position.x, 11},       {"positionY", d.position.y, 12},
        {"positionVarX", d.positionVar.x, 13}, {"positionVarY", d.positionVar.y, 14},
        {"duration", d.duration, 2.5f},        {"maxParticles", float(d.maxParticles), 77},
        {"emissionRate", d.emissionRate, 33},  {"life", d.life, 1.5f},
        {"lifeVar", d.lifeVar, 0.25f},         {"speed", d.speed, 120},
        {"speedVar", d.speedVar, 15},          {"angle", d.angle, 45},
        {"angleVar", d.angleVar, 10},          {"gravityX", d.gravity.x, -3},
        {"gravityY", d.gravity.y, -98},        {"startSize", d.startSize, 20},
        {"startSizeVar", d.startSizeVar, 4},   {"endSize", d.endSize, -1},
        {"endSizeVar", d.endSizeVar, 2},       {"startColor.g", d.startColor.g, 0.5f},
        {"startColor.b", d.startColor.b, 0.25f}, {"startColorVar.a", d.startColorVar.a, 0.4f},
        {"endColor.b", d.endColor.b, 1},       {"endColor.a", d.endColor.a, 0},
        {"endColorVar.r", d.endColorVar.r, 0.05f}, {"endColorVar.a", d.endColorVar.a, 0.5f},
        {"rotationStart", d.rotationStart, 30}, {"rotationStartVar", d.rotationStartVar, 5},
        {"rotationEnd", d.rotationEnd, 390},   {"rotationEndVar", d.rotationEndVar, 6},
        {"additive", float(d.additive), 1},
    };
    for (const Row& r : rows) EXPECT_FLOAT_EQ(r.got, r.want) << r.key;
}

TEST_F(ParticleTest, MissingKeysKeepTheirDefaults) {
    Definition d;
    // The key "comment" is unknown to the parser and must be passed over, not treated as an error.
    ASSERT_TRUE(ParticleSystem::parseDefinition(plist({{"life", real(4)}, {"comment", str("ours")}}), d));
    // Comparing with a freshly built Definition, not with written numbers, keeps this test valid
    // when a default changes.
    const Definition defaults;
    EXPECT_FLOAT_EQ(d.life, 4);
    EXPECT_EQ(d.texture, defaults.texture);
    EXPECT_EQ(d.maxParticles, defaults.maxParticles);
    EXPECT_FLOAT_EQ(d.duration, defaults.duration);
    EXPECT_FLOAT_EQ(d.emissionRate, defaults.emissionRate);
    EXPECT_FLOAT_EQ(d.speed, defaults.speed);
    EXPECT_FLOAT_EQ(d.angle, defaults.angle);
    EXPECT_FLOAT_EQ(d.startSize, defaults.startSize);
    EXPECT_FLOAT_EQ(d.startColor.a, defaults.startColor.a);
    EXPECT_EQ(d.additive, defaults.additive);
}

TEST_F(ParticleTest, BrokenDefinitionsAreRefusedWhole) {
    // Each text has one fault in its structure or in a value's form. A number must be consumed to
    // its end, so 2x is refused rather than read as 2, and a colour needs exactly four numbers.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "this is not a plist <"},
        {"no dict", "<plist><array/></plist>"},
        {"key without a value", plist({{"life", ""}})},
        {"number as text", plist({{"life", str("long")}})},
        {"number with junk", plist({{"life", "<real>2x</real>"}})},
        {"colour of three", plist({{"startColor", str("1 0 0")}})},
        {"colour with junk", plist({{"startColor", str("1 0 0 1 z")}})},
        {"flag as a number", plist({{"additive", real(1)}})},
        {"negative count", plist({{"maxParticles", "<integer>-5</integer>"}})},
        {"value without a key", "<plist><dict><real>1</real></dict></plist>"},
    };
    for (const Case& c : cases) {
        Definition d;
        d.life = 9;  // a good read would have to change this
        EXPECT_FALSE(ParticleSystem::parseDefinition(c.text + "", d)) << c.what;
        // A refused text must leave the caller's definition as it was, including the fields it had
        // set beforehand.
        EXPECT_FLOAT_EQ(d.life, 9) << c.what;
        EXPECT_EQ(d.maxParticles, Definition{}.maxParticles) << c.what;
    }
}

TEST_F(ParticleTest, MissingOrBrokenFileMakesASilentNode) {
    // The text stops in the middle of the dict, so this file exists but can't be parsed, while the
    // other name has no file at all.
    writeFile("broken.plist", "<plist><dict><key>life</key>");
    for (const char* name : {"nowhere.plist", "broken.plist"}) {
        ParticleSystem* ps = ParticleSystem::create(name);
        // Callers can add the result to a scene without a check, since a failed load still gives a
        // node and not null.
        ASSERT_NE(ps, nullptr) << name;
        scene->addChild(ps);
        EXPECT_FALSE(ps->isLoaded()) << name;
        EXPECT_FALSE(ps->isActive()) << name;
        // A reset normally starts emission, so it is tried here to show that a system without a
        // definition stays silent.
        ps->resetSystem();
        seconds(1);
        EXPECT_EQ(ps->getParticleCount(), 0u) << name;
    }
    // The two failures are logged in different words, missing or broken, and each exactly once.
    EXPECT_EQ(picturetest::logLinesWith("missing asset: nowhere.plist"), 1);
    EXPECT_EQ(picturetest::logLinesWith("broken asset: broken.plist"), 1);
}

// A broken file is read and parsed once however often it is used, and read
// again once it is mended; a broken picture is read once too.
TEST_F(ParticleTest, ABrokenFileIsReadOnceUntilItChanges) {
    struct Case {
        const char* what;
        const char* name;
        // use performs one load and loaded reports whether it worked, which lets one loop cover
        // two unrelated kinds of asset.
        std::function<void()> use;
        std::function<bool()> loaded;
    };
    // Set by use and read by loaded, so use has to run first.
    ParticleSystem* last = nullptr;
    const Case cases[] = {
        {"a particle file", "bad.plist", [&] { last = ParticleSystem::create("bad.plist"); },
         [&] { return last->isLoaded(); }},
        {"a picture", "bad.png", [] { TextureCache::instance().addImage("bad.png"); },
         [] { return TextureCache::instance().addImage("bad.png") != nullptr; }},
    };
    for (const Case& c : cases) {
        // This text is neither a whole plist nor a picture, so the same bytes break both kinds of
        // asset.
        writeFile(c.name, "<plist><dict><key>life</key>");
        // The counter runs across the whole program, so the difference is what counts: 50 uses may
        // cost one read.
        const long before = FileUtils::instance().fileReads();
        for (int i = 0; i < 50; ++i) c.use();
        // The reads are compared before loaded() is called, because for the picture that call goes
        // through addImage again.
        EXPECT_EQ(FileUtils::instance().fileReads() - before, 1) << c.what;
        EXPECT_FALSE(c.loaded()) << c.what;
        EXPECT_EQ(picturetest::logLinesWith(std::string("broken asset: ") + c.name), 1) << c.what;
    }
    // The remembered failure must give way once the file's content changes, or a mended file would
    // stay broken until a restart.
    writeFile("bad.plist", plist(steady(10, 1)));  // mended: read again
    EXPECT_TRUE(ParticleSystem::create("bad.plist")->isLoaded());
}

TEST_F(ParticleTest, TheFileSetsPositionDurationRateAndPicture) {
    writePng("dot.png", picturetest::makeImage(4, 4, [](int, int) { return rgba(255, 255, 255); }));
    auto keys = steady(25, 3);
    keys.push_back({"positionX", real(300)});
    keys.push_back({"positionY", real(200)});
    keys.push_back({"duration", real(4)});
    keys.push_back({"texture", str("dot.png")});
    ParticleSystem* ps = addSystem("fx.plist", plist(keys));
    EXPECT_TRUE(ps->isLoaded());
    EXPECT_TRUE(ps->isActive());
    // The file's position becomes the node's own position, so code that calls setPosition
    // afterwards overrides it.
    EXPECT_EQ(ps->getPosition(), Vec2(300, 200));
    EXPECT_FLOAT_EQ(ps->getDuration(), 4);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 25);
    EXPECT_EQ(ps->getFile(), "fx.plist");
    EXPECT_EQ(TextureCache::instance().count(), 1u);  // dot.png, through the cache

    nlohmann::json out;
    ps->describe(out);
    EXPECT_EQ(out["file"], "fx.plist");
    EXPECT_EQ(out["active"], true);
    // describe() writes into the same json twice, so the second call has to replace the earlier
    // value of active.
    ps->stopSystem();
    ps->describe(out);
    EXPECT_EQ(out["active"], false);
}

// --- emission over time ------------------------------------------------------

TEST_F(ParticleTest, EmitsAtItsRateUpToItsMaximum) {
    // Expected counts: 20 x 1 = 20; 20 x 2.5 = 50; 100 capped to 30; and 30 x 0.5 = 15, since in
    // the last case particles born earlier have already died.
    struct Case {
        float rate, life;
        int maxParticles;
        float after;
    } cases[] = {{20, 10, 1000, 1}, {20, 10, 1000, 2.5f}, {100, 10, 30, 1}, {30, 0.5f, 1000, 2}};
    int n = 0;
    for (const Case& c : cases) {
        // A file name of its own for each case keeps one case from picking up the definition of
        // another.
        ParticleSystem* ps = addSystem("rate" + std::to_string(n++) + ".plist", plist(steady(c.rate, c.life, c.maxParticles)));
        // Joining the scene emits nothing by itself; the first particles need a frame.
        EXPECT_EQ(ps->getParticleCount(), 0u);
        seconds(c.after);
        // Alive now: those born in the last `life` seconds, capped by the maximum.
        int expected = std::min(c.maxParticles, int(std::lround(c.rate * std::min(c.after, c.life))));
        // One particle of slack allows for a birth or death that falls on a frame boundary.
        EXPECT_NEAR(double(ps->getParticleCount()), expected, 1.0)
            << "rate " << c.rate << " life " << c.life << " max " << c.maxParticles << " after " << c.after;
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, NothingIsEmittedOutsideTheRunningScene) {
    writeFile("idle.plist", plist(steady(50, 10)));
    ParticleSystem* ps = ParticleSystem::create("idle.plist");
    // Without a parent the system has just the pool's reference, which the first frame would drop,
    // so the test holds one until the scene takes over.
    ps->retain();
    seconds(1);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    scene->addChild(ps);
    ps->release();
    seconds(1);
    // The count is 50 and not 100: the second spent outside the scene is not made up for after
    // joining it.
    EXPECT_NEAR(double(ps->getParticleCount()), 50, 1.0);
}

// Counts, rates and lives out of bounds are clamped and the file logged once,
// naming every value outside; no rate makes an update long (the counter is
// taken down in one step).
TEST_F(ParticleTest, RatesAndLivesOutOfBoundsAreClampedAndLogged) {
    struct Case {
        const char* what;
        float rate, life, lifeVar;
        int maxParticles;
        float wantRate, wantLife, wantLifeVar;
        int wantMax;
        const char* logged;  // what the log names, between the file's name and ": clamped"
    } cases[] = {
        {"a rate that hung the update", 2e9f, 0, 0, 200, 10000, 0, 0, 200, "emissionRate 2e+09 outside 0..10000"},
        {"a life of thirty years", 10, 1e9f, 0, 200, 10, 3600, 0, 200, "life 1e+09 outside 0..3600"},
        {"a negative spread of life", 10, 2, -5, 200, 10, 2, 0, 200, "lifeVar -5 outside 0..3600"},
        {"a negative rate", -3, 2, 0, 200, 0, 2, 0, 200, "emissionRate -3 outside 0..10000"},
        {"more particles than a batch holds", 10, 2, 0, 50000, 10, 2, 0, 10000, "maxParticles 50000 outside 0..10000"},
        {"two values outside", 2e5f, -1, 0, 200, 10000, 0, 0, 200,
         "emissionRate 200000 outside 0..10000, life -1 outside 0..3600"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "bounds" + std::to_string(n++) + ".plist";
        auto keys = steady(c.rate, c.life, c.maxParticles);
        keys.push_back({"lifeVar", real(c.lifeVar)});
        ParticleSystem* ps = addSystem(name, plist(keys));
        // Out-of-range numbers are corrected, not refused, so the file still counts as loaded,
        // unlike one that can't be parsed.
        EXPECT_TRUE(ps->isLoaded()) << c.what;
        EXPECT_FLOAT_EQ(ps->definition().emissionRate, c.wantRate) << c.what;
        EXPECT_FLOAT_EQ(ps->definition().life, c.wantLife) << c.what;
        EXPECT_FLOAT_EQ(ps->definition().lifeVar, c.wantLifeVar) << c.what;
        EXPECT_EQ(ps->definition().maxParticles, c.wantMax) << c.what;
        EXPECT_EQ(picturetest::logLinesWith("broken asset: " + name + " (" + c.logged + ": clamped)"), 1) << c.what;
        // Running the clamped system checks that its updates finish in good time and stay within
        // the maximum.
        seconds(1);
        EXPECT_LE(ps->getParticleCount(), size_t(c.wantMax)) << c.what;
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, AHugeRateFillsTheRoomInOneUpdateAndNoMore) {
    struct Case {
        float life;
        size_t alive;  // after one frame and after many
    } cases[] = {{10, 50}, {0, 0}};  // born with no life: emitted, never shown
    int n = 0;
    for (const Case& c : cases) {
        ParticleSystem* ps = addSystem("huge" + std::to_string(n++) + ".plist", plist(steady(10, c.life, 50)));
        // The setter bypasses the clamping done for files, so the update itself has to cope: about
        // 2e9 / 60, or 33 million, births fall due in a single frame.
        ps->setEmissionRate(2e9f);  // past the file's bounds: set in code
        // One frame already gives the final count. With life 10 the 50 places fill and stay full;
        // with life 0 nothing stays alive, so the places never fill and can't be what ends the
        // emission.
        frame();
        EXPECT_EQ(ps->getParticleCount(), c.alive) << c.life;
        seconds(2);
        EXPECT_EQ(ps->getParticleCount(), c.alive) << c.life;
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, StopsAfterItsDuration) {
    auto keys = steady(20, 10);
    keys.push_back({"duration", real(0.5f)});
    ParticleSystem* ps = addSystem("short.plist", plist(keys));
    seconds(2);
    EXPECT_FALSE(ps->isActive());
    // Emission ran for 0.5 seconds at 20 a second, giving 10. Their life of 10 seconds keeps them
    // alive after the system has stopped.
    EXPECT_NEAR(double(ps->getParticleCount()), 10, 1.0);

    ps->setDuration(-1);  // forever
    // The reset also removes the 10 old particles. Otherwise the count below would be about 70,
    // not 20 x 3 = 60.
    ps->resetSystem();
    seconds(3);
    EXPECT_TRUE(ps->isActive());
    EXPECT_NEAR(double(ps->getParticleCount()), 60, 1.0);
}

TEST_F(ParticleTest, StopLetsParticlesFlyOnAndResetStartsAgain) {
    ParticleSystem* ps = addSystem("loop.plist", plist(steady(20, 1)));
    seconds(2);
    size_t flying = ps->getParticleCount();
    // With a life of 1 second, births and deaths balance at 20 x 1 = 20 however long the system
    // runs.
    EXPECT_NEAR(double(flying), 20, 1.0);

    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    frame();
    EXPECT_GT(ps->getParticleCount(), 0u);  // the ones in the air live out their life
    EXPECT_LE(ps->getParticleCount(), flying);
    // Together with the frame above this is longer than the life of 1 second, so even the last
    // particle born before the stop is gone.
    seconds(1.1f);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), scene);  // not set to remove itself

    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    seconds(0.5f);
    EXPECT_NEAR(double(ps->getParticleCount()), 10, 1.0);
    ps->resetSystem();
    // Checked without a frame in between: the reset empties the system at once and leaves new
    // births to later updates.
    EXPECT_EQ(ps->getParticleCount(), 0u);  // reset clears the air
}

TEST_F(ParticleTest, AFinishedSystemRemovesItselfWhenAsked) {
    // Finishing means that emission is over and the last particle has died. Whether the duration
    // or a call ends the emission makes no difference; without auto-remove the node stays.
    struct Case {
        const char* what;
        bool autoRemove;
        bool stopByHand;
        bool gone;
    } cases[] = {
        {"duration over, auto-remove", true, false, true},
        {"stopped by hand, auto-remove", true, true, true},
        {"duration over, kept", false, false, false},
    };
    for (const Case& c : cases) {
        auto keys = steady(20, 0.3f);
        keys.push_back({"duration", real(c.stopByHand ? -1 : 0.4f)});
        // The cases share one file name but not one duration, so a definition remembered from the
        // case before would give the wrong result.
        writeFile("burst.plist", plist(keys));
        bool dead = false;
        // Built by hand because the watched type must carry its flag from the start; initWithFile
        // and autorelease do the rest.
        auto* ps = new scenetest::Watched<ParticleSystem>();
        ps->dead = &dead;
        ps->initWithFile("burst.plist");
        ps->autorelease();
        ps->setAutoRemoveOnFinish(c.autoRemove);
        scene->addChild(ps);
        // Emission ends at 0.4 seconds and the last particles live 0.3 more, so at 0.5 some are
        // still in the air and the node must remain.
        seconds(0.5f);
        EXPECT_FALSE(dead) << c.what << ": still busy";
        if (c.stopByHand) ps->stopSystem();
        // In every case 1.5 seconds have now passed. Particles born just before the stop at 0.5
        // died at about 0.8.
        seconds(1);
        EXPECT_EQ(dead, c.gone) << c.what;
        EXPECT_EQ(scene->getChildrenCount(), c.gone ? 0u : 1u) << c.what;
        scene->removeAllChildren();
        // dead is local to this pass of the loop, so a node that was kept has to be destroyed
        // here, before its pointer to the flag goes stale.
        frame();
    }
}

// --- drawing -----------------------------------------------------------------

TEST_F(ParticleTest, ParticlesFlyFromTheNodeAndDrawInTheirColour) {
    useSurface(200, 200);
    // A maximum of 1 leaves a single particle to follow, and the high rate makes sure it is born
    // in the first frame.
    auto keys = steady(1000, 10, 1);
    keys.insert(keys.end(), {{"speed", real(60)}, {"angle", real(90)}, {"startSize", real(10)},
                             {"endSize", real(-1)}, {"startColor", str("1 0 0 1")}, {"endColor", str("1 0 0 1")}});
    ParticleSystem* ps = addSystem("up.plist", plist(keys));
    ps->setPosition(100, 50);
    seconds(1);  // 60 frames of 1 point each: it is at (100, 110)
    Image img = screen();
    // Image rows run downwards while scene y runs upwards, so y 110 is read from row 90.
    auto at = [&](int x, int y) { return img.pixel(x, 200 - y); };
    EXPECT_EQ(hex(at(100, 110)), hex(rgba(255, 0, 0)));
    EXPECT_EQ(hex(at(100, 50)), hex(rgba(0, 0, 0)));    // no longer where it was born
    // The particle reaches 5 points from its centre, so its top edge is at y 115 and its right
    // edge at x 105. Both this point and the next lie clear of it.
    EXPECT_EQ(hex(at(100, 122)), hex(rgba(0, 0, 0)));   // 10 points wide, no more
    EXPECT_EQ(hex(at(112, 110)), hex(rgba(0, 0, 0)));
}

TEST_F(ParticleTest, ColourOpacityBlendAndSpinReachTheVertices) {
    scenetest::RecordingRenderer rec;
    dir()->setRenderer(&rec);
    // One particle gives one quad of 4 vertices and 6 indices. Start and end values are equal for
    // size, rotation and colour, so its age has no effect on what is drawn.
    auto keys = steady(1000, 10, 1);
    keys.insert(keys.end(), {{"startSize", real(10)}, {"endSize", real(10)}, {"rotationStart", real(45)},
                             {"rotationEnd", real(45)}, {"startColor", str("1 0.5 0 0.5")},
                             {"endColor", str("1 0.5 0 0.5")}, {"additive", "<true/>"}});
    ParticleSystem* ps = addSystem("spin.plist", plist(keys));
    ps->setPosition(50, 50);
    struct Case {
        bool modify;
        uint8_t r, g, a;
    } cases[] = {{false, 255, 128, 128}, {true, 128, 64, 128}};
    for (const Case& c : cases) {
        ps->setOpacityModifyRGB(c.modify);
        frame();
        // The second case expects a single batch as well, so the recorder must hold one frame's
        // drawing and not a growing list.
        ASSERT_EQ(rec.batches.size(), 1u);
        const auto& b = rec.batches[0];
        EXPECT_EQ(b.blend, BlendMode::Additive);
        ASSERT_EQ(b.vertices.size(), 4u);
        ASSERT_EQ(b.indexCount, 6);
        for (const Vertex& v : b.vertices) {
            EXPECT_NEAR(v.r, c.r, 1) << "modify " << c.modify;
            EXPECT_NEAR(v.g, c.g, 1) << "modify " << c.modify;
            EXPECT_EQ(v.b, 0);
            EXPECT_NEAR(v.a, c.a, 1);
        }
        // Turned 45 degrees, the square's corners lie on the axes, 5 * sqrt 2 from its centre.
        const Vertex& bl = b.vertices[0];
        // The corner's distance from the centre is unchanged by the turn, half the diagonal of a
        // 10 point square, or about 7.07. The next check is the one that proves the turn.
        EXPECT_NEAR(std::hypot(bl.x - 50, bl.y - 50), 5 * std::sqrt(2.0f), 0.01);
        EXPECT_TRUE(std::fabs(bl.x - 50) < 0.01 || std::fabs(bl.y - 50) < 0.01) << bl.x << "," << bl.y;
    }
    // The recorder is a local of this test, so the director must let go of its pointer before the
    // function returns.
    dir()->setRenderer(nullptr);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameShower) {
    scenetest::RecordingRenderer rec;
    dir()->setRenderer(&rec);
    // Position, angle, speed, size and life all vary, so the vertices depend on many random draws
    // and a change in their order would show.
    auto keys = steady(30, 2);
    keys.insert(keys.end(), {{"speed", real(80)}, {"speedVar", real(40)}, {"angleVar", real(180)},
                             {"lifeVar", real(1)}, {"startSizeVar", real(5)}, {"positionVarX", real(20)}});
    writeFile("shower.plist", plist(keys));
    auto run = [&](uint32_t seed) {
        // The system from the run before has to go first, or it would take random numbers of its
        // own and add its vertices to the result.
        scene->removeAllChildren();
        // Seeding comes before the system is created, so any draw made from that point on belongs
        // to the repeated sequence.
        seedRandom(seed);
        scene->addChild(ParticleSystem::create("shower.plist"));
        seconds(1);
        std::vector<float> xy;
        for (const auto& b : rec.batches)
            for (const Vertex& v : b.vertices) xy.insert(xy.end(), {v.x, v.y});
        return xy;
    };
    std::vector<float> first = run(7);
    // Guards against comparing empty lists. About 30 particles with 4 corners of 2 coordinates
    // each should give around 240 numbers.
    EXPECT_GT(first.size(), 40u);
    // Compared exactly, with no tolerance, since the same seed has to repeat the same arithmetic
    // step by step.
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
    dir()->setRenderer(nullptr);
}

TEST_F(ParticleTest, FadedOutParticlesSubmitNothing) {
    scenetest::RecordingRenderer rec;
    dir()->setRenderer(&rec);
    // Particles vanish through their own alpha or through the node's opacity. Either one at 0 must
    // spare the renderer an empty batch, while half alpha still draws.
    struct Case {
        const char* colour;
        uint8_t nodeOpacity;
        size_t batches;
    } cases[] = {{"1 1 1 0", 255, 0}, {"1 1 1 1", 0, 0}, {"1 1 1 0.5", 255, 1}};
    int n = 0;
    for (const Case& c : cases) {
        // A system left over from the previous case would submit batches of its own and spoil the
        // count.
        scene->removeAllChildren();
        auto keys = steady(1000, 10, 3);
        keys.insert(keys.end(), {{"startSize", real(10)}, {"startColor", str(c.colour)}, {"endColor", str(c.colour)}});
        ParticleSystem* ps = addSystem("fade" + std::to_string(++n) + ".plist", plist(keys));
        ps->setOpacity(c.nodeOpacity);
        frame(5);
        // Particles are updated whether or not they can be seen, so the count reaches the maximum
        // of 3 even when nothing is drawn.
        EXPECT_EQ(ps->getParticleCount(), 3u) << c.colour;  // they live on, unseen
        EXPECT_EQ(rec.batches.size(), c.batches) << c.colour;
    }
    dir()->setRenderer(nullptr);
}
