package org.whiskerbloom.engine;

// A host activity without the ad and message-box methods.
public class EngineActivity {
    public static void showInterstitialAd(String unexpected) {}  // wrong signature
}
