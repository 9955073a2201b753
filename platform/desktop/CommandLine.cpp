/*
 * Turns the program's arguments into a CommandLine, or into one message about what is wrong. The
 * loop finds each option's value, after '=' or in the next argument, and hands it to the branch
 * for that option; whole numbers go through parseUnsigned. Parsing stops at the first error, so
 * the result is complete only when true comes back. What --check-assets may stand beside concerns
 * several options and is tested after the loop.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>

#include "engine/base/Log.h"

namespace host {

namespace {

// strtoul by itself skips leading blanks and takes a sign, turning "-1" into a huge number, so the
// first character must be a digit. Trailing text ("12a") fails at *end. A number too big for
// unsigned long fails through errno, which strtoul never resets, hence the 0 before the call. On
// failure out may already be overwritten.
bool parseUnsigned(const std::string& text, unsigned long max, unsigned long& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoul(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && out <= max;
}

// "WxH" with both sides from 1 to 16384 pixels.
bool parseSurface(const std::string& text, int& w, int& h) {
    // Split at the first 'x': "1024x768x2" leaves "768x2" for the height, which parseUnsigned
    // refuses.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    unsigned long uw = 0, uh = 0;
    if (!parseUnsigned(text.substr(0, x), 16384, uw) || !parseUnsigned(text.substr(x + 1), 16384, uh)) return false;
    if (uw == 0 || uh == 0) return false;
    w = int(uw);
    h = int(uh);
    return true;
}

}  // namespace

std::string usageText() {
    return "usage: whiskerbloom [--headless] [--surface WxH] [--seed N] [--assets DIR]\n"
           "                    [--writable DIR] [--out DIR] [--script FILE] [--monkey N]\n"
           "                    [--renderer software|gl] [--frame-times FILE]\n"
           "       whiskerbloom --check-assets DIR [--out DIR]\n"
           "  --headless       no window: run a script (or the built-in autoplay) in simulated time\n"
           "  --surface WxH    drawing surface in pixels (default 1024x768)\n"
           "  --seed N         random seed (default 1)\n"
           "  --assets DIR     folder with the game's art (default: the generated placeholder art)\n"
           "  --writable DIR   folder the game writes into (default: ~/.local/share/whiskerbloom in the\n"
           "                   window, a fresh temporary folder removed at the end when headless)\n"
           "  --out DIR        where screenshots and dumps go (headless, default ./out)\n"
           "  --script FILE    driver script; '-' reads standard input (headless)\n"
           "  --monkey N       play N random events, checking the game after every frame (headless)\n"
           "  --renderer R     what draws: gl (OpenGL ES 2.0; the window's default, falling back to\n"
           "                   software when no GL context can be made; headless, an off-screen EGL\n"
           "                   context) or software (the headless default)\n";
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    // Starts from the defaults whatever the caller passed in. args must not hold the program's
    // name, since the loop reads from index 0. An option given twice keeps its last value.
    out = CommandLine{};
    std::string notWithCheck;  // the first option that --check-assets does not take
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool hasValue = false;
        // Only the first '=' splits: "--out=a=b" is --out with "a=b". "-h=1" stays whole and ends
        // as an unknown option.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (name == "--headless" || name == "--help" || name == "-h") {
            if (hasValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            (name == "--headless" ? out.headless : out.help) = true;
            if (name == "--headless" && notWithCheck.empty()) notWithCheck = name;
            continue;
        }
        // The last else below stores the value of an option without its own branch as the script,
        // so a name added here needs a branch too.
        const bool known = name == "--surface" || name == "--seed" || name == "--assets" ||
                           name == "--writable" || name == "--out" || name == "--script" ||
                           name == "--monkey" || name == "--renderer" || name == "--check-assets" ||
                           name == "--frame-times";
        if (known && name != "--out" && name != "--check-assets" && notWithCheck.empty()) notWithCheck = name;
        if (!known) {
            error = "unknown option '" + eng::printable(args[i]) + "'";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            // Taken as it is, even when it begins with a dash, which lets "--script -" mean
            // standard input.
            value = args[++i];
        }
        if (name == "--surface") {
            if (!parseSurface(value, out.surfaceWidth, out.surfaceHeight)) {
                error = "--surface wants WxH in pixels (like 1024x768), not '" + eng::printable(value) + "'";
                return false;
            }
        } else if (name == "--seed") {
            unsigned long seed = 0;
            if (!parseUnsigned(value, 0xffffffffUL, seed)) {
                error = "--seed wants a whole number from 0 to 4294967295, not '" + eng::printable(value) + "'";
                return false;
            }
            out.seed = unsigned(seed);
        } else if (name == "--monkey") {
            unsigned long events = 0;
            // 0 is refused because a monkey count of 0 in CommandLine stands for no random play.
            if (!parseUnsigned(value, 1000000000000UL, events) || events == 0) {
                error = "--monkey wants a number of events from 1, not '" + eng::printable(value) + "'";
                return false;
            }
            out.monkey = long(events);
        } else if (name == "--renderer") {
            if (!parseRendererKind(value, out.renderer)) {
                error = "--renderer wants software or gl, not '" + eng::printable(value) + "'";
                return false;
            }
            out.rendererGiven = true;
        } else if (value.empty()) {
            // Catches "--out=" and an empty next argument for the options that take a path; an
            // empty checkAssets or script would otherwise read as not given.
            error = "option " + name + " needs a value";
            return false;
        } else if (name == "--assets") {
            out.assets = value;
        } else if (name == "--writable") {
            out.writable = value;
        } else if (name == "--out") {
            out.out = value;
            out.outGiven = true;
        } else if (name == "--check-assets") {
            out.checkAssets = value;
        } else if (name == "--frame-times") {
            out.frameTimes = value;
        } else {
            out.script = value;
        }
    }
    // Tested after the loop so that order does not matter: "--seed 5 --check-assets art" and the
    // reverse both fail naming --seed.
    if (!out.checkAssets.empty() && !notWithCheck.empty()) {
        error = "--check-assets takes only --out, not " + notWithCheck;
        return false;
    }
    return true;
}

}  // namespace host
