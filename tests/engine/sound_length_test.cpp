// How long a sound plays, read from its bytes, and the recording backend that
// ends one-shot effects after that length in simulated time; the event
// record's limit.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/SoundLength.h"
#include "engine/engine.h"
#include "HeadlessHost.h"

namespace {

namespace fs = std::filesystem;
using eng::AudioEngine;

std::string u32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string u16(uint16_t v) { return {char(v), char(v >> 8)}; }

// A WAV of `dataBytes` bytes of silence at `byteRate` bytes a second; the data
// chunk may claim more than it holds.
std::string wav(uint32_t byteRate, uint32_t dataBytes, uint32_t claimed = 0) {
    return "RIFF" + u32(36 + dataBytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(byteRate / 2) +
           u32(byteRate) + u16(2) + u16(16) + "data" + u32(claimed ? claimed : dataBytes) +
           std::string(dataBytes, '\0');
}

// `n` MPEG frames with the given 4-byte header, each `bytes` long.
std::string frames(const std::string& header, size_t bytes, int n) {
    std::string one = header + std::string(bytes - header.size(), '\0');
    std::string all;
    for (int i = 0; i < n; ++i) all += one;
    return all;
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes and 1152 samples a frame.
const std::string kMpeg1("\xFF\xFB\x90\x00", 4);
// MPEG-2 layer III, 64 kbit/s, 22.05 kHz: 208 bytes and 576 samples a frame.
const std::string kMpeg2("\xFF\xF3\x80\x00", 4);
// An ID3v2 tag of 20 bytes of body (size in 7-bit bytes).
const std::string kId3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + std::string(20, 'x');

// An encoder's first frame: an "Info" tag and LAME's tag saying it added 576
// samples of silence in front and 1000 at the end.
std::string infoFrame(bool lame) {
    std::string f = kMpeg1 + std::string(32, '\0') + "Info" + u32(0x01000000) + u32(0x0A000000);
    if (lame) f += "LAME3.100" + std::string(12, '\0') + "\x24\x03\xE8";  // delay 0x240, padding 0x3E8
    return f + std::string(417 - f.size(), '\0');
}

TEST(SoundLength, ReadsMp3FramesAndWavChunks) {
    struct Case {
        const char* what;
        std::string bytes;
        double seconds;  // negative: unknown
    };
    const Case cases[] = {
        {"mpeg-1 frames", frames(kMpeg1, 417, 100), 100 * 1152 / 44100.0},
        {"mpeg-2 frames", frames(kMpeg2, 208, 50), 50 * 576 / 22050.0},
        {"an ID3 tag in front", kId3 + frames(kMpeg1, 417, 10), 10 * 1152 / 44100.0},
        {"junk between frames", frames(kMpeg1, 417, 5) + "junk!" + frames(kMpeg1, 417, 5), 10 * 1152 / 44100.0},
        {"a frame cut short still counts", frames(kMpeg1, 417, 3) + kMpeg1 + "ab", 4 * 1152 / 44100.0},
        {"an Info frame is silent", infoFrame(false) + frames(kMpeg1, 417, 10), 10 * 1152 / 44100.0},
        {"LAME's delay and padding are left out", infoFrame(true) + frames(kMpeg1, 417, 10),
         (10 * 1152 - 576 - 1000) / 44100.0},
        {"wav", wav(16000, 8000), 0.5},
        {"wav whose data is cut short", wav(16000, 4000, 8000), 0.25},
        {"wav with no byte rate", wav(0, 100), -1},
        {"empty", "", -1},
        {"text", "not a sound at all", -1},
        {"a bad header (reserved version)", frames(std::string("\xFF\xEB\x90\x00", 4), 417, 4), -1},
    };
    for (const Case& c : cases) {
        const double got = eng::soundSeconds(c.bytes);
        if (c.seconds < 0)
            EXPECT_LT(got, 0) << c.what;
        else
            EXPECT_NEAR(got, c.seconds, 1e-9) << c.what;
    }
}

// What the asset checker reads: frames that follow one another, and the bytes
// that were no frame. Other bytes hold a header now and then, almost never two
// in a row, and most of them are no frame.
TEST(SoundLength, CountsFramesThatFollowOneAnotherAndTheBytesThatAreNone) {
    std::string random(6000, '\0');
    uint32_t state = 12345;
    for (char& c : random) c = char((state = state * 1103515245u + 12345u) >> 16);
    struct Case {
        const char* what;
        std::string bytes;
        long frames, linked;
        size_t skipped;
    };
    const Case cases[] = {
        {"frames", frames(kMpeg1, 417, 10), 10, 10, 0},
        {"an ID3 tag in front", kId3 + frames(kMpeg1, 417, 10), 10, 10, 0},
        {"an ID3v1 tag behind", frames(kMpeg1, 417, 3) + "TAG" + std::string(125, ' '), 3, 3, 128},
        {"junk between frames", frames(kMpeg1, 417, 5) + "junk!" + frames(kMpeg1, 417, 5), 10, 9, 5},
        {"a frame cut short", frames(kMpeg1, 417, 3) + kMpeg1 + "ab", 4, 3, 0},
        {"one header in text", "text" + kMpeg1 + std::string(100, 'x'), 1, 0, 4},
        {"text", "not a sound at all", 0, 0, 18},
    };
    for (const Case& c : cases) {
        const eng::Mp3Frames got = eng::readMp3Frames(c.bytes);
        EXPECT_EQ(got.frames, c.frames) << c.what;
        EXPECT_EQ(got.linked, c.linked) << c.what;
        EXPECT_EQ(got.skipped, c.skipped) << c.what;
        EXPECT_NEAR(got.seconds, std::max(0.0, eng::soundSeconds(c.bytes)), 1e-9) << c.what;
    }
    const eng::Mp3Frames noise = eng::readMp3Frames(random);
    EXPECT_LE(noise.linked, 1);
    EXPECT_GT(noise.skipped, random.size() / 2);
}

// The generated voices and effects, measured against what SDL_mixer decodes.
TEST(SoundLength, AgreesWithTheDecoderOnTheGeneratedSounds) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    int checked = 0;
    for (const char* name : {"Other button.mp3", "Screen 1.mp3", "bath2_tap button.mp3"}) {
        const fs::path path = fs::path(host::defaultAssetDir()) / name;
        if (!fs::exists(path)) continue;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) continue;  // this SDL_mixer cannot decode MP3
        const double decoded = double(chunk->alen) / (44100 * 2 * 2);
        Mix_FreeChunk(chunk);
        // Within a frame or so of what the decoder makes of it.
        EXPECT_NEAR(eng::soundSeconds(bytes), decoded, 0.03) << name;
        ++checked;
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (checked == 0) GTEST_SKIP() << "no generated MP3 that SDL_mixer decodes";
}

class RecordingBackendTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        eng::resetEngineForTests();
        AudioEngine::instance().setBackend(eng::makeRecordingAudioBackend());
        char pattern[] = "/tmp/sound-length-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir / "half.wav", std::ios::binary) << wav(16000, 8000);            // 0.5 s
        std::ofstream(dir / "beep.mp3", std::ios::binary) << frames(kMpeg1, 417, 383);    // 10.005 s
        std::ofstream(dir / "odd.mp3", std::ios::binary) << "no frames in here";          // unknown
        eng::FileUtils::instance().setSearchPaths({dir.string() + "/"});
        eng::events::setTime(0);
    }
    void TearDown() override {
        AudioEngine::instance().setBackend(eng::makeRecordingAudioBackend());
        eng::resetEngineForTests();
        eng::FileUtils::instance().setSearchPaths({"./"});
        fs::remove_all(dir);
    }
    static std::vector<std::string> playing() {
        std::vector<std::string> files;
        for (const auto& p : AudioEngine::instance().playingEffects()) files.push_back(p.file);
        return files;
    }
};

