// The Java classes of the Android host that the native side calls, in JNI
// form. platform/android/README.md lists them with their methods.
#pragma once

namespace javanames {

// Our engine's Java side.
constexpr const char* kEngineActivity = "org/whiskerbloom/engine/EngineActivity";
constexpr const char* kEngineRenderer = "org/whiskerbloom/engine/EngineRenderer";

// The game's Java side.
constexpr const char* kBridge = "org/whiskerbloom/game/AndroidJNI";
constexpr const char* kAdActivity = "org/whiskerbloom/game/ZorbeltActivityWithoutMoreRate";
constexpr const char* kGameApplication = "org/whiskerbloom/game/Whiskerbloom";
constexpr const char* kGameApplicationInstance = "()Lorg/whiskerbloom/game/Whiskerbloom;";

}  // namespace javanames
