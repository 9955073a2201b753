// The platform message box. It is recorded as a {"kind":"messageBox"} event
// and handed to the host's presenter (the Android activity, or nothing on
// the desktop).
#pragma once

#include <functional>
#include <string>

namespace eng {

void messageBox(const std::string& text, const std::string& title);
void setMessageBoxPresenter(std::function<void(const std::string& text, const std::string& title)> p);

}  // namespace eng
