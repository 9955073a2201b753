// wbTest.runScript(text): the driver's whole script language inside the
// page's test mode, parsed and run by the same code as the headless driver
// (platform/driver/Script), on the page's own game. Frames run as the page
// runs them; the canvas is drawn only for a screenshot, so a script runs at
// the speed of the game's update, not of the browser's WebGL.
//
// web_script.js drives it: wb_script_buffer(bytes) gives the place for the
// script's text (none when it is larger than the driver takes), then
// wb_script_start(name, keepBytes) parses and runs it. A `surface` line loses the WebGL
// context for real; the run stops there ("waiting"), and once the browser
// has given the context back web_script.js calls wb_script_resume() (or,
// when it does not within 20 s, wb_script_surface_not_back()).
// Each returns JSON text: {"state": "waiting"} or {"state": "done", "status",
// "error", "dumps": {NAME: dump}, "screenshots": {NAME: "data:image/png;base64,..."}}
// with the headless driver's exit status (0 done, 1 a run failure, 2 a bad
// script) and its "NAME:LINE: ..." text.
#include <emscripten.h>

#include <map>
#include <memory>
#include <string>

#include "DriverHost.h"
#include "GameBoot.h"
#include "Script.h"
#include "WebHost.h"
#include "engine/engine.h"
#include "engine/render/Image.h"

extern "C" {
// web_script.js: asks the browser to lose the canvas's WebGL context (and
// then give it back); 0 when it cannot.
int wb_script_lose_context();
}

namespace {

std::string base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2) v |= uint32_t(uint8_t(bytes[i + 2]));
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += n > 1 ? kDigits[(v >> 6) & 63] : '=';
        out += n > 2 ? kDigits[v & 63] : '=';
    }
    return out;
}

class PageHost : public host::DriverHost {
public:
    void frames(int n) override {
        for (int i = 0; i < n && !web::surfaceIsLost(); ++i) web::runPageFrame();
    }

    bool surfaceLost() override {
        if (wb_script_lose_context()) return false;  // the context comes back in its own event
        // A browser without the way to lose it: the engine's lost-surface path all the same.
        const eng::Size frame = eng::GLView::sharedOpenGLView()->getFrameSize();
        host::recreateSurface(int(frame.width), int(frame.height));
        return true;
    }

    bool screenshotPng(std::string& png) override {
        host::OnDemandRenderer* renderer = web::testRenderer();
        if (!renderer || web::surfaceIsLost()) return false;
        const bool was = renderer->isDrawing();
        renderer->setDrawing(true);
        eng::Director::getInstance()->drawScene();
        renderer->setDrawing(was);
        eng::Image img;
        if (!renderer->surface().readPixels(img.width, img.height, img.rgba) || img.empty()) return false;
        return eng::encodePng(img, png);
    }
};

// Dumps and screenshots kept by name, for the page's answer.
// The desktop's files go to a disk; the page holds them in its memory until
// the answer, so a script with many distinct names stops at this many bytes
// instead of running the tab out of memory.
constexpr size_t kMaxKeptBytes = size_t(128) << 20;

class PageOutput : public host::ScriptOutput {
public:
    std::map<std::string, std::string> dumps, screenshots;
    size_t limit = kMaxKeptBytes;
    std::string where(const std::string& name) const override { return name; }
    bool keep(const char* what, const std::string& name, const std::string& bytes, std::string& problem) override {
        std::map<std::string, std::string>& kind = std::string(what) == "dump" ? dumps : screenshots;
        const auto old = kind.find(name);
        const size_t after = kept_ - (old == kind.end() ? 0 : old->second.size()) + bytes.size();
        if (after > limit) {
            problem = std::string("cannot keep the ") + what + " '" + name + "': the page keeps at most " +
                      std::to_string(limit) + " bytes of screenshots and dumps";
            return false;
        }
        kind[name] = bytes;
        kept_ = after;
        return true;
    }

private:
    size_t kept_ = 0;
};