TEST_F(RecordingBackendTest, OneShotEffectsEndAfterTheirLengthLoopsPlayOn) {
    AudioEngine& a = AudioEngine::instance();
    a.playEffect("half.wav");
    a.playEffect("beep.mp3");
    a.playEffect("odd.mp3");
    a.playEffect("half.wav", true);
    using V = std::vector<std::string>;
    struct Step {
        double t;
        V playing;
    };
    const Step steps[] = {
        {0.0, {"half.wav", "beep.mp3", "odd.mp3", "half.wav"}},
        {0.49, {"half.wav", "beep.mp3", "odd.mp3", "half.wav"}},
        {0.5, {"beep.mp3", "odd.mp3", "half.wav"}},
        {eng::kUnknownSoundSeconds, {"beep.mp3", "half.wav"}},  // no frames: the default length
        {10.01, {"half.wav"}},
        {3600, {"half.wav"}},  // the loop plays until stopped
    };
    for (const Step& s : steps) {
        eng::events::setTime(s.t);
        EXPECT_EQ(playing(), s.playing) << "at " << s.t << " s";
    }
    a.stopAllEffects();
    EXPECT_TRUE(playing().empty());
}

// A paused effect's time stands still: it ends its length after it started,
// plus the time it spent paused.
TEST_F(RecordingBackendTest, APausedEffectEndsLaterByThePause) {
    AudioEngine& a = AudioEngine::instance();
    const unsigned paused = a.playEffect("half.wav");
    a.playEffect("half.wav");
    eng::events::setTime(0.2);
    a.pauseEffect(paused);
    using V = std::vector<std::string>;
    struct Step {
        double t;
        V playing;
    };
    const Step steps[] = {
        {0.5, {"half.wav"}},   // the other one ended; the paused one stays
        {30, {"half.wav"}},    // still paused
    };
    for (const Step& s : steps) {
        eng::events::setTime(s.t);
        EXPECT_EQ(playing(), s.playing) << "at " << s.t << " s";
    }
    a.resumeEffect(paused);  // 0.3 s were left
    eng::events::setTime(30.29);
    EXPECT_EQ(playing(), V{"half.wav"});
    eng::events::setTime(30.3);
    EXPECT_TRUE(playing().empty());
}

