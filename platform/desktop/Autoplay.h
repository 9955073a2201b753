// The built-in autoplay: a whole play-through from the title screen to the
// closing screen, as a driver script (platform/desktop/autoplay.txt, compiled
// into the program). Every screenshot it takes goes on the contact sheet.
#pragma once

#include <string>

namespace host {

std::string autoplayScript();

}  // namespace host
