// Natives of the host's bridge class AndroidJNI: the host's ad and share
// callbacks. The behaviour itself is the game's (HostCallbacks).
#include <jni.h>

#include "HostCallbacks.h"

extern "C" {

JNIEXPORT void JNICALL Java_org_whiskerbloom_game_AndroidJNI_isAdColonyAdAvailable(JNIEnv*, jclass) {
    hostIsAdColonyAdAvailable();
}

JNIEXPORT void JNICALL Java_org_whiskerbloom_game_AndroidJNI_AdColonyVideoShown(JNIEnv*, jclass) {
    hostAdColonyVideoShown();
}

JNIEXPORT void JNICALL Java_org_whiskerbloom_game_AndroidJNI_saveShareCallback(JNIEnv*, jclass) {
    hostSaveShareCallback();
}

JNIEXPORT void JNICALL Java_org_whiskerbloom_game_AndroidJNI_ScaleMyView(JNIEnv*, jclass) { hostScaleMyView(); }

}  // extern "C"
