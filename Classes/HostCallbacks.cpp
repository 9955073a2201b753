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

namespace {
struct HostCallbackRow {
    const char* name;
    void (*call)();
};
// What the host may call back into the game, by the bridge's method names.
constexpr HostCallbackRow kHostCallbacks[] = {
    {"isAdColonyAdAvailable", hostIsAdColonyAdAvailable},
    {"AdColonyVideoShown", hostAdColonyVideoShown},
    {"saveShareCallback", hostSaveShareCallback},
    {"ScaleMyView", hostScaleMyView},
};

const HostCallbackRow* findHostCallback(const std::string& name) {
    for (const auto& row : kHostCallbacks)
        if (name == row.name) return &row;
    return nullptr;
}
}  // namespace

bool runHostCallback(const std::string& name) {
    const HostCallbackRow* row = findHostCallback(name);
    if (!row) return false;
    row->call();
    return true;
}

bool isHostCallback(const std::string& name) { return findHostCallback(name) != nullptr; }
