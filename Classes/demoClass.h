// The game's one door to the host: ads, sharing, promotion hooks.
//
// Every member exists on every platform. On Android three of them reach the
// host through JNI (interstitial ad, sharing "Image_Save.png", rewarded
// video) and isAdcolonyAdAvailable reads the user-defaults flag the host's
// callbacks write; the rest do nothing there. The desktop build records each
// call as a host event and does nothing else. No member reports a failure:
// a host that lacks a method simply does not get the call.
#pragma once

class demoClass {
public:
    demoClass() = delete;

    // Full-screen interstitial ad ("showInterstitialAd" on the engine's activity).
    static void ShowFullScreenAd();
    // Hands "Image_Save.png" in the writable folder to the host for sharing.
    static void Open_Share_Sheet();
    // Rewarded video ("showAdColonyVideoAd" on ZorbeltActivityWithoutMoreRate).
    static void ShowAdColonyAd();
    // The user-defaults flag "isAdColonyAdAvailable" (false when absent).
    static bool isAdcolonyAdAvailable();

    // Cross-promotion hooks of other platforms.
    static void VexoPromotion_ShowMoreButton();
    static void VexoPromotion_HideMoreButton();
    static void LoadVexoPromotion();
    static void VexoPromotion_ShowHomeScreenPopup(bool show);

    // Banner ads (none on this platform).
    static void Initialize_AdmobBanner();
    static void Show_Banner();
    static void Hide_Banner();
    static bool isAdVisible();

    static void ConfigureAdColony();
    static bool isValidForAdColonyAd();

    static void setMultiTouchOn(bool on);
    static void StartAnimation();
    static void StopAnimation();
    static void My_LanguageCodeIs(int code);
    static bool CheckInternetConnection();
};

// The title screen's back key: asks the host's application class for its
// instance ("getInstance"); what the host does with that is its own business.
void hostApplicationGetInstance();
