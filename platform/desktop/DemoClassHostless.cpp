// demoClass where there is no Android host (the desktop window, headless
// runs, the browser): each member records the call it would make as a host
// event, under the Java method name it reaches on Android (or its own name
// when it does nothing there), and answers as a host without ads would. The
// platform adds only what it really does (HostlessBridge.h): the desktop
// prints where a shared picture is, the browser offers it to the player and
// echoes every call on its console.
#include "HostlessBridge.h"

#include <string>

#include "demoClass.h"
#include "engine/engine.h"

namespace {
void hostCall(const char* call, nlohmann::json args = nlohmann::json::array()) {
    hostless::echoHostCall(std::string(call) + " " + args.dump());
    eng::events::record("host", {{"call", call}, {"args", std::move(args)}});
}
}  // namespace

void demoClass::ShowFullScreenAd() { hostCall("showInterstitialAd"); }

void demoClass::Open_Share_Sheet() {
    hostCall("SaveImageAndroidJNI", nlohmann::json::array({"Image_Save.png"}));
    const std::string path = eng::FileUtils::instance().getWritablePath() + "Image_Save.png";
    eng::PictureWriter::instance().waitFor(path);  // the picture just taken is whole first
    hostless::shareSavedPicture(path);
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