struct Run {
    std::string text;
    host::Script script;
    PageHost host;
    PageOutput output;
    std::unique_ptr<host::ScriptRunner> runner;
};

std::unique_ptr<Run> gRun;
bool gTooLarge = false;

std::string finish(int status, const std::string& error) {
    std::string out = "{\"state\":\"done\",\"status\":" + std::to_string(status) +
                      ",\"error\":" + nlohmann::json(error).dump() + ",\"dumps\":{";
    if (gRun) {
        const char* comma = "";
        for (const auto& [name, text] : gRun->output.dumps) {
            out += comma + nlohmann::json(name).dump() + ":" + text;
            comma = ",";
        }
        out += "},\"screenshots\":{";
        comma = "";
        for (const auto& [name, png] : gRun->output.screenshots) {
            out += comma + nlohmann::json(name).dump() + ":\"data:image/png;base64," + base64(png) + "\"";
            comma = ",";
        }
        out += "}}";
    } else {
        out += "},\"screenshots\":{}}";
    }
    if (host::OnDemandRenderer* r = web::testRenderer()) r->setDrawing(true);
    gRun.reset();
    return out;
}

// The answer stays valid until the next call.
const char* answer(std::string text) {
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

const char* proceed() {
    std::string error;
    switch (gRun->runner->resume(gRun->script, error)) {
        case host::ScriptRunner::State::Waiting: return answer("{\"state\":\"waiting\"}");
        case host::ScriptRunner::State::Failed: return answer(finish(1, error));
        case host::ScriptRunner::State::Done: break;
    }
    return answer(finish(0, ""));
}

}  // namespace

extern "C" {

// Room for a script of BYTES bytes (and its terminating zero); null when it is
// larger than the driver takes, which wb_script_start then reports.
EMSCRIPTEN_KEEPALIVE char* wb_script_buffer(double bytes) {
    gRun.reset();
    gTooLarge = bytes > double(host::kMaxScriptBytes);
    if (gTooLarge) return nullptr;
    gRun = std::make_unique<Run>();
    gRun->text.assign(size_t(bytes) + 1, '\0');
    return gRun->text.data();
}

// KEEPBYTES, when above 0, lowers what the page keeps (a test of the limit).
EMSCRIPTEN_KEEPALIVE const char* wb_script_start(const char* name, double keepBytes) {
    const std::string shown = name && *name ? name : "script";
    if (!web::inTestMode()) return answer(finish(2, "scripts run only in the page's test mode (?test=1)"));
    if (gTooLarge || !gRun) return answer(finish(2, host::scriptTooLargeMessage(shown)));
    gRun->text.pop_back();  // the terminating zero
    std::string error;
    if (!host::parseScript(gRun->text, shown, gRun->script, error)) return answer(finish(2, error));
    gRun->text.clear();
    if (keepBytes > 0 && keepBytes < double(kMaxKeptBytes)) gRun->output.limit = size_t(keepBytes);
    gRun->runner = std::make_unique<host::ScriptRunner>(gRun->host, gRun->output);
    // Frames draw nothing while the script runs: only its screenshots do.
    if (host::OnDemandRenderer* r = web::testRenderer()) r->setDrawing(false);
    return proceed();
}

// The browser did not give the context back in time: the run ends there, at
// the `surface` line.
EMSCRIPTEN_KEEPALIVE const char* wb_script_surface_not_back() {
    if (!gRun || !gRun->runner || gRun->runner->position() == 0) return answer(finish(2, "no script is waiting"));
    const host::ScriptCommand& c = gRun->script.commands[gRun->runner->position() - 1];
    return answer(finish(1, gRun->script.name + ":" + std::to_string(c.line) +
                                ": the browser did not give the WebGL context back"));
}

EMSCRIPTEN_KEEPALIVE const char* wb_script_resume() {
    if (!gRun || !gRun->runner) return answer(finish(2, "no script is waiting"));
    if (web::surfaceIsLost()) return answer("{\"state\":\"waiting\"}");
    return proceed();
}

}  // extern "C"
