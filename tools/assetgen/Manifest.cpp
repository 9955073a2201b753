/*
 * Turns tab-separated manifest text into a list of entries and collects a message for each thing
 * it can't accept. A Parser cuts the text into lines and picks a method by the first field; that
 * method checks the fields, claims the output names and adds an entry, while a '+' line extends
 * the picture above it. Parsing goes on after a bad line, so one run can report many mistakes, and
 * a manifest comes back even when errors were added. Texture names are checked last, over the
 * whole list.
 */
#include "Manifest.h"

#include <cstdlib>
#include <set>

#include "Paint.h"
#include "Particles.h"
#include "Sounds.h"

namespace assetgen {
namespace {

// Empty fields count: two tabs in a row give an empty field between them, and an empty line gives
// one empty field, so f[0] is there for any line.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Keywords and numbers may carry stray blanks; names never lose theirs.
std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The whole text must be the number: in "12px" strtol stops at 'p' and the call fails. A number
// too big for long is clamped by strtol, and the range check refuses it. out is written only on
// success.
bool parseInt(const std::string& text, int lo, int hi, int& out) {
    std::string t = trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// "x,y,w,h" (or "x,y" when count is 2), whole numbers.
bool parseInts(const std::string& text, int count, int* out) {
    std::string rest = trimmed(text);
    for (int i = 0; i < count; ++i) {
        size_t comma = rest.find(',');
        bool last = i == count - 1;
        // A comma must follow each number but the last. With count 4, "1,2,3" fails at the third
        // number and "1,2,3,4,5" at the fourth; numbers read before that are already in out.
        if (last != (comma == std::string::npos)) return false;
        if (!parseInt(rest.substr(0, comma), -100000, 100000, out[i])) return false;
        if (!last) rest = rest.substr(comma + 1);
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Holds the state of one parse. run moves the manifest out, so a Parser serves for one text only,
// and the caller's error list must outlive it because just a reference is kept.
class Parser {
public:
    Parser(const std::string& fileName, std::vector<std::string>& errors)
        : file_(fileName), errors_(errors) {}

    Manifest run(const std::string& text) {
        // An editor's byte-order mark is not part of the first line.
        size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
        int lineNo = 0;
        // With <=, a text ending in a newline yields one more empty line, which parseLine skips.
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            ++lineNo;
            // Left in, the CR of a CR LF line end would become part of the last field, which may
            // be a name or a label.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            parseLine(line, lineNo);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        // Waits for the last line so that a plist line may come before the png line it uses. A
        // rejected png line counts as missing here, so its texture is reported too.
        checkTextures();
        return std::move(manifest_);
    }

private:
    std::string file_;
    std::vector<std::string>& errors_;
    Manifest manifest_;
    std::map<std::string, int> madeOn_;  // output name -> line
    bool lastWasPicture_ = false;

    void fail(int line, const std::string& message) {
        errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
    }

    // All kinds share one set of names, so a sound can't take a picture's name. emplace leaves an
    // existing record alone, so the message gives the line that claimed the name first. Call this
    // after the other checks, so that a line rejected by them reserves nothing.
    bool claimName(const std::string& name, int line) {
        if (!isSafeFileName(name)) {
            fail(line, "'" + name + "' is not a plain file name (no folders, no control characters)");
            return false;
        }
        auto [it, fresh] = madeOn_.emplace(name, line);
        if (!fresh) {
            fail(line, "'" + name + "' is already made on line " + std::to_string(it->second));
            return false;
        }
        return true;
    }

    void parseLine(const std::string& line, int lineNo) {
        // The '#' of a comment must be in the first column. Returning here leaves lastWasPicture_
        // as it was, so comments and blank lines may stand between a png line and its '+' lines.
        if (trimmed(line).empty() || line[0] == '#') return;
        std::vector<std::string> f = splitTabs(line);
        const std::string kind = trimmed(f[0]);
        bool picture = false;
        if (kind == "png") {
            picture = parsePicture(f, lineNo, line);
        } else if (kind == "+") {
            // A bad '+' line leaves the picture open for the next one, but after a rejected png
            // line each '+' is an error as well.
            parseExtra(f, lineNo, line);
            picture = lastWasPicture_;
        } else if (kind == "plist") {
            parseParticles(f, lineNo, line);
        } else if (kind == "sound") {
            parseSound(f, lineNo, line);
        } else if (kind == "skeletons") {
            parseSkeletons(f, lineNo, line);
        } else {
            fail(lineNo, "unknown kind '" + kind + "' (png, +, plist, sound or skeletons; fields are separated by tabs)");
        }
        lastWasPicture_ = picture;
    }

    // Fill in the returned entry at once: the next push_back may invalidate the reference.
    Entry& add(Entry::Kind kind, int lineNo, const std::string& name, const std::string& line) {
        Entry e;
        e.kind = kind;
        e.line = lineNo;
        e.name = name;
        e.source = line;
        manifest_.entries.push_back(std::move(e));
        return manifest_.entries.back();
    }

    bool parseShapeKind(const std::string& text, int lineNo, std::string& out) {
        out = trimmed(text);
        if (isKnownShape(out)) return true;
        fail(lineNo, "unknown shape '" + out + "' (" + knownShapeList() + ")");
        return false;
    }

    bool parseColourField(const std::string& text, int lineNo, Colour& out) {
        if (parseColour(trimmed(text), out)) return true;
        fail(lineNo, "colour '" + trimmed(text) + "' is not #rrggbb or #rrggbbaa");
        return false;
    }

    bool parsePicture(const std::vector<std::string>& f, int lineNo, const std::string& line) {
        if (f.size() < 7) {
            fail(lineNo, "png needs NAME, W, H, COLOUR, SHAPE and LABEL (got " + std::to_string(f.size() - 1) + " fields)");
            return false;
        }
        PictureSpec p;
        bool ok = true;
        if (!parseInt(f[2], 1, 4096, p.width) || !parseInt(f[3], 1, 4096, p.height)) {
            fail(lineNo, "png size must be whole numbers 1..4096, got '" + f[2] + "' x '" + f[3] + "'");
            ok = false;
        }
        // The call stands left of && so that it runs even when ok is already false, and one pass
        // reports the line's other bad fields too.
        ok = parseColourField(f[4], lineNo, p.main.colour) && ok;
        ok = parseShapeKind(f[5], lineNo, p.main.kind) && ok;
        // The main shape fills the picture unless a box option, read below, replaces this.
        p.main.box = {0, 0, p.width, p.height};
        p.label = f[6] == "-" ? std::string() : f[6];
        for (size_t i = 7; i < f.size(); ++i) ok = parseOption(trimmed(f[i]), lineNo, p) && ok;
        if (!ok || !claimName(f[1], lineNo)) return false;
        add(Entry::Kind::Picture, lineNo, f[1], line).picture = p;
        return true;
    }

    // Key and value are tested together, so a known key with a bad value, such as labelsize=9,
    // falls through to the error at the end. border and labelsize have empty bodies because
    // parseInt has already stored the number in p. An option given twice keeps the later value.
    bool parseOption(const std::string& opt, int lineNo, PictureSpec& p) {
        size_t eq = opt.find('=');
        std::string key = opt.substr(0, eq), value = eq == std::string::npos ? "" : opt.substr(eq + 1);
        int v[4];
        if (key == "mirror" && eq == std::string::npos) {
            p.mirrorLabel = true;
        } else if (key == "box" && parseInts(value, 4, v) && v[2] > 0 && v[3] > 0) {
            p.main.box = {v[0], v[1], v[2], v[3]};
        } else if (key == "labelat" && parseInts(value, 2, v)) {
            p.hasLabelAt = true;
            p.labelX = v[0];
            p.labelY = v[1];
        } else if (key == "ink" && parseColour(value, p.ink)) {
            p.hasInk = true;
        } else if (key == "to" && parseColour(value, p.to)) {
            p.hasTo = true;
        } else if (key == "border" && parseInt(value, 0, 64, p.border)) {
        } else if (key == "labelsize" && parseInt(value, 1, 6, p.labelSize)) {
        } else {
            fail(lineNo, "bad option '" + opt +
                             "' (box=X,Y,W,H  labelat=X,Y  labelsize=1..6  ink=#rrggbb  to=#rrggbb  border=N  mirror)");
            return false;
        }
        return true;
    }

    void parseExtra(const std::vector<std::string>& f, int lineNo, const std::string& line) {
        if (!lastWasPicture_ || manifest_.entries.empty()) {
            fail(lineNo, "a '+' line adds a shape to the png line above it, and there is none");
            return;
        }
        if (f.size() != 4) {
            fail(lineNo, "'+' needs SHAPE, COLOUR and X,Y,W,H");
            return;
        }
        Shape s;
        int v[4];
        bool ok = parseShapeKind(f[1], lineNo, s.kind);
        ok = parseColourField(f[2], lineNo, s.colour) && ok;
        if (!parseInts(f[3], 4, v) || v[2] <= 0 || v[3] <= 0) {
            fail(lineNo, "box '" + f[3] + "' is not X,Y,W,H with W and H above 0");
            ok = false;
        }
        if (!ok) return;
        s.box = {v[0], v[1], v[2], v[3]};
        // The check of lastWasPicture_ above ensures that the last entry is the png line's. source
        // grows along with the shapes, so it holds each accepted line that makes up the picture.
        Entry& e = manifest_.entries.back();
        e.picture.extras.push_back(s);
        e.source += "\n" + line;
    }

    void parseParticles(const std::vector<std::string>& f, int lineNo, const std::string& line) {
        if (f.size() < 4) {
            fail(lineNo, "plist needs NAME, TEXTURE and PRESET");
            return;
        }
        ParticleSpec p;
        p.texture = f[2];
        p.preset = trimmed(f[3]);
        bool ok = true;
        if (!isKnownParticlePreset(p.preset)) {
            fail(lineNo, "unknown particle preset '" + p.preset + "' (" + knownParticlePresetList() + ")");
            ok = false;
        }
        for (size_t i = 4; i < f.size(); ++i) {
            std::string kv = trimmed(f[i]), why;
            size_t eq = kv.find('=');
            std::string key = kv.substr(0, eq), value = eq == std::string::npos ? "" : kv.substr(eq + 1);
            // Without '=' the setting never reaches checkParticleOverride, so why stays empty and
            // the message has no reason to add.
            if (eq == std::string::npos || !checkParticleOverride(key, value, why)) {
                fail(lineNo, "bad particle setting '" + kv + "'" + (why.empty() ? "" : ": " + why));
                ok = false;
                continue;
            }
            p.overrides.emplace_back(key, value);
        }
        if (!ok || !claimName(f[1], lineNo)) return;
        add(Entry::Kind::Particles, lineNo, f[1], line).particles = p;
    }

    void parseSound(const std::vector<std::string>& f, int lineNo, const std::string& line) {
        if (f.size() < 3 || f.size() > 4) {
            fail(lineNo, "sound needs NAME, KIND (voice, effect or music) and maybe one more field");
            return;
        }
        SoundSpec s;
        const std::string kind = trimmed(f[2]);
        // A voice keeps this field as it stands, blanks included, and may leave it out; for music
        // an absent field fails as a number.
        s.param = f.size() == 4 ? f[3] : std::string();
        if (kind == "voice") {
            s.kind = SoundSpec::Kind::Voice;
        } else if (kind == "effect") {
            s.kind = SoundSpec::Kind::Effect;
            s.param = trimmed(s.param);
            if (!isKnownEffect(s.param)) {
                fail(lineNo, "unknown effect '" + s.param + "' (" + knownEffectList() + ")");
                return;
            }
        } else if (kind == "music") {
            s.kind = SoundSpec::Kind::Music;
            // tune serves the range check only. The parameter stays text, so "07" is stored as
            // "07" and not as 7.
            int tune = 0;
            if (!parseInt(s.param, 1, 99, tune)) {
                fail(lineNo, "music needs a tune number 1..99, got '" + s.param + "'");
                return;
            }
            s.param = trimmed(s.param);
        } else {
            fail(lineNo, "unknown sound kind '" + kind + "' (voice, effect or music)");
            return;
        }
        if (!claimName(f[1], lineNo)) return;
        add(Entry::Kind::Sound, lineNo, f[1], line).sound = s;
    }

    void parseSkeletons(const std::vector<std::string>& f, int lineNo, const std::string& line) {
        if (f.size() < 2) {
            fail(lineNo, "skeletons needs the names of the files the kitty skeleton writer makes");
            return;
        }
        std::vector<std::string> files;
        for (size_t i = 1; i < f.size(); ++i) {
            // Claiming the names one by one also catches a name given twice on this line.
            if (!claimName(f[i], lineNo)) return;
            files.push_back(f[i]);
        }
        add(Entry::Kind::Skeletons, lineNo, "", line).skeletonFiles = files;
    }

    // A particle file whose texture nobody makes would draw nothing.
    void checkTextures() {
        std::set<std::string> pictures;
        for (const Entry& e : manifest_.entries)
            if (e.kind == Entry::Kind::Picture) pictures.insert(e.name);
        for (const Entry& e : manifest_.entries)
            if (e.kind == Entry::Kind::Particles && !pictures.count(e.particles.texture))
                fail(e.line, "texture '" + e.particles.texture + "' is not made by any png line");
    }
};

}  // namespace

Manifest parseManifest(const std::string& text, const std::string& fileName,
                       std::vector<std::string>& errors) {
    return Parser(fileName, errors).run(text);
}

// Refuses names that would leave the output folder or clash with the generator's own. The suffix
// must stay the same as the one writeFileAtomically adds to its temporary files.
bool isSafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.rfind(".assetgen", 0) == 0) return false;
    const std::string part = ".assetgen-part";  // the generator's unfinished files
    if (name.size() >= part.size() && name.compare(name.size() - part.size(), part.size(), part) == 0) return false;
    // unsigned char matters: where char is signed, the bytes of an accented UTF-8 letter are
    // negative and would pass for control characters.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// Takes the text after the last underscore and drops a lower-case ".mp3": "a_01_Good job.mp3"
// gives "Good job". Another extension stays in the text.
std::string spokenText(const std::string& fileName) {
    std::string words = fileName;
    size_t underscore = words.rfind('_');
    if (underscore != std::string::npos) words = words.substr(underscore + 1);
    size_t dot = words.rfind('.');
    if (dot != std::string::npos && words.substr(dot) == ".mp3") words.resize(dot);
    return trimmed(words);
}

// Reads pairs of digits: for "#ff8000", i = 0, 2 and 4 give 255, 128 and 0, and alpha keeps its
// preset 255. Nine characters add a fourth pair at i = 6, the alpha. out is untouched on failure.
bool parseColour(const std::string& text, Colour& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace assetgen
