// The desktop's part of the host-less bridge (DemoClassHostless.cpp): the
// desktop has no share sheet, so it says where the picture is, and what the
// phone would have been asked. A headless run's writable folder is a
// temporary one, removed at the end: there the picture is first copied into
// the run's output folder, and that copy is the path printed.
#include <cstdio>
#include <string>

#include "HostlessBridge.h"
#include "SharedPicture.h"
#include "engine/engine.h"

namespace hostless {

namespace {
std::string& keepFolder() {
    static std::string* folder = new std::string();
    return *folder;
}
}  // namespace

void keepSharedPictureIn(const std::string& folder) { keepFolder() = folder; }

void echoHostCall(const std::string&) {}  // the event record holds every call

void shareSavedPicture(const std::string& path) {
    std::string shown = path, note;
    if (!keepFolder().empty()) {
        std::string folder = keepFolder();
        if (folder.back() != '/') folder += '/';
        const std::string copy = folder + "Image_Save.png";
        const std::optional<std::string> bytes = eng::FileUtils::instance().getFileData(path);
        std::string why = "the picture cannot be read";
        if (bytes && eng::writeFileAtomically(copy, *bytes, &why))
            shown = copy;
        else
            note = " (in a folder removed at the end: " + why + ")";
    }
    std::printf("share: the picture is saved at %s%s (a phone would open its share sheet: SaveImageAndroidJNI)\n",
                eng::printable(shown).c_str(), eng::printable(note).c_str());
    std::fflush(stdout);
}

}  // namespace hostless
