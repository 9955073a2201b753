/*
 * Turns a named look into the text of a particle definition in plist form. A look is stored as a
 * short settings string that lists its differences from one common set of defaults.
 * particleDefinition splits both strings into key and value pairs, lays the preset over the
 * defaults and the caller's overrides over both, then writes the result in the fixed order of
 * allKeys. It does not check overrides while writing, so they have to pass checkParticleOverride
 * first, which works from the same key list and colour test.
 */
#include "Particles.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace assetgen {
namespace {

// Every key of a definition, in the order it is written.
const std::vector<std::string>& allKeys() {
    // Drives both the check of overrides and the output. A key added here also needs a value in
    // kDefaults: without one it is written with an empty value, and overrides for it are accepted
    // but dropped.
    static const std::vector<std::string> keys = {
        "texture",       "positionX",     "positionY",       "positionVarX",  "positionVarY",
        "duration",      "maxParticles",  "emissionRate",    "life",          "lifeVar",
        "speed",         "speedVar",      "angle",           "angleVar",      "gravityX",
        "gravityY",      "startSize",     "startSizeVar",    "endSize",       "endSizeVar",
        "startColor",    "startColorVar", "endColor",        "endColorVar",   "rotationStart",
        "rotationStartVar", "rotationEnd", "rotationEndVar", "additive"};
    return keys;
}

bool isColourKey(const std::string& k) {
    return k == "startColor" || k == "startColorVar" || k == "endColor" || k == "endColorVar";
}

struct Preset {
    const char* name;
    const char* settings;  // "key=value;key=value" over the common defaults
};

// Common to all looks; a preset only says how it differs.
constexpr const char* kDefaults =
    "positionX=0;positionY=0;positionVarX=0;positionVarY=0;duration=-1;maxParticles=50;"
    "emissionRate=20;life=1;lifeVar=0.2;speed=100;speedVar=20;angle=90;angleVar=20;"
    "gravityX=0;gravityY=0;startSize=24;startSizeVar=4;endSize=8;endSizeVar=2;"
    "startColor=1 1 1 1;startColorVar=0 0 0 0;endColor=1 1 1 0;endColorVar=0 0 0 0;"
    "rotationStart=0;rotationStartVar=0;rotationEnd=0;rotationEndVar=0;additive=false";

// A new row is all a new look needs, since the lookup, the list of names and the writer go through
// this table. Keys must be spelt as in kDefaults, because one that is not found there is dropped
// without a message.
constexpr Preset kPresets[] = {
    // pink hearts bursting out of the heart bar
    {"heart-burst", "duration=0.3;maxParticles=30;emissionRate=100;life=0.8;speed=140;speedVar=50;"
                    "angleVar=180;gravityY=-120;startSize=30;endSize=10;"
                    "startColor=1 0.35 0.55 1;endColor=1 0.6 0.75 0"},
    // hearts rising slowly for as long as the screen shows
    {"heart-rise", "maxParticles=40;emissionRate=8;life=3;lifeVar=0.6;speed=70;angleVar=25;"
                   "positionVarX=80;positionVarY=20;gravityY=15;startSize=34;endSize=20;"
                   "startColor=1 0.3 0.5 1;startColorVar=0 0.1 0.1 0;endColor=1 0.5 0.7 0;"
                   "rotationStartVar=20;rotationEndVar=20"},
    // golden glitter popping out once
    {"sparkle", "duration=0.6;maxParticles=60;emissionRate=120;life=0.8;lifeVar=0.3;speed=160;"
                "speedVar=60;angleVar=180;gravityY=-60;startSize=26;endSize=4;"
                "startColor=1 0.9 0.4 1;startColorVar=0 0.1 0.3 0;endColor=1 1 1 0;"
                "rotationEnd=180;rotationEndVar=90;additive=true"},
    // a quick ring of golden stars
    {"star-burst", "duration=0.4;maxParticles=40;emissionRate=100;life=0.7;speed=200;speedVar=40;"
                   "angleVar=180;startSize=30;endSize=6;startColor=1 0.85 0.2 1;"
                   "endColor=1 0.7 0.1 0;rotationEnd=360"},
    // blue stars falling from the top of the screen
    {"star-fall", "duration=1.2;maxParticles=40;emissionRate=35;life=1.6;speed=160;speedVar=50;"
                  "angle=270;angleVar=30;positionVarX=400;gravityY=-80;startSize=28;endSize=10;"
                  "startColor=0.4 0.7 1 1;startColorVar=0.1 0.1 0 0;endColor=0.6 0.8 1 0;rotationEnd=270"},
    // a small white puff
    {"pop", "duration=0.2;maxParticles=25;emissionRate=125;life=0.4;speed=180;speedVar=40;"
            "angleVar=180;startSize=22;endSize=2;startColor=1 1 1 1;endColor=1 1 0.8 0;additive=true"},
    // water spraying out of the shower head, down and to the left
    {"spray", "maxParticles=80;emissionRate=70;life=0.7;lifeVar=0.1;speed=240;speedVar=30;angle=225;"
              "angleVar=12;gravityY=-300;startSize=14;endSize=10;startColor=0.6 0.85 1 0.9;"
              "endColor=0.7 0.9 1 0.2"},
    // crumbs dropping from the kitty's mouth
    {"crumbs", "duration=1;maxParticles=30;emissionRate=25;life=0.9;speed=80;speedVar=30;angle=270;"
               "angleVar=45;gravityY=-400;startSize=10;startSizeVar=3;endSize=6;"
               "startColor=0.75 0.5 0.25 1;startColorVar=0.1 0.1 0.05 0;endColor=0.6 0.4 0.2 0.6"},
    // music notes floating up
    {"notes", "maxParticles=12;emissionRate=3;life=2.5;lifeVar=0.5;speed=55;angleVar=30;"
              "positionVarX=30;startSize=34;endSize=26;startColor=0.3 0.3 1 1;"
              "startColorVar=0.3 0.3 0 0;endColor=1 0.4 0.8 0;rotationStart=-15;rotationEnd=15;"
              "rotationEndVar=10"},
};

// Cuts at each ';' and then at the first '=' of the item, so "life=1;lifeVar=0.2" gives (life, 1)
// and (lifeVar, 0.2). Blanks are kept, which colour values such as "1 1 1 0" need. Each item must
// hold an '='.
std::vector<std::pair<std::string, std::string>> splitSettings(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ';')) {
        size_t eq = item.find('=');
        out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
    return out;
}

