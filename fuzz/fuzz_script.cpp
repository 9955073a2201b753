// Fuzz target: the headless driver's script parser. A script either parses or
// is refused with a message that names its line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::Script script;
    std::string error;
    if (!host::parseScript(text, "fuzz", script, error)) {
        if (error.rfind("fuzz:", 0) != 0) __builtin_trap();
        return 0;
    }
    for (const host::ScriptCommand& c : script.commands)
        if (c.line < 1 || c.verb.empty()) __builtin_trap();
    return 0;
}
