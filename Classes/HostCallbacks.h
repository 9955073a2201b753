// What the host's bridge class calls back into the game, written once: the
// Android natives of AndroidJNI and the headless driver's `host NAME` both
// land here.
#pragma once

#include <string>

// A rewarded video became available: message box, flag set and saved.
void hostIsAdColonyAdAvailable();
// The rewarded video was watched: message box, flag cleared and saved.
void hostAdColonyVideoShown();
// The host finished sharing the saved picture: a log line only.
void hostSaveShareCallback();
// The host asks the game to rescale its view: nothing to do.
void hostScaleMyView();

// Runs the callback the host names by the bridge's Java method name
// (isAdColonyAdAvailable, AdColonyVideoShown, saveShareCallback, ScaleMyView);
// false, and nothing run, for any other name.
bool runHostCallback(const std::string& name);
// Whether NAME is one of those.
bool isHostCallback(const std::string& name);
