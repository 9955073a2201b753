/*
 * Turns script text into a checked list of commands and plays that list on a host. parseScript
 * looks up each line's verb in one table, whose argument letters say how to check and convert the
 * tokens; set has its own parser, led by the kind of the global it names. ScriptRunner walks the
 * list from a saved position, so it can stop at a surface still being made and go on later. Simple
 * commands call the host from the table, while those that need the output, the globals or a
 * picture lookup are handled by the runner. Handlers index the arguments unchecked, relying on the
 * parser's count.
 */
#include "Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "GameGlobals.h"
#include "engine/render/Image.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Argument kinds: 'd' duration in seconds (>= 0), 'c' frame count, 'i' finger
// id, 'x' coordinate, 'f' output file name, 'h' host callback name, 'p' a
// point named by the picture shown there.
struct CommandRow {
    const char* verb;
    // One letter per token after the verb, so the length is also the number of arguments a line
    // must have. The empty string of set is not used: parseSet counts its tokens itself.
    const char* args;
    const char* usage;
    void (*run)(DriverHost& host, const ScriptCommand& c);  // null: handled by the runner
};

float num(const ScriptCommand& c, int i) { return float(c.numbers[size_t(i)]); }

// Handlers index c.numbers, which holds the numeric arguments in the order of the letters: for
// "ixx" the finger id is 0 and X and Y are 1 and 2. A change to a row's letters must be matched in
// its handler.
const CommandRow kCommands[] = {
    {"wait", "d", "wait S", [](DriverHost& h, const ScriptCommand& c) { h.wait(c.numbers[0]); }},
    {"frames", "c", "frames N", [](DriverHost& h, const ScriptCommand& c) { h.frames(int(c.numbers[0])); }},
    {"down", "ixx", "down ID X Y",
     [](DriverHost& h, const ScriptCommand& c) { h.down(int(c.numbers[0]), num(c, 1), num(c, 2)); }},
    {"move", "ixx", "move ID X Y",
     [](DriverHost& h, const ScriptCommand& c) { h.move(int(c.numbers[0]), num(c, 1), num(c, 2)); }},
    {"up", "ixx", "up ID X Y",
     [](DriverHost& h, const ScriptCommand& c) { h.up(int(c.numbers[0]), num(c, 1), num(c, 2)); }},
    {"cancel", "ixx", "cancel ID X Y",
     [](DriverHost& h, const ScriptCommand& c) { h.cancel(int(c.numbers[0]), num(c, 1), num(c, 2)); }},
    {"tap", "xx", "tap X Y", [](DriverHost& h, const ScriptCommand& c) { h.tap(num(c, 0), num(c, 1)); }},
    {"drag", "xxxxd", "drag X1 Y1 X2 Y2 S",
     [](DriverHost& h, const ScriptCommand& c) {
         // The duration is the fifth number and is passed on as a double, without the narrowing to
         // float that num() does for coordinates.
         h.drag(num(c, 0), num(c, 1), num(c, 2), num(c, 3), c.numbers[4]);
     }},
    {"back", "", "back", [](DriverHost& h, const ScriptCommand&) { h.back(); }},
    {"background", "", "background", [](DriverHost& h, const ScriptCommand&) { h.background(); }},
    {"foreground", "", "foreground", [](DriverHost& h, const ScriptCommand&) { h.foreground(); }},
    {"surface", "", "surface", nullptr},
    {"host", "h", "host NAME", [](DriverHost& h, const ScriptCommand& c) { h.hostCallback(c.word); }},
    {"set", "", "set NAME VALUE  or  set NAME[I] VALUE", nullptr},
    {"screenshot", "f", "screenshot FILE", nullptr},
    {"dump", "f", "dump FILE", nullptr},
    {"tap-on", "p", "tap-on PICTURE[@FX,FY]", nullptr},
    {"drag-on", "ppd", "drag-on PICTURE[@FX,FY] PICTURE[@FX,FY] S", nullptr},
    {"down-on", "ip", "down-on ID PICTURE[@FX,FY]", nullptr},
    {"move-on", "ip", "move-on ID PICTURE[@FX,FY]", nullptr},
    {"up-on", "ip", "up-on ID PICTURE[@FX,FY]", nullptr},
};