const Preset* findPreset(const std::string& name) {
    for (const Preset& p : kPresets)
        if (name == p.name) return &p;
    return nullptr;
}

bool isNumber(const std::string& s, double& v) {
    // strtod reads nothing from an empty string and leaves end on the terminator, which the test
    // below would take for success. "1.5x" fails because end stops at the x.
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return *end == '\0';
}

// One pass over the input, so the ampersand of an entity just written is not escaped a second
// time.
std::string xmlEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

bool isKnownParticlePreset(const std::string& preset) { return findPreset(preset) != nullptr; }

std::string knownParticlePresetList() {
    std::string list;
    for (const Preset& p : kPresets) list += (list.empty() ? "" : ", ") + std::string(p.name);
    return list;
}

bool checkParticleOverride(const std::string& key, const std::string& value, std::string& why) {
    const auto& keys = allKeys();
    // The texture is in allKeys too, so it has to be refused before the lookup; otherwise it would
    // get as far as the number test.
    if (key == "texture") {
        why = "the texture is the plist line's third field";
        return false;
    }
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        why = "unknown key";
        return false;
    }
    double v = 0;
    if (key == "additive") {
        if (value == "true" || value == "false") return true;
        why = "additive is true or false";
        return false;
    }
    if (isColourKey(key)) {
        std::stringstream in(value);
        std::string part;
        int parts = 0;
        // Any run of blanks separates two parts. "1 0.5 0 1" passes, "1 0.5 0" ends with three
        // parts and is refused, and "1 2 0 1" fails at the 2 before the count matters.
        while (in >> part) {
            if (!isNumber(part, v) || v < 0 || v > 1) {
                why = "colour parts are numbers 0..1";
                return false;
            }
            ++parts;
        }
        if (parts == 4) return true;
        why = "a colour is \"r g b a\"";
        return false;
    }
    if (isNumber(value, v)) return true;
    why = "not a number";
    return false;
}

std::string particleDefinition(const ParticleSpec& want) {
    std::vector<std::pair<std::string, std::string>> values = splitSettings(kDefaults);
    // Replaces the value of a key that the defaults already hold; other keys change nothing.
    auto set = [&](const std::string& k, const std::string& v) {
        for (auto& kv : values)
            if (kv.first == k) kv.second = v;
    };
    // Later layers win. For heart-burst, speed goes from the default 100 to 140, and an override
    // speed=90 would make it 90. An unknown preset leaves the plain defaults.
    if (const Preset* p = findPreset(want.preset))
        for (const auto& [k, v] : splitSettings(p->settings)) set(k, v);
    for (const auto& [k, v] : want.overrides) set(k, v);

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    out += "    <key>texture</key><string>" + xmlEscaped(want.texture) + "</string>\n";
    for (const std::string& key : allKeys()) {
        // Already written above, from the spec and not from the settings.
        if (key == "texture") continue;
        std::string value;
        for (const auto& kv : values)
            if (kv.first == key) value = kv.second;
        out += "    <key>" + key + "</key>";
        // A plist boolean is an element of its own, so the word is not written as text; a value
        // other than "true" comes out as false.
        if (key == "additive") out += value == "true" ? "<true/>" : "<false/>";
        else if (isColourKey(key)) out += "<string>" + value + "</string>";
        else out += "<real>" + value + "</real>";
        out += "\n";
    }
    out += "</dict>\n</plist>\n";
    return out;
}

}  // namespace assetgen
