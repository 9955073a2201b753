// The driver's script language, the same on every host (the headless driver
// and the browser's test mode): one command a line, '#' starts a comment. Every line is checked before anything runs, so a typo near the end
// of a long script is reported at once, with its line number.
//
//   wait S | frames N | down/move/up/cancel ID X Y | tap X Y
//   drag X1 Y1 X2 Y2 S | back | background | foreground | surface
//   host NAME | set NAME VALUE | set NAME[I] VALUE | screenshot FILE | dump FILE
//   tap-on AT | drag-on AT AT S | down-on/move-on/up-on ID AT
//
// Points are engine points; FILE is a name inside the output (a folder on the
// desktop: it may hold sub-folders, but no absolute path and no ".."). AT names a point by what
// the screen shows: PICTURE (the centre of the topmost visible node showing
// that picture, or that skeleton file, on screen now) or PICTURE@FX,FY (the
// point at those fractions of its box, from its bottom-left corner). Scripts
// written this way play the same on every surface; a named point that is not
// on screen stops the run with the script's line.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "DriverHost.h"

namespace host {

// A point given by what the screen shows (see AT above).
struct NamedPoint {
    std::string picture;
    float fx = 0.5f, fy = 0.5f;
};

struct ScriptCommand {
    int line = 0;               // 1-based line number in the script
    std::string verb;           // "wait", "tap", ...
    std::vector<double> numbers;  // numeric arguments in order
    std::string word;           // file name, host callback or global name
    int index = -1;             // set NAME[I]: the index; -1 without one
    std::vector<NamedPoint> points;  // the named points of tap-on, drag-on, ...
};

struct Script {
    std::string name;  // shown in messages ("script.txt", "<stdin>", "autoplay")
    std::vector<ScriptCommand> commands;
};

// What a script may ask for: its size, and the simulated length of one step
// (wait, frames, drag): one simulated day, so that no line runs for ever.
constexpr size_t kMaxScriptBytes = size_t(16) << 20;
constexpr double kMaxStepSeconds = 24 * 60 * 60;
constexpr long kMaxStepFrames = 24 * 60 * 60 * 60;

// Reads a script file (or a pipe) of at most kMaxScriptBytes; false with the
// reason in error for a folder, a file too large (/dev/zero) or a read error.
bool readScriptFile(const std::string& file, std::string& text, std::string& error);
// The same from a stream already open (standard input: a pipe or a socket,
// which cannot be opened again by name), NAME standing for it in messages.
bool readScriptStream(std::istream& in, const std::string& name, std::string& text, std::string& error);

// What parseScript says of a text larger than kMaxScriptBytes.
std::string scriptTooLargeMessage(const std::string& name);

// Parses the text; on the first bad line returns false and sets error to
// "NAME:LINE: what is wrong" (a bad token is quoted to at most 80 bytes).
bool parseScript(const std::string& text, const std::string& name, Script& out, std::string& error);

// Where a script's screenshots (PNG bytes) and dumps (JSON text) go, under
// the FILE names the script gives.
class ScriptOutput {
public:
    virtual ~ScriptOutput() = default;
    // How NAME is shown in messages and listed (a path, or the name itself).
    virtual std::string where(const std::string& name) const = 0;
    // Keeps BYTES as NAME, a WHAT ("screenshot", "dump"); false with what
    // went wrong in problem.
    virtual bool keep(const char* what, const std::string& name, const std::string& bytes, std::string& problem) = 0;
};

// Files in a folder (created when missing).
class FolderOutput : public ScriptOutput {
public:
    explicit FolderOutput(std::string dir) : dir_(std::move(dir)) {}
    std::string where(const std::string& name) const override;
    bool keep(const char* what, const std::string& name, const std::string& bytes, std::string& problem) override;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// The text of a dump as the driver keeps it: indented by two, text that is
// not UTF-8 (a settings key, a file name) with U+FFFD in place of its broken
// bytes rather than stopping the run.
std::string dumpText(const nlohmann::json& dump);

// Runs a parsed script on a booted host, keeping screenshots and dumps in an
// output (a folder: outDir, created when missing). Returns false with
// "NAME:LINE: ..." when a file cannot be written or a named point is not on
// screen.
class ScriptRunner {
public:
    ScriptRunner(DriverHost& host, std::string outDir);
    ScriptRunner(DriverHost& host, ScriptOutput& output);
    bool run(const Script& script, std::string& error);

    // The same a part at a time, for a host that finishes a lost surface
    // later: runs from where it stopped until the end (Done), a failure
    // (Failed, error set) or a surface the host is still making (Waiting:
    // call resume again once it is back).
    enum class State { Done, Failed, Waiting };
    State resume(const Script& script, std::string& error);
    // How many commands have run (or, while Waiting, the surface's included).
    size_t position() const { return next_; }

    // Where the screenshots went so far, in order (paths in a folder).
    const std::vector<std::string>& screenshots() const { return screenshots_; }

    // The built-in autoplay on art that lacks pictures (an artist's first
    // folder): when a named point is not on screen and the art folder lacks,
    // or cannot read, any picture the script names, the command touches where
    // a node showing that picture stands even if it is hidden, or is skipped
    // when no node shows it; the run goes on. With every named picture
    // readable the run still stops there, as any script does.
    void tolerateMissingArt(bool tolerate) { tolerateMissingArt_ = tolerate; }
    // What that tolerance met: the named pictures the art lacks (in the
    // script's order), and how many commands touched where their picture
    // would be or were skipped.
    const std::vector<std::string>& missingPictures() const { return missingPictures_; }
    int touchedUnseen() const { return touchedUnseen_; }
    int skippedUnseen() const { return skippedUnseen_; }
    // Lines run by the last run().
    size_t commandsRun() const { return commandsRun_; }

private:
    DriverHost& host_;
    std::unique_ptr<FolderOutput> folder_;
    ScriptOutput& output_;
    std::vector<std::string> screenshots_;
    size_t next_ = 0;  // the command resume() runs next
    bool tolerateMissingArt_ = false;
    bool artChecked_ = false;
    std::vector<std::string> missingPictures_;
    int touchedUnseen_ = 0, skippedUnseen_ = 0;
    size_t commandsRun_ = 0;
    bool artLacksPictures(const Script& script);
    const Script* running_ = nullptr;
    bool runOne(const ScriptCommand& c, std::string& problem);
    bool runNamed(const ScriptCommand& c, std::string& problem);
};

}  // namespace host