// Over a long stretch of one-shot sounds the list holds only the audible ones.
TEST_F(RecordingBackendTest, ManyOneShotsLeaveABoundedList) {
    AudioEngine& a = AudioEngine::instance();
    size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        eng::events::setTime(i * 0.1);
        a.playEffect("half.wav");
        most = std::max(most, a.playingEffects().size());
    }
    EXPECT_LE(most, 6u);  // 0.5 s of sound started every 0.1 s
    eng::events::setTime(1000);
    EXPECT_TRUE(playing().empty());
}

TEST(EventRecord, KeepsTheMostRecentEventsAndCountsTheDropped) {
    eng::events::clear();
    const long saved = eng::events::limit();
    eng::events::setLimit(100);
    for (int i = 0; i < 1000; ++i) eng::events::record("log", {{"text", std::to_string(i)}});
    const auto& all = eng::events::all();
    ASSERT_LE(all.size(), 100u);
    EXPECT_GE(all.size(), 90u);
    EXPECT_EQ(all.back()["text"], "999");
    EXPECT_EQ(eng::events::dropped() + long(all.size()), 1000);
    // The events kept are the latest, in order, with none missing between them.
    EXPECT_EQ(all.front()["text"], std::to_string(eng::events::dropped()));
    eng::events::clear();
    EXPECT_EQ(eng::events::dropped(), 0);
    eng::events::setLimit(saved);
}

// The dump tells how many events were dropped.
TEST(EventRecord, TheDumpSaysHowManyWereDropped) {
    host::HeadlessHost h;
    host::BootOptions boot;
    boot.draw = false;
    h.boot(boot);
    const long saved = eng::events::limit();
    eng::events::setLimit(20);
    for (int i = 0; i < 50; ++i) eng::log("filler %d", i);
    const auto d = h.dump();
    eng::events::setLimit(saved);
    EXPECT_LE(d["events"].size(), 20u);
    EXPECT_GT(d["eventsDropped"].get<long>(), 30);  // at least the filler beyond the limit
    EXPECT_EQ(d["events"].back()["text"], "filler 49");
}

}  // namespace
