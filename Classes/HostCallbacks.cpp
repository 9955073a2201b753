#include "HostCallbacks.h"

#include "engine/engine.h"

namespace {
const char* const kAdColonyKey = "isAdColonyAdAvailable";

// Both ad callbacks: tell the player, then remember the flag on disk.
void adColonyState(const char* message, bool available) {
    eng::messageBox(message, message);
    eng::UserDefault& store = eng::UserDefault::instance();
    store.setBoolForKey(kAdColonyKey, available);
    store.flush();
}
}  // namespace

void hostIsAdColonyAdAvailable() { adColonyState("AdColony ad Available", true); }

void hostAdColonyVideoShown() { adColonyState("AdColony Video Compelte", false); }

void hostSaveShareCallback() { eng::log("Sharing Done"); }

void hostScaleMyView() {}