const CommandRow* findCommand(const std::string& verb) {
    for (const auto& row : kCommands)
        if (verb == row.verb) return &row;
    return nullptr;
}

const GlobalVar* findGlobal(const std::string& name) {
    for (const auto& g : gameGlobals())
        if (name == g.name) return &g;
    return nullptr;
}

// A bad token in a message: at most kQuotedBytes of it (cut on a character
// boundary), so that a one-megabyte token does not fill the terminal, with
// its control bytes written as \xNN.
constexpr size_t kQuotedBytes = 80;
// Has no length cap: file names and paths in messages are shown in full, while script tokens go
// through quote().
std::string quoteWhole(const std::string& text) { return "'" + eng::printable(text) + "'"; }
std::string quote(const std::string& token) {
    if (token.size() <= kQuotedBytes) return quoteWhole(token);
    // token[cut] is the first byte left out. If it continues a character, the cut moves back to
    // that character's first byte: with a two-byte character at bytes 79 and 80, cut goes from 80
    // to 79 and the whole character is dropped.
    size_t cut = kQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 sequence
    return "'" + eng::printable(token.substr(0, cut)) + "...' (" + std::to_string(token.size()) + " bytes)";
}

// Accepts a token only if strtod consumes all of it, so "1.5x" fails. "inf" and "nan" parse but
// are refused as not finite. out may be overwritten even when the result is false.
bool parseNumber(const std::string& token, double& out) {
    if (token.empty()) return false;
    const char* begin = token.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error such as "1e999" but does not clear it on success, so an
    // old value would fail a good number.
    errno = 0;
    out = std::strtod(begin, &end);
    return errno == 0 && end == begin + token.size() && std::isfinite(out);
}

// Base 10 only: "010" is 10, while "0x10" and "1.5" stop early and fail. Both bounds are
// inclusive, and a value too large for long is caught through errno.
bool parseInteger(const std::string& token, long lo, long hi, long& out) {
    if (token.empty()) return false;
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    out = std::strtol(begin, &end, 10);
    return errno == 0 && end == begin + token.size() && out >= lo && out <= hi;
}

// A name inside the output folder: relative, without "..".
bool isSafeOutputName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    // Compares whole path components, so "a/../b" is refused but "a..b" is a valid name.
    for (const auto& part : fs::path(name))
        if (part == "..") return false;
    return true;
}

// PICTURE or PICTURE@FX,FY.
bool parseNamedPoint(const std::string& token, NamedPoint& out) {
    const size_t at = token.rfind('@');
    out = NamedPoint{token.substr(0, at), 0.5f, 0.5f};
    if (out.picture.empty()) return false;
    if (at == std::string::npos) return true;
    const std::string fractions = token.substr(at + 1);
    const size_t comma = fractions.find(',');
    double fx = 0, fy = 0;
    // The fractions need only be finite: values outside 0 to 1 are accepted and name a point
    // beyond the picture's box.
    if (comma == std::string::npos || !parseNumber(fractions.substr(0, comma), fx) ||
        !parseNumber(fractions.substr(comma + 1), fy))
        return false;
    out.fx = float(fx);
    out.fy = float(fy);
    return true;
}

