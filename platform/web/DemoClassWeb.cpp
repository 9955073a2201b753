// The host bridge in the browser. Sharing offers "Image_Save.png" from the
// writable folder to the player (the share sheet, or a download); every
// other member (ads, promotion, banners) has nothing to reach on a web page,
// so it is logged to the browser's console and recorded as a host event
// under the Java method name it reaches on Android, like the desktop does.
#include <string>

#include "HostCallbacks.h"
#include "demoClass.h"
#include "engine/engine.h"

extern "C" {
void wb_share_file(const char* path);  // web_host.js
void wb_host_log(const char* text);    // web_host.js
}

namespace {
void hostCall(const char* call, nlohmann::json args = nlohmann::json::array()) {
    wb_host_log((std::string(call) + " " + args.dump()).c_str());
    eng::events::record("host", {{"call", call}, {"args", std::move(args)}});
}
}  // namespace

void demoClass::ShowFullScreenAd() { hostCall("showInterstitialAd"); }

void demoClass::Open_Share_Sheet() {
    hostCall("SaveImageAndroidJNI", nlohmann::json::array({"Image_Save.png"}));
    const std::string path = eng::FileUtils::instance().getWritablePath() + "Image_Save.png";
    wb_share_file(path.c_str());
    hostSaveShareCallback();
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
