// The audio engine: the sound events, ids, missing files, volumes, what the
// backend is asked, and the SDL_mixer backend on a dummy or absent device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/sdl/MixerAudioBackend.h"
#include "engine/engine.h"

namespace {

namespace fs = std::filesystem;
using eng::AudioEngine;
using nlohmann::json;

// A short mono 16-bit WAV of silence.
std::string tinyWav(int samples = 800) {
    // Writes the value lowest byte first, as WAV needs whatever the host's byte order: 8000 is
    // 0x1F40 and becomes the bytes 40 1F 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Two zero bytes per 16-bit sample, so the default 800 samples give 1600 bytes, a tenth of a
    // second at 8000 samples a second.
    std::string data(size_t(samples) * 2, '\0');
    // The RIFF size counts everything after itself: 36 bytes of header plus the data, 1636 by
    // default. The byte rate of 16000 is 8000 samples of 2 bytes, so a change of rate, channels or
    // sample width has to be carried through the fields that depend on it.
    return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
           u32(16000) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

// What a backend was asked, one line per call.
struct SpyBackend : eng::AudioBackend {
    // Both lists belong to the test and are only borrowed here, so they must outlive the spy,
    // which the engine holds once setBackend has taken it.
    std::vector<std::string>* calls;
    std::vector<unsigned>* finished;
    SpyBackend(std::vector<std::string>* c, std::vector<unsigned>* f) : calls(c), finished(f) {}
    void playEffect(unsigned id, const std::string& path, bool loop) override {
        // Only the file name is kept, because the temporary folder differs on each run. An empty
        // path leaves nothing between the two spaces, as in "play 2  loop".
        calls->push_back("play " + std::to_string(id) + " " + fs::path(path).filename().string() + (loop ? " loop" : ""));
    }
    void stopEffect(unsigned id) override { calls->push_back("stop " + std::to_string(id)); }
    void stopAllEffects() override { calls->push_back("stopAll"); }
    void playMusic(const std::string& path, bool loop) override {
        calls->push_back("music " + fs::path(path).filename().string() + (loop ? " loop" : ""));
    }
    void stopMusic() override { calls->push_back("stopMusic"); }
    // The volume is cut to a whole percentage, so 0.5 reads as 50. Values that float holds exactly
    // keep the expected text predictable.
    void setMusicVolume(float v) override { calls->push_back("musicVolume " + std::to_string(int(v * 100))); }
    void setEffectsVolume(float v) override { calls->push_back("effectsVolume " + std::to_string(int(v * 100))); }
    void preloadEffect(const std::string& path) override {
        calls->push_back("preload " + fs::path(path).filename().string());
    }
    void pauseEffect(unsigned id) override { calls->push_back("pause " + std::to_string(id)); }
    void resumeEffect(unsigned id) override { calls->push_back("resume " + std::to_string(id)); }
    void pauseAll() override { calls->push_back("pauseAll"); }
    void resumeAll() override { calls->push_back("resumeAll"); }
    std::vector<unsigned> finishedEffects() override {
        std::vector<unsigned> done;
        // Swapping empties the test's list, so an id pushed there is reported as finished only
        // once.
        done.swap(*finished);
        return done;
    }
};

class AudioTest : public ::testing::Test {
protected:
    fs::path dir;
    // The recording backend goes in before each test, so no test needs a sound device unless it
    // installs another backend itself.
    void SetUp() override {
        eng::resetEngineForTests();
        AudioEngine::instance().setBackend(eng::makeRecordingAudioBackend());
        // This has to be a writable array, since mkdtemp replaces the X's in place with the name
        // of the folder it made.
        char pattern[] = "/tmp/audio-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The space and the apostrophe are deliberate test data: such names must pass through
        // lookup and the record unchanged.
        for (const char* name : {"pop.wav", "Screen 1.wav", "kitty's purr.wav"}) {
            std::ofstream out(dir / name, std::ios::binary);
            out << tinyWav();
        }
        eng::FileUtils::instance().setSearchPaths({dir.string()});
        // Cleared last, so that nothing recorded during the set-up is counted by a test.
        eng::events::clear();
    }
    void TearDown() override {
        AudioEngine::instance().setBackend(eng::makeRecordingAudioBackend());
        eng::resetEngineForTests();
        eng::FileUtils::instance().setSearchPaths({"./"});
        // With an error code remove_all reports a failed deletion through it instead of throwing
        // out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Picks the sound events in the order they were recorded and drops the time and kind, so that
    // tests can compare whole events without knowing the clock. It edits copies, which leaves the
    // record itself complete for later checks.
    static std::vector<json> soundEvents() {
        std::vector<json> out;
        for (const json& e : eng::events::all())
            if (e["kind"] == "sound") {
                json copy = e;
                copy.erase("t");
                copy.erase("kind");
                out.push_back(copy);
            }
        return out;
    }
};

TEST_F(AudioTest, EveryCallIsRecordedWithItsFields) {
    AudioEngine& a = AudioEngine::instance();
    unsigned first = a.playEffect("pop.wav", false);
    unsigned second = a.playEffect("kitty's purr.wav", true);
    unsigned missing = a.playEffect("nothing here.mp3");
    a.stopEffect(second);
    a.stopAllEffects();
    a.playBackgroundMusic("Screen 1.wav", true);
    a.setBackgroundMusicVolume(0.2f);
    a.setEffectsVolume(0.15f);
    a.stopBackgroundMusic();

    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(missing, 3u);  // a missing file still gets its own id
    const std::vector<json> want = {
        {{"op", "playEffect"}, {"file", "pop.wav"}, {"loop", false}, {"id", 1}},
        {{"op", "playEffect"}, {"file", "kitty's purr.wav"}, {"loop", true}, {"id", 2}},
        {{"op", "playEffect"}, {"file", "nothing here.mp3"}, {"loop", false}, {"id", 3}},
        {{"op", "stopEffect"}, {"id", 2}},
        {{"op", "stopAllEffects"}},
        {{"op", "playMusic"}, {"file", "Screen 1.wav"}, {"loop", true}},
        {{"op", "musicVolume"}, {"value", 0.2}},
        {{"op", "effectsVolume"}, {"value", 0.15}},
        {{"op", "stopMusic"}},
    };
    // JSON numbers are compared exactly here. 0.2f widened to double is about 0.200000003, so the
    // match with 0.2 holds only because the engine records a rounded value.
    EXPECT_EQ(soundEvents(), want);
    int missingLogs = 0;
    for (const json& e : eng::events::all())
        if (e["kind"] == "log" && e["text"] == "missing asset: nothing here.mp3") ++missingLogs;
    EXPECT_EQ(missingLogs, 1);
    for (const json& e : eng::events::all()) EXPECT_TRUE(e.contains("t"));
}

TEST_F(AudioTest, PlayingStateFollowsTheCallsAndAMissingFilePlaysNothing) {
    AudioEngine& a = AudioEngine::instance();
    unsigned pop = a.playEffect("pop.wav", false);
    unsigned purr = a.playEffect("kitty's purr.wav", true);
    a.playEffect("nothing here.mp3", true);
    // Three effects were asked for, but the missing one is left out even though it was to loop.
    // The list keeps the order in which effects were started.
    ASSERT_EQ(a.playingEffects().size(), 2u);
    EXPECT_EQ(a.playingEffects()[1].file, "kitty's purr.wav");
    EXPECT_TRUE(a.playingEffects()[1].loop);
    a.stopEffect(pop);
    ASSERT_EQ(a.playingEffects().size(), 1u);
    EXPECT_EQ(a.playingEffects()[0].id, purr);
    a.stopAllEffects();
    EXPECT_TRUE(a.playingEffects().empty());

    a.playBackgroundMusic("Screen 1.wav");
    EXPECT_EQ(a.music(), "Screen 1.wav");
    a.playBackgroundMusic("no music.mp3");  // replaces the old track with silence
    EXPECT_EQ(a.music(), "");
    a.playBackgroundMusic("Screen 1.wav");
    a.stopBackgroundMusic();
    EXPECT_EQ(a.music(), "");
}

TEST_F(AudioTest, VolumesAreKeptWithinZeroToOne) {
    struct Case { float asked, kept; };
    // NaN needs its own row because every ordered comparison with it is false, so a plain range
    // check can let it through. It has to end as silence.
    const Case cases[] = {{0.2f, 0.2f}, {0, 0}, {1, 1}, {1.5f, 1}, {-0.5f, 0}, {std::nanf(""), 0}};
    AudioEngine& a = AudioEngine::instance();
    for (const Case& c : cases) {
        a.setBackgroundMusicVolume(c.asked);
        a.setEffectsVolume(c.asked);
        EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), c.kept) << c.asked;
        EXPECT_FLOAT_EQ(a.getEffectsVolume(), c.kept) << c.asked;
        // The last event is the effects volume just set, and it holds the kept value, not the
        // asked one: 1.5 is recorded as 1. Rounding to six decimals turns 0.2f into 200000 / 1e6,
        // which is 0.2.
        EXPECT_DOUBLE_EQ(soundEvents().back()["value"].get<double>(), double(std::round(c.kept * 1e6) / 1e6));
    }
    // The last case left both volumes at 0, so finding 1 afterwards proves that the reset restored
    // them.
    a.reset();
    EXPECT_EQ(a.getBackgroundMusicVolume(), 1);
    EXPECT_EQ(a.getEffectsVolume(), 1);
    EXPECT_EQ(a.playEffect("pop.wav"), 1u);  // ids start again
}

TEST_F(AudioTest, TheBackendIsAskedWithFullPathsAndFinishedEffectsAreForgotten) {
    std::vector<std::string> calls;
    std::vector<unsigned> finished;
    AudioEngine& a = AudioEngine::instance();
    a.setBackend(std::make_unique<SpyBackend>(&calls, &finished));
    // Drops anything the spy was asked while it was being installed, leaving only the calls made
    // by the test.
    calls.clear();
    unsigned pop = a.playEffect("pop.wav");
    a.playEffect("gone.mp3", true);
    a.playBackgroundMusic("Screen 1.wav", false);
    a.setEffectsVolume(0.5f);
    // The missing gone.mp3 still reaches the backend, with its id and an empty path, hence the two
    // spaces before "loop".
    EXPECT_EQ(calls, (std::vector<std::string>{"play 1 pop.wav", "play 2  loop", "music Screen 1.wav", "effectsVolume 50"}));

    finished.push_back(pop);  // the backend says pop.wav has ended
    a.playEffect("kitty's purr.wav");
    ASSERT_EQ(a.playingEffects().size(), 1u);  // pop.wav ended, gone.mp3 never played
    EXPECT_EQ(a.playingEffects()[0].file, "kitty's purr.wav");
    a.setBackend(nullptr);  // the spy's lists die with this test
}

// Preloading, pausing one effect and the application's pause reach the
// backend and the record; a missing file is not preloaded.
TEST_F(AudioTest, PreloadPauseAndTheApplicationsPauseReachTheBackend) {
    std::vector<std::string> calls;
    std::vector<unsigned> finished;
    AudioEngine& a = AudioEngine::instance();
    a.setBackend(std::make_unique<SpyBackend>(&calls, &finished));
    calls.clear();
    eng::events::clear();
    a.preloadEffect("pop.wav");
    a.preloadEffect("gone.mp3");
    // Preloading hands out no id, so this first effect still gets 1.
    const unsigned purr = a.playEffect("kitty's purr.wav", true);
    a.pauseEffect(purr);
    ASSERT_EQ(a.playingEffects().size(), 1u);  // paused is not stopped
    a.resumeEffect(purr);
    a.pauseAll();
    a.resumeAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"preload pop.wav", "play 1 kitty's purr.wav loop", "pause 1",
                                               "resume 1", "pauseAll", "resumeAll"}));
    // The record has one entry more than the spy's list: the preload of gone.mp3 is recorded
    // although the backend is never asked for it.
    const std::vector<json> want = {
        {{"op", "preloadEffect"}, {"file", "pop.wav"}},
        {{"op", "preloadEffect"}, {"file", "gone.mp3"}},
        {{"op", "playEffect"}, {"file", "kitty's purr.wav"}, {"loop", true}, {"id", 1}},
        {{"op", "pauseEffect"}, {"id", 1}},
        {{"op", "resumeEffect"}, {"id", 1}},
        {{"op", "pauseAll"}},
        {{"op", "resumeAll"}},
    };
    EXPECT_EQ(soundEvents(), want);
    a.setBackend(nullptr);
}