// One argument of kind k; "" when fine, else what is wrong.
std::string parseArgument(char k, const std::string& token, ScriptCommand& c) {
    double number = 0;
    long integer = 0;
    switch (k) {
        case 'd':
            if (!parseNumber(token, number) || number < 0) return quote(token) + " is not a duration in seconds";
            if (number > kMaxStepSeconds)
                return quote(token) + " seconds is longer than one simulated day (" +
                       std::to_string(long(kMaxStepSeconds)) + " s)";
            c.numbers.push_back(number);
            return "";
        case 'c':
            // Two limits give two messages: 6000000 fits an int but is over the 5184000 frames of
            // a day, while 3000000000 is not taken as a count at all.
            if (!parseInteger(token, 0, INT32_MAX, integer)) return quote(token) + " is not a frame count";
            if (integer > kMaxStepFrames)
                return quote(token) + " frames is longer than one simulated day (" + std::to_string(kMaxStepFrames) +
                       " frames)";
            // Integers share the vector of doubles with the other numbers; a double holds every
            // 32-bit integer exactly, so the later cast back to int loses nothing.
            c.numbers.push_back(double(integer));
            return "";
        case 'i':
            if (!parseInteger(token, 0, INT32_MAX, integer)) return quote(token) + " is not a finger id";
            c.numbers.push_back(double(integer));
            return "";
        case 'x':
            if (!parseNumber(token, number)) return quote(token) + " is not a number";
            c.numbers.push_back(number);
            return "";
        case 'f':
            if (!isSafeOutputName(token))
                return quote(token) + " must be a file name inside the output folder";
            c.word = token;
            return "";
        case 'p': {
            NamedPoint point;
            if (!parseNamedPoint(token, point)) return quote(token) + " is not PICTURE or PICTURE@FX,FY";
            c.points.push_back(std::move(point));
            return "";
        }
        case 'h':
            if (!isHostCallbackName(token))
                return "unknown host callback " + quote(token) +
                       " (isAdColonyAdAvailable, AdColonyVideoShown, saveShareCallback, ScaleMyView)";
            c.word = token;
            return "";
    }
    // Reached only when a row of kCommands uses a letter that has no case above.
    return "bad argument kind";
}

// set NAME VALUE | set NAME[I] VALUE | set SIZE W H
std::string parseSet(const std::vector<std::string>& tokens, ScriptCommand& c) {
    if (tokens.size() < 3) return "usage: set NAME VALUE  or  set NAME[I] VALUE";
    std::string name = tokens[1];
    const size_t open = name.find('[');
    if (open != std::string::npos) {
        long index = 0;
        // For "A[12]" open is 1 and the size 5, so 5 - 1 - 2 = 2 characters are taken: "12".
        // Testing for ']' first matters: "A[" has size 2, and the subtraction would wrap around.
        // "A[]" gives an empty index, which parseInteger refuses.
        if (name.back() != ']' || !parseInteger(name.substr(open + 1, name.size() - open - 2), 0, INT32_MAX, index))
            return quote(name) + " is not NAME[I]";
        c.index = int(index);
        name = name.substr(0, open);
    }
    const GlobalVar* g = findGlobal(name);
    if (!g) return "unknown global " + quote(name);
    // The bare name, without the index, is kept because applySet looks the global up again by it.
    c.word = name;

    const bool isArray = g->kind == GlobalVar::Kind::IntArray;
    // c.index stays -1 unless brackets were given, and a parsed index is at least 0, so its sign
    // tells the two forms apart.
    if (isArray && c.index < 0) return quote(name) + " is an array: set " + name + "[I] VALUE";
    if (!isArray && c.index >= 0) return quote(name) + " is not an array";
    if (isArray && c.index >= g->length)
        return "index " + std::to_string(c.index) + " is outside '" + name + "' (" + std::to_string(g->length) +
               " entries)";

    const size_t wanted = g->kind == GlobalVar::Kind::Size ? 2 : 1;
    if (g->kind == GlobalVar::Kind::Pointer) return "'" + name + "' is a scene reference and cannot be set";
    // "set" and the name are the 2; a Size adds two values and the other kinds one.
    if (tokens.size() != 2 + wanted)
        return wanted == 2 ? "usage: set " + name + " W H" : "usage: set NAME VALUE  or  set NAME[I] VALUE";
    for (size_t i = 2; i < tokens.size(); ++i) {
        double number = 0;
        long integer = 0;
        const std::string& t = tokens[i];
        switch (g->kind) {
            case GlobalVar::Kind::Float:
            case GlobalVar::Kind::Size:
                if (!parseNumber(t, number)) return quote(t) + " is not a number";
                c.numbers.push_back(number);
                break;
            case GlobalVar::Kind::Flag:
                // The value is later written to a single byte, hence the limit of 255.
                if (!parseInteger(t, 0, 255, integer)) return quote(t) + " is not a flag value (0..255)";
                c.numbers.push_back(double(integer));
                break;
            default:
                // Int and IntArray come here; Pointer was refused above.
                if (!parseInteger(t, INT32_MIN, INT32_MAX, integer)) return quote(t) + " is not an integer";
                c.numbers.push_back(double(integer));
                break;
        }
    }
    return "";
}

