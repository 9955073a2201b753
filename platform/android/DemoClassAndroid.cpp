// The host bridge on Android: three members reach the host through static
// Java calls, the ad flag is read from the user defaults, the rest do nothing.
#include "JavaNames.h"
#include "JniHelper.h"
#include "demoClass.h"
#include "engine/engine.h"

using jnihelper::StaticMethod;

void demoClass::ShowFullScreenAd() { jnihelper::callStaticVoid(javanames::kEngineActivity, "showInterstitialAd"); }

void demoClass::Open_Share_Sheet() {
    // The host reads the picture just taken: it is whole first.
    eng::PictureWriter::instance().waitFor(eng::FileUtils::instance().getWritablePath() + "Image_Save.png");
    StaticMethod m(javanames::kBridge, "SaveImageAndroidJNI", "(Ljava/lang/String;)V");
    if (!m) return;
    jstring name = m.env()->NewStringUTF("Image_Save.png");
    if (!name) {
        jnihelper::clearException(m.env(), "SaveImageAndroidJNI");
        return;
    }
    m.env()->CallStaticVoidMethod(m.cls(), m.id(), name);
    jnihelper::clearException(m.env(), "SaveImageAndroidJNI");
    m.env()->DeleteLocalRef(name);
}

void demoClass::ShowAdColonyAd() { jnihelper::callStaticVoid(javanames::kAdActivity, "showAdColonyVideoAd"); }

bool demoClass::isAdcolonyAdAvailable() {
    return eng::UserDefault::instance().getBoolForKey("isAdColonyAdAvailable", false);
}

// Nothing of these exists on Android.
void demoClass::VexoPromotion_ShowMoreButton() {}
void demoClass::VexoPromotion_HideMoreButton() {}
void demoClass::LoadVexoPromotion() {}
void demoClass::VexoPromotion_ShowHomeScreenPopup(bool) {}
void demoClass::Initialize_AdmobBanner() {}
void demoClass::Show_Banner() {}
void demoClass::Hide_Banner() {}
bool demoClass::isAdVisible() { return false; }
void demoClass::ConfigureAdColony() {}
bool demoClass::isValidForAdColonyAd() { return false; }
void demoClass::setMultiTouchOn(bool) {}
void demoClass::StartAnimation() {}
void demoClass::StopAnimation() {}
void demoClass::My_LanguageCodeIs(int) {}
bool demoClass::CheckInternetConnection() { return false; }

// The title's back key: the application class's instance is fetched and let go.
void hostApplicationGetInstance() {
    StaticMethod m(javanames::kGameApplication, "getInstance", javanames::kGameApplicationInstance);
    if (!m) return;
    jobject instance = m.env()->CallStaticObjectMethod(m.cls(), m.id());
    jnihelper::clearException(m.env(), "getInstance");
    if (instance) m.env()->DeleteLocalRef(instance);
}