// Same calls, real mixer, on the dummy audio driver and on one that cannot
// open: nothing crashes and the engine's record is the same.
TEST_F(AudioTest, MixerBackendPlaysOnADummyDeviceAndStaysSilentWithoutOne) {
    for (const char* driver : {"dummy", "no-such-driver"}) {
        // Must be set before the mixer backend is made, because SDL reads this variable when it
        // chooses its audio driver.
        setenv("SDL_AUDIODRIVER", driver, 1);
        // Emptied for each driver, so that the counts below cover one round only.
        eng::events::clear();
        AudioEngine& a = AudioEngine::instance();
        a.setBackend(eng::makeMixerAudioBackend());
        unsigned loop = a.playEffect("kitty's purr.wav", true);
        a.playEffect("pop.wav");
        a.playEffect("pop.wav");  // the decoded chunk is reused
        a.playEffect("nothing here.mp3");
        bool loopPlays = false;
        // Looks for the looping id instead of checking the size of the list, since the short
        // pop.wav effects may or may not have ended by now.
        for (auto& p : a.playingEffects()) loopPlays = loopPlays || p.id == loop;
        EXPECT_TRUE(loopPlays) << driver;  // a looping effect never ends by itself
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is played. It exists and is found, but cannot be decoded, unlike the missing file
        // above.
        std::ofstream(dir / "broken.wav") << "not a sound";
        a.playEffect("broken.wav");
        a.playBackgroundMusic("broken.wav", true);
        a.playBackgroundMusic("Screen 1.wav", true);
        a.setBackgroundMusicVolume(0.3f);
        a.setEffectsVolume(0.7f);
        a.stopEffect(loop);
        a.stopAllEffects();
        a.stopBackgroundMusic();
        std::vector<json> events = soundEvents();
        // Five effects, two music starts, two volumes and three stops make 12. Missing and broken
        // files count too, as the record holds what was asked, not what was heard.
        ASSERT_EQ(events.size(), 12u) << driver;
        EXPECT_EQ(events[0]["file"], "kitty's purr.wav") << driver;
        int silentLogs = 0;
        for (const json& e : eng::events::all())
            if (e["kind"] == "log" && e["text"].get<std::string>().find("playing nothing") != std::string::npos)
                ++silentLogs;
        // Without a device the silence is logged once for the whole round, not once per sound. On
        // the dummy driver even broken.wav must not cause this message.
        EXPECT_EQ(silentLogs, std::string(driver) == "dummy" ? 0 : 1) << driver;
        a.setBackend(eng::makeRecordingAudioBackend());
    }
    // The environment is shared by the whole process, so the variable is removed for the tests
    // that run later.
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