// Writes through an untyped address, so the kind in the globals table must match the variable's
// real type. The values already passed parseSet's check for that kind, so the Int and Flag casts
// keep them unchanged.
void applySet(const ScriptCommand& c) {
    const GlobalVar* g = findGlobal(c.word);
    if (!g) return;
    switch (g->kind) {
        case GlobalVar::Kind::Int: *static_cast<int*>(g->address) = int(c.numbers[0]); break;
        case GlobalVar::Kind::Float: *static_cast<float*>(g->address) = float(c.numbers[0]); break;
        case GlobalVar::Kind::Flag: *static_cast<uint8_t*>(g->address) = uint8_t(c.numbers[0]); break;
        case GlobalVar::Kind::Size:
            *static_cast<eng::Size*>(g->address) = eng::Size{float(c.numbers[0]), float(c.numbers[1])};
            break;
        case GlobalVar::Kind::IntArray:
            if (c.index >= 0 && c.index < g->length) static_cast<int*>(g->address)[c.index] = int(c.numbers[0]);
            break;
        case GlobalVar::Kind::Pointer: break;
    }
}

// Splits on any whitespace, which also drops the carriage return of a CRLF line. There is no
// quoting, so a file or picture name cannot contain a space.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

bool readScriptFile(const std::string& file, std::string& text, std::string& error) {
    text.clear();
    std::error_code ec;
    // Checked before opening because on some systems a folder opens like a file and fails only
    // when read. With ec the call does not throw; a path that does not exist gives false and is
    // reported by the failed open below.
    if (fs::is_directory(file, ec)) {
        error = "the script " + quoteWhole(file) + " is a folder, not a file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + quoteWhole(file);
        return false;
    }
    return readScriptStream(in, file, text, error);
}

bool readScriptStream(std::istream& in, const std::string& name, std::string& text, std::string& error) {
    text.clear();
    // Read with a cap rather than asking the size first: a pipe has none,
    // and /dev/zero never ends.
    char buffer[1 << 16];
    // The last, shorter block makes read() fail although it delivered bytes, so gcount() keeps the
    // loop going for it. The next read delivers none and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        // Tested before appending, so text does not grow past the cap; a script of exactly
        // kMaxScriptBytes is still accepted.
        if (text.size() + size_t(in.gcount()) > kMaxScriptBytes) {
            error = "the script " + quoteWhole(name) + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
            text.clear();
            return false;
        }
        text.append(buffer, size_t(in.gcount()));
    }
    // A normal end sets the eof and fail bits but not bad, which stands for a real read error. The
    // part read so far is then thrown away.
    if (in.bad()) {
        error = "cannot read the script " + quoteWhole(name);
        text.clear();
        return false;
    }
    return true;
}

std::string scriptTooLargeMessage(const std::string& name) {
    return name + ": the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
}

// Stops at the first bad line; out then holds the commands parsed before it, so it should be used
// only when the result is true.
bool parseScript(const std::string& text, const std::string& name, Script& out, std::string& error) {
    out = Script{name, {}};
    if (text.size() > kMaxScriptBytes) {
        error = scriptTooLargeMessage(name);
        return false;
    }
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The comment starts at the first '#' anywhere, even inside a word, so no argument can
        // contain that character.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> tokens = splitWords(line);
        // Blank and comment lines make no command but still count in number, so messages match the
        // line shown in an editor.
        if (tokens.empty()) continue;

        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        const CommandRow* row = findCommand(tokens[0]);
        if (!row) return fail("unknown command " + quote(tokens[0]));

        ScriptCommand c;
        c.line = number;
        c.verb = row->verb;
        // The number and type of set's arguments depend on the global it names, which fixed
        // argument letters cannot express.
        if (c.verb == "set") {
            if (std::string problem = parseSet(tokens, c); !problem.empty()) return fail(problem);
        } else {
            const std::string kinds = row->args;
            // This exact count makes tokens[i + 1] valid below, and lets the handlers index their
            // arguments without a check.
            if (tokens.size() != kinds.size() + 1) return fail(std::string("usage: ") + row->usage);
            for (size_t i = 0; i < kinds.size(); ++i)
                if (std::string problem = parseArgument(kinds[i], tokens[i + 1], c); !problem.empty())
                    return fail(problem);
        }
        out.commands.push_back(std::move(c));
    }
    return true;
}

