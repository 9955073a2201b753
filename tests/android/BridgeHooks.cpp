// The JVM test's look into the game: natives of org.whiskerbloom.test.BridgeHooks.
// Linked against the Android library, so it sees the very demoClass, engine
// and state the host drives.
#include <jni.h>

#include <string>

#include "demoClass.h"
#include "engine/engine.h"

namespace {

// A row of the bridge table. call is a plain function pointer, so its lambda can capture nothing
// and any argument is fixed in the row. Rows for members without a result return false, which
// therefore says nothing about success.
struct BridgeMember {
    const char* name;
    bool (*call)();
};

// Every member of the facade, by name.
const BridgeMember kMembers[] = {
    {"ShowFullScreenAd", [] { demoClass::ShowFullScreenAd(); return false; }},
    {"Open_Share_Sheet", [] { demoClass::Open_Share_Sheet(); return false; }},
    {"ShowAdColonyAd", [] { demoClass::ShowAdColonyAd(); return false; }},
    {"isAdcolonyAdAvailable", [] { return demoClass::isAdcolonyAdAvailable(); }},
    {"VexoPromotion_ShowMoreButton", [] { demoClass::VexoPromotion_ShowMoreButton(); return false; }},
    {"VexoPromotion_HideMoreButton", [] { demoClass::VexoPromotion_HideMoreButton(); return false; }},
    {"LoadVexoPromotion", [] { demoClass::LoadVexoPromotion(); return false; }},
    {"VexoPromotion_ShowHomeScreenPopup", [] { demoClass::VexoPromotion_ShowHomeScreenPopup(true); return false; }},
    {"Initialize_AdmobBanner", [] { demoClass::Initialize_AdmobBanner(); return false; }},
    {"Show_Banner", [] { demoClass::Show_Banner(); return false; }},
    {"Hide_Banner", [] { demoClass::Hide_Banner(); return false; }},
    {"isAdVisible", [] { return demoClass::isAdVisible(); }},
    {"ConfigureAdColony", [] { demoClass::ConfigureAdColony(); return false; }},
    {"isValidForAdColonyAd", [] { return demoClass::isValidForAdColonyAd(); }},
    {"setMultiTouchOn", [] { demoClass::setMultiTouchOn(true); return false; }},
    {"StartAnimation", [] { demoClass::StartAnimation(); return false; }},
    {"StopAnimation", [] { demoClass::StopAnimation(); return false; }},
    {"My_LanguageCodeIs", [] { demoClass::My_LanguageCodeIs(1); return false; }},
    {"CheckInternetConnection", [] { return demoClass::CheckInternetConnection(); }},
};

// Copies a Java string into a std::string, so the JNI buffer can be released before returning. A
// null string gives "", and so does a failed GetStringUTFChars, which leaves its Java exception
// pending.
std::string text(JNIEnv* e, jstring s) {
    if (!s) return "";
    const char* chars = e->GetStringUTFChars(s, nullptr);
    if (!chars) return "";
    std::string out(chars);
    e->ReleaseStringUTFChars(s, chars);
    return out;
}

// Counts foreground notifications. Its address also serves as the observer's identity in
// watchForeground.
int g_foreground = 0;

}  // namespace

