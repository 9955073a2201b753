// The Java classes of the Android host that the native side calls, in JNI
// form. platform/android/README.md lists them with their methods.
#pragma once

namespace javanames {

// Our engine's Java side.
constexpr const char* kEngineActivity = "org/whiskerbloom/engine/EngineActivity";
constexpr const char* kEngineRenderer = "org/whiskerbloom/engine/EngineRenderer";
// The host's player: static methods, called on the render thread. Paths are
// full paths of files in the asset folder; effect ids are the engine's
// (1, 2, 3 ... never 0; the host maps them to its own streams).
constexpr const char* kEngineAudio = "org/whiskerbloom/engine/EngineAudio";

// The game's Java side.
constexpr const char* kBridge = "org/whiskerbloom/game/AndroidJNI";
constexpr const char* kAdActivity = "org/whiskerbloom/game/ZorbeltActivityWithoutMoreRate";
constexpr const char* kGameApplication = "org/whiskerbloom/game/Whiskerbloom";
constexpr const char* kGameApplicationInstance = "()Lorg/whiskerbloom/game/Whiskerbloom;";

struct JavaMethod {
    const char* name;
    const char* signature;
};

// EngineAudio's methods, all static void.
namespace audio {
constexpr JavaMethod kPreloadEffect{"preloadEffect", "(Ljava/lang/String;)V"};     // path
constexpr JavaMethod kPlayEffect{"playEffect", "(ILjava/lang/String;Z)V"};        // id, path, loop
constexpr JavaMethod kPauseEffect{"pauseEffect", "(I)V"};                          // id
constexpr JavaMethod kResumeEffect{"resumeEffect", "(I)V"};                        // id
constexpr JavaMethod kStopEffect{"stopEffect", "(I)V"};                            // id
constexpr JavaMethod kStopAllEffects{"stopAllEffects", "()V"};
constexpr JavaMethod kPlayMusic{"playMusic", "(Ljava/lang/String;Z)V"};           // path, loop
constexpr JavaMethod kStopMusic{"stopMusic", "()V"};
constexpr JavaMethod kSetMusicVolume{"setMusicVolume", "(F)V"};                    // 0..1
constexpr JavaMethod kSetEffectsVolume{"setEffectsVolume", "(F)V"};                // 0..1
constexpr JavaMethod kOnPause{"onPause", "()V"};    // the application went to the background
constexpr JavaMethod kOnResume{"onResume", "()V"};  // ... and came back
}  // namespace audio

}  // namespace javanames