std::string FolderOutput::where(const std::string& name) const { return (fs::path(dir_) / name).string(); }

bool FolderOutput::keep(const char* what, const std::string& name, const std::string& bytes, std::string& problem) {
    const fs::path path = fs::path(dir_) / name;
    std::error_code ec;
    // The name may hold sub-folders, so the file's own parent is made rather than just dir_. A
    // folder that already exists is no error.
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        problem = "cannot make the folder " + quoteWhole(path.parent_path().string()) + ": " + ec.message();
        return false;
    }
    std::string why;
    if (eng::writeFileAtomically(path.string(), bytes, &why)) return true;
    problem = std::string("cannot write the ") + what + " " + quoteWhole(path.string()) + ": " + eng::printable(why);
    return false;
}

std::string dumpText(const nlohmann::json& dump) {
    return dump.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// output_ is bound to *folder_, which works because folder_ is declared first in the class and so
// is built first. Swapping the two members would read the pointer before it exists.
ScriptRunner::ScriptRunner(DriverHost& host, std::string outDir)
    : host_(host), folder_(std::make_unique<FolderOutput>(std::move(outDir))), output_(*folder_) {
    // A failure here is not reported; keep() makes the folder again and gives the reason if it
    // cannot.
    std::error_code ec;
    fs::create_directories(folder_->dir(), ec);
}

// folder_ stays null here. The output is held by reference only, so the caller must keep it alive
// as long as the runner.
ScriptRunner::ScriptRunner(DriverHost& host, ScriptOutput& output) : host_(host), output_(output) {}

bool ScriptRunner::runOne(const ScriptCommand& c, std::string& problem) {
    if (c.verb == "set") {
        applySet(c);
        return true;
    }
    if (c.verb == "screenshot") {
        std::string png;
        if (!host_.screenshotPng(png)) {
            problem = "cannot draw the screenshot " + quoteWhole(output_.where(c.word));
            return false;
        }
        if (!output_.keep("screenshot", c.word, png, problem)) return false;
        // Listed only after it was kept, so a failed write leaves no entry.
        screenshots_.push_back(output_.where(c.word));
        return true;
    }
    if (c.verb == "dump") {
        return output_.keep("dump", c.word, dumpText(host_.dump()), problem);
    }
    // Only the tap-on family fills points. Their table rows have no handler, so without this
    // branch they would end as unknown commands.
    if (!c.points.empty()) return runNamed(c, problem);
    if (const CommandRow* row = findCommand(c.verb); row && row->run) {
        row->run(host_, c);
        return true;
    }
    problem = "unknown command '" + c.verb + "'";
    return false;
}

// Every named point is found before the command touches anything, so a drag
// ends where its end was when the finger went down.
bool ScriptRunner::runNamed(const ScriptCommand& c, std::string& problem) {
    std::vector<eng::Vec2> at;
    bool unseen = false;
    for (const NamedPoint& p : c.points) {
        std::optional<eng::Vec2> found = host_.pointOn(p.picture, p.fx, p.fy);
        // artLacksPictures comes last because it may read and decode files: it is asked only when
        // the normal lookup failed, tolerance is on and a script is running.
        if (!found && tolerateMissingArt_ && running_ && artLacksPictures(*running_)) {
            found = host_.pointOn(p.picture, p.fx, p.fy, true);  // where it would be
            if (!found) {
                // One point without any node drops the whole command, even a drag whose other end
                // was found. It counts as a success, so the run goes on.
                ++skippedUnseen_;
                return true;
            }
            unseen = true;
        }
        if (!found) {
            const std::string scene = host_.sceneClass();
            problem = "no visible " + quote(p.picture) + " on screen" + (scene.empty() ? "" : " in " + scene);
            return false;
        }
        at.push_back(*found);
    }
    // Counted once per command, even if both ends of a drag were hidden, and only when no point
    // made the command be skipped.
    if (unseen) ++touchedUnseen_;
    // For down-on, move-on and up-on the first number is the finger id. tap-on has no numbers, and
    // drag-on's only number is its duration, so neither uses id.
    const int id = c.numbers.empty() ? 0 : int(c.numbers[0]);
    if (c.verb == "tap-on") host_.tap(at[0].x, at[0].y);
    else if (c.verb == "drag-on") host_.drag(at[0].x, at[0].y, at[1].x, at[1].y, c.numbers[0]);
    else if (c.verb == "down-on") host_.down(id, at[0].x, at[0].y);
    else if (c.verb == "move-on") host_.move(id, at[0].x, at[0].y);
    else if (c.verb == "up-on") host_.up(id, at[0].x, at[0].y);
    return true;
}

// Whether a picture (or skeleton file) the script names is missing from the
// art or cannot be read, checked once for the whole script.
bool ScriptRunner::artLacksPictures(const Script& script) {
    // The answer is kept for the life of the runner, so a second script run on it gets the result
    // of the first one checked.
    if (artChecked_) return !missingPictures_.empty();
    artChecked_ = true;
    const eng::FileUtils& files = eng::FileUtils::instance();
    for (const ScriptCommand& c : script.commands)
        for (const NamedPoint& p : c.points) {
            // Keeps each missing picture in the list once, at its first place in the script.
            if (std::find(missingPictures_.begin(), missingPictures_.end(), p.picture) != missingPictures_.end())
                continue;
            bool readable = files.isFileExist(p.picture);
            // Only a .png is decoded to see whether it is sound; other files, such as a
            // skeleton's, count as readable when they exist.
            if (readable && fs::path(p.picture).extension() == ".png") {
                const std::optional<std::string> bytes = files.getFileData(p.picture, eng::kMaxPictureFileBytes);
                eng::Image image;
                // A picture that gives no bytes or does not decode is treated like one that is
                // absent.
                readable = bytes && eng::decodePng(*bytes, image);
            }
            if (!readable) missingPictures_.push_back(p.picture);
        }
    return !missingPictures_.empty();
}

// Goes on from next_, an index into the script's commands, so each call after Waiting must pass
// the same script. It does not reset the position: once Done, another call returns Done at once.
ScriptRunner::State ScriptRunner::resume(const Script& script, std::string& error) {
    running_ = &script;
    while (next_ < script.commands.size()) {
        // next_ moves on before the command runs, so a resume after Waiting starts with the
        // command after surface instead of losing the surface again.
        const ScriptCommand& c = script.commands[next_++];
        if (c.verb == "surface") {
            ++commandsRun_;
            if (!host_.surfaceLost()) return State::Waiting;
            continue;
        }
        std::string problem;
        if (!runOne(c, problem)) {
            error = script.name + ":" + std::to_string(c.line) + ": " + problem;
            // running_ points at the caller's script, which may be gone after the return, so it is
            // cleared on failure as at the end.
            running_ = nullptr;
            return State::Failed;
        }
        ++commandsRun_;
    }
    running_ = nullptr;
    return State::Done;
}

bool ScriptRunner::run(const Script& script, std::string& error) {
    // Only the position and the command count start again; the screenshot list, the missing
    // pictures and the unseen counters carry over from earlier runs.
    next_ = 0;
    commandsRun_ = 0;
    State state;
    // A host that finishes a lost surface later is run by resume() instead.
    while ((state = resume(script, error)) == State::Waiting) {}
    return state == State::Done;
}

}  // namespace host
