// Where the desktop keeps a shared picture (DemoClassDesktop.cpp).
#pragma once

#include <string>

namespace hostless {

// A share copies the saved picture into FOLDER as Image_Save.png and prints
// that path: a headless run's own writable folder is removed at its end.
// "" (the default) prints the saved picture's own path.
void keepSharedPictureIn(const std::string& folder);

}  // namespace hostless
