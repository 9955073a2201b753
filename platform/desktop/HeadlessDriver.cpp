/*
 * Turns a parsed command line into one headless run and its exit status. Options and script are
 * checked before the host boots, so a mistake there costs no game start. A monkey run leaves early
 * through its own command; otherwise the script text, built in or read, is parsed and a
 * ScriptRunner plays it on the host. The frame observer and the shared-picture folder are set just
 * around that run.
 */
#include "HeadlessDriver.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Autoplay.h"
#include "ContactSheet.h"
#include "FrameTimes.h"
#include "HeadlessHost.h"
#include "Monkey.h"
#include "Script.h"
#include "SharedPicture.h"

namespace host {

namespace {

// "-" reads standard input; name then stands for the source in parse errors and in the closing
// summary.
bool readScript(const std::string& file, std::string& text, std::string& name, std::string& error) {
    if (file == "-") {
        name = "<stdin>";
        return readScriptStream(std::cin, name, text, error);
    }
    name = file;
    return readScriptFile(file, text, error);
}

}  // namespace

int runHeadless(const CommandLine& options, std::ostream& out, std::ostream& err,
                const std::function<eng::Application*()>& makeApp) {
    if (!checkAssetDir(options, err)) return 2;
    BootOptions boot(options);
    boot.makeApp = makeApp;
    // This comes before the script is looked at, so a script given along with a monkey run is not
    // read.
    if (options.monkey > 0) {
        if (!options.frameTimes.empty()) {
            err << "--frame-times times a script or the autoplay, not a --monkey run\n";
            return 2;
        }
        MonkeyOptions monkey;
        monkey.events = options.monkey;
        monkey.seed = options.seed;
        monkey.progressEvery = 100000;
        return runMonkeyCommand(boot, monkey, out, err);
    }
    const bool autoplay = options.script.empty();
    std::string text, name, error;
    if (autoplay) {
        text = autoplayScript();
        name = "autoplay";
    } else if (!readScript(options.script, text, name, error)) {
        err << error << "\n";
        return 2;
    }

    Script script;
    if (!parseScript(text, name, script, error)) {
        err << error << "\n";
        return 2;
    }

    // Declared before the host, so it is destroyed after it: the host's observer points at this
    // object.
    FrameTimes frameTimes;
    const bool timed = !options.frameTimes.empty();
    if (timed) {
        if (!frameTimes.open(options.frameTimes, error)) {
            err << error << "\n";
            return 1;
        }
        // Otherwise the surface would be drawn only for screenshots, and draw_ms would not show
        // the cost of a whole frame.
        boot.drawEveryFrame = true;
    }
    HeadlessHost host;
    host.boot(boot);
    if (!host.surfaceError().empty()) {
        err << "cannot draw with --renderer " << rendererKindName(options.renderer) << ": " << host.surfaceError() << "\n";
        return 1;
    }
    if (timed) frameTimes.attach(host);
    std::error_code ec;
    // Started in /work, "./shots" becomes "/work/shots", so messages name the folder in full.
    const auto where = std::filesystem::absolute(options.out, ec).lexically_normal();
    ScriptRunner runner(host, options.out);
    runner.tolerateMissingArt(autoplay);
    // A share saves into the writable folder; a temporary one goes at the end.
    hostless::keepSharedPictureIn(options.writable.empty() ? where.string() : "");
    const bool ran = runner.run(script, error);
    // The folder is process-wide, so it is cleared before the result is looked at, on failure as
    // well as success.
    hostless::keepSharedPictureIn("");
    host.setFrameObserver({});
    if (!ran) {
        err << error << "\n";
        return 1;
    }
    // The rows are checked only after a run that succeeded; a script error is reported first.
    if (timed && !frameTimes.close(error)) {
        err << error << "\n";
        return 1;
    }
    if (!runner.missingPictures().empty()) {
        std::string names;
        for (const std::string& picture : runner.missingPictures())
            names += (names.empty() ? "" : ", ") + eng::printable(picture);
        err << "autoplay: the art lacks " << runner.missingPictures().size() << " of the pictures it touches ("
            << names << "); " << runner.touchedUnseen() << " touches went where their picture would be and "
            << runner.skippedUnseen() << " were skipped (no node shows their picture)\n";
    }
    // A script's run ends here; only the autoplay goes on to compose a contact sheet.
    if (!autoplay) {
        out << name << ": " << runner.commandsRun() << " commands run, " << runner.screenshots().size()
            << (runner.screenshots().size() == 1 ? " screenshot" : " screenshots") << " in "
            << eng::printable(where.string()) << "/\n";
        return 0;
    }
    const std::string sheet = (std::filesystem::path(options.out) / kContactSheetName).string();
    if (!writeContactSheet(runner.screenshots(), sheet, error)) {
        err << error << "\n";
        return 1;
    }
    out << "autoplay: " << runner.screenshots().size() << " screenshots in " << eng::printable(where.string())
        << "/, contact sheet " << eng::printable((where / kContactSheetName).string()) << "\n";
    return 0;
}

}  // namespace host