extern "C" {

// Compares the name with the table row by row, case included, and calls the first match. An
// unknown name becomes a Java exception, not a quiet false.
JNIEXPORT jboolean JNICALL Java_org_whiskerbloom_test_BridgeHooks_callBridge(JNIEnv* e, jclass, jstring member) {
    const std::string name = text(e, member);
    for (const BridgeMember& m : kMembers)
        if (name == m.name) return m.call() ? JNI_TRUE : JNI_FALSE;
    jclass error = e->FindClass("java/lang/IllegalArgumentException");
    // ThrowNew only marks the exception as pending and native code runs on, so the return below is
    // still needed; Java does not see its value. If FindClass failed, its own exception is pending
    // instead.
    if (error) e->ThrowNew(error, ("no bridge member " + name).c_str());
    return JNI_FALSE;
}

JNIEXPORT jobjectArray JNICALL Java_org_whiskerbloom_test_BridgeHooks_bridgeMembers(JNIEnv* e, jclass) {
    jclass stringClass = e->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    // Taken from the table itself, so a new row is listed without changing a count here.
    const jsize n = jsize(sizeof kMembers / sizeof kMembers[0]);
    jobjectArray out = e->NewObjectArray(n, stringClass, nullptr);
    e->DeleteLocalRef(stringClass);
    if (!out) return nullptr;
    for (jsize i = 0; i < n; ++i) {
        jstring s = e->NewStringUTF(kMembers[i].name);
        // Null means that an exception is already pending; returning at once lets Java see it.
        if (!s) return nullptr;
        e->SetObjectArrayElement(out, i, s);
        // Dropped on each pass, so the number of local references does not grow with the table.
        e->DeleteLocalRef(s);
    }
    return out;
}

// Gives the class name of the running scene's first child that has one. Without a running scene or
// such a child the result is an empty string, not null.
JNIEXPORT jstring JNICALL Java_org_whiskerbloom_test_BridgeHooks_sceneClass(JNIEnv* e, jclass) {
    std::string name;
    if (eng::Scene* s = eng::Director::getInstance()->getRunningScene())
        for (eng::Node* child : s->getChildren())
            if (child->className()) {
                name = child->className();
                break;
            }
    return e->NewStringUTF(name.c_str());
}

JNIEXPORT jboolean JNICALL Java_org_whiskerbloom_test_BridgeHooks_userDefaultBool(JNIEnv* e, jclass, jstring key,
                                                                                 jboolean fallback) {
    return eng::UserDefault::instance().getBoolForKey(text(e, key), fallback) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jfloat JNICALL Java_org_whiskerbloom_test_BridgeHooks_musicVolume(JNIEnv*, jclass) {
    return eng::AudioEngine::instance().getBackgroundMusicVolume();
}

JNIEXPORT jfloat JNICALL Java_org_whiskerbloom_test_BridgeHooks_effectsVolume(JNIEnv*, jclass) {
    return eng::AudioEngine::instance().getEffectsVolume();
}

JNIEXPORT jboolean JNICALL Java_org_whiskerbloom_test_BridgeHooks_animating(JNIEnv*, jclass) {
    return eng::Director::getInstance()->isAnimating() ? JNI_TRUE : JNI_FALSE;
}

// Counts events of one kind, optionally narrowed to those whose field equals value. A null or
// empty field turns the narrowing off. Only string fields can match: a number 3 does not equal the
// text "3".
JNIEXPORT jint JNICALL Java_org_whiskerbloom_test_BridgeHooks_countEvents(JNIEnv* e, jclass, jstring kind,
                                                                         jstring field, jstring value) {
    const std::string k = text(e, kind), f = text(e, field), v = text(e, value);
    jint n = 0;
    for (const nlohmann::json& ev : eng::events::all()) {
        if (ev.value("kind", "") != k) continue;
        // contains comes first because ev is const, and reading a missing key of a const json
        // object with [] is not allowed.
        if (!f.empty() && !(ev.contains(f) && ev[f].is_string() && ev[f].get<std::string>() == v)) continue;
        ++n;
    }
    return n;
}

// Notifications posted before this call are not counted.
JNIEXPORT void JNICALL Java_org_whiskerbloom_test_BridgeHooks_watchForeground(JNIEnv*, jclass) {
    eng::NotificationCenter::instance().addObserver(&g_foreground, "event_come_to_foreground",
                                                    [](eng::Ref*) { ++g_foreground; });
}

// Nothing here resets the count, so compare two readings to measure one step.
JNIEXPORT jint JNICALL Java_org_whiskerbloom_test_BridgeHooks_foregroundNotifications(JNIEnv*, jclass) {
    return g_foreground;
}

JNIEXPORT void JNICALL Java_org_whiskerbloom_test_BridgeHooks_seedRandom(JNIEnv*, jclass, jint seed) {
    // A negative seed wraps around: -1 becomes 4294967295.
    eng::seedRandom(uint32_t(seed));
}

}  // extern "C"
