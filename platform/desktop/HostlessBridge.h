// What a platform without an Android host adds to the shared host-less
// demoClass (DemoClassHostless.cpp): each platform defines these two.
#pragma once

#include <string>

namespace hostless {

// Every host call, as one line "NAME [args]" (the desktop: nothing, the
// event record has it; the browser: its console).
void echoHostCall(const std::string& line);

// The game saved its picture at PATH and asks for the share sheet.
void shareSavedPicture(const std::string& path);

}  // namespace hostless
