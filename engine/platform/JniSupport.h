// JNI support for the Android build: the stored VM and static method lookup.
// The declarations compile everywhere; only the Android library defines them
// (platform/android/), since jni.h lives there.
#pragma once

namespace eng::jni {

// Opaque so that this header needs no jni.h.
void setJavaVM(void* vm);
void* getJavaVM();

}  // namespace eng::jni
