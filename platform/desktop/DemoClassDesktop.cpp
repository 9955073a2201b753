// The host bridge on the desktop (window and headless): there is no Android
// host, so each member records the call it would make as a host event, under
// the Java method name it reaches on Android (or its own name when it does
// nothing there), and does nothing else.
#include "demoClass.h"

#include <cstdio>
#include <string>

#include "engine/engine.h"

namespace {
void hostCall(const char* call, nlohmann::json args = nlohmann::json::array()) {
    eng::events::record("host", {{"call", call}, {"args", std::move(args)}});
}
}  // namespace

void demoClass::ShowFullScreenAd() { hostCall("showInterstitialAd"); }
// The desktop has no share sheet: it says where the picture is, and what the
// phone would have been asked.
void demoClass::Open_Share_Sheet() {
    hostCall("SaveImageAndroidJNI", nlohmann::json::array({"Image_Save.png"}));
    const std::string path = eng::FileUtils::instance().getWritablePath() + "Image_Save.png";
    std::printf("share: the picture is saved at %s (a phone would open its share sheet: SaveImageAndroidJNI)\n",
                path.c_str());
    std::fflush(stdout);
}
void demoClass::ShowAdColonyAd() { hostCall("showAdColonyVideoAd"); }

bool demoClass::isAdcolonyAdAvailable() {
    hostCall("isAdcolonyAdAvailable");
    return eng::UserDefault::instance().getBoolForKey("isAdColonyAdAvailable", false);
}

void demoClass::VexoPromotion_ShowMoreButton() { hostCall("VexoPromotion_ShowMoreButton"); }
void demoClass::VexoPromotion_HideMoreButton() { hostCall("VexoPromotion_HideMoreButton"); }
void demoClass::LoadVexoPromotion() { hostCall("LoadVexoPromotion"); }
void demoClass::VexoPromotion_ShowHomeScreenPopup(bool show) {
    hostCall("VexoPromotion_ShowHomeScreenPopup", nlohmann::json::array({show}));
}

void demoClass::Initialize_AdmobBanner() { hostCall("Initialize_AdmobBanner"); }
void demoClass::Show_Banner() { hostCall("Show_Banner"); }
void demoClass::Hide_Banner() { hostCall("Hide_Banner"); }
bool demoClass::isAdVisible() {
    hostCall("isAdVisible");
    return false;
}

void demoClass::ConfigureAdColony() { hostCall("ConfigureAdColony"); }
bool demoClass::isValidForAdColonyAd() {
    hostCall("isValidForAdColonyAd");
    return false;
}

void demoClass::setMultiTouchOn(bool on) { hostCall("setMultiTouchOn", nlohmann::json::array({on})); }
void demoClass::StartAnimation() { hostCall("StartAnimation"); }
void demoClass::StopAnimation() { hostCall("StopAnimation"); }
void demoClass::My_LanguageCodeIs(int code) { hostCall("My_LanguageCodeIs", nlohmann::json::array({code})); }
bool demoClass::CheckInternetConnection() {
    hostCall("CheckInternetConnection");
    return false;
}

void hostApplicationGetInstance() { hostCall("getInstance"); }
