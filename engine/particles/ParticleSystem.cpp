#include "particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Random.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"

namespace eng {
namespace {

using Definition = ParticleSystem::Definition;

// Each particle is four vertices of one 16-bit-indexed batch; a file cannot
// ask for more than that holds.
constexpr int kMaxParticles = 10000;
// Bounds of what a file may ask for (see README.md): far past any effect of
// the game, short of rates and lives that make no sense on a screen.
constexpr float kMaxEmissionRate = 10000;  // particles a second
constexpr float kMaxLife = 3600;           // seconds
constexpr float kPi = 3.14159265358979f;

// --- the keys of a definition file, one row each ----------------------------

struct NumberKey {
    const char* name;
    float& (*field)(Definition&);
};
const NumberKey kNumberKeys[] = {
    {"positionX", [](Definition& d) -> float& { return d.position.x; }},
    {"positionY", [](Definition& d) -> float& { return d.position.y; }},
    {"positionVarX", [](Definition& d) -> float& { return d.positionVar.x; }},
    {"positionVarY", [](Definition& d) -> float& { return d.positionVar.y; }},
    {"duration", [](Definition& d) -> float& { return d.duration; }},
    {"emissionRate", [](Definition& d) -> float& { return d.emissionRate; }},
    {"life", [](Definition& d) -> float& { return d.life; }},
    {"lifeVar", [](Definition& d) -> float& { return d.lifeVar; }},
    {"speed", [](Definition& d) -> float& { return d.speed; }},
    {"speedVar", [](Definition& d) -> float& { return d.speedVar; }},
    {"angle", [](Definition& d) -> float& { return d.angle; }},
    {"angleVar", [](Definition& d) -> float& { return d.angleVar; }},
    {"gravityX", [](Definition& d) -> float& { return d.gravity.x; }},
    {"gravityY", [](Definition& d) -> float& { return d.gravity.y; }},
    {"startSize", [](Definition& d) -> float& { return d.startSize; }},
    {"startSizeVar", [](Definition& d) -> float& { return d.startSizeVar; }},
    {"endSize", [](Definition& d) -> float& { return d.endSize; }},
    {"endSizeVar", [](Definition& d) -> float& { return d.endSizeVar; }},
    {"rotationStart", [](Definition& d) -> float& { return d.rotationStart; }},
    {"rotationStartVar", [](Definition& d) -> float& { return d.rotationStartVar; }},
    {"rotationEnd", [](Definition& d) -> float& { return d.rotationEnd; }},
    {"rotationEndVar", [](Definition& d) -> float& { return d.rotationEndVar; }},
};

struct ColorKey {
    const char* name;
    Color4F& (*field)(Definition&);
};
const ColorKey kColorKeys[] = {
    {"startColor", [](Definition& d) -> Color4F& { return d.startColor; }},
    {"startColorVar", [](Definition& d) -> Color4F& { return d.startColorVar; }},
    {"endColor", [](Definition& d) -> Color4F& { return d.endColor; }},
    {"endColorVar", [](Definition& d) -> Color4F& { return d.endColorVar; }},
};

// A whole-string number, nothing before or after it but blanks.
bool parseNumber(const char* text, float& out) {
    char* end = nullptr;
    float v = std::strtof(text, &end);
    if (end == text) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "r g b a", four numbers 0..1.
bool parseColor(const char* text, Color4F& out) {
    float v[4];
    const char* p = text;
    for (float& c : v) {
        char* end = nullptr;
        c = std::strtof(p, &end);
        if (end == p || !std::isfinite(c)) return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p != '\0') return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool isNumber(const pugi::xml_node& v) {
    return std::strcmp(v.name(), "real") == 0 || std::strcmp(v.name(), "integer") == 0;
}

// Applies one key/value pair; false when the value does not fit the key.
// Unknown keys are ignored so that files may carry notes of their own.
bool applyKey(const std::string& key, const pugi::xml_node& value, Definition& d) {
    const char* kind = value.name();
    const char* text = value.child_value();
    for (const NumberKey& row : kNumberKeys)
        if (key == row.name) return isNumber(value) && parseNumber(text, row.field(d));
    for (const ColorKey& row : kColorKeys)
        if (key == row.name) return std::strcmp(kind, "string") == 0 && parseColor(text, row.field(d));
    if (key == "maxParticles") {
        float n = 0;
        if (!isNumber(value) || !parseNumber(text, n) || n < 0) return false;
        d.maxParticles = int(std::min(n, 1e9f));  // brought into its bounds with the rates and lives
        return true;
    }
    if (key == "texture") {
        if (std::strcmp(kind, "string") != 0) return false;
        d.texture = text;
        return true;
    }
    if (key == "additive") {
        if (std::strcmp(kind, "true") == 0) d.additive = true;
        else if (std::strcmp(kind, "false") == 0) d.additive = false;
        else return false;
        return true;
    }
    return true;
}

Color4F clamp01(Color4F c) {
    auto f = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

Color4F varied(Color4F base, Color4F var) {
    return clamp01({base.r + var.r * randomMinus1To1(), base.g + var.g * randomMinus1To1(),
                    base.b + var.b * randomMinus1To1(), base.a + var.a * randomMinus1To1()});
}

// Files that did not parse, by full path, with the stamp they had then: a
// broken file used again is not read and parsed again until it changes.
std::map<std::string, std::string>& brokenFiles() {
    static auto* files = new std::map<std::string, std::string>();
    return *files;
}

}  // namespace

void ParticleSystem::forgetBrokenFiles() { brokenFiles().clear(); }

std::vector<std::string> ParticleSystem::clampDefinition(Definition& d) {
    float maxParticles = float(d.maxParticles);
    struct Bound {
        const char* name;
        float& value;
        float low, high;
    };
    const Bound bounds[] = {
        {"maxParticles", maxParticles, 0, float(kMaxParticles)},
        {"emissionRate", d.emissionRate, 0, kMaxEmissionRate},
        {"life", d.life, 0, kMaxLife},
        {"lifeVar", d.lifeVar, 0, kMaxLife},
    };
    std::vector<std::string> outside;
    for (const Bound& b : bounds) {
        if (b.value >= b.low && b.value <= b.high) continue;
        char text[128];
        std::snprintf(text, sizeof text, "%s %g outside %g..%g", b.name, double(b.value), double(b.low),
                      double(b.high));
        outside.push_back(text);
        b.value = std::clamp(b.value, b.low, b.high);
    }
    d.maxParticles = int(maxParticles);
    return outside;
}

bool ParticleSystem::parseDefinition(const std::string& bytes, Definition& def) {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) return false;
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return false;

    Definition d = def;
    for (pugi::xml_node node = dict.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        if (std::strcmp(node.name(), "key") != 0) return false;
        pugi::xml_node value = node.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value || !applyKey(node.child_value(), value, d)) return false;
        node = value;
    }
    def = d;
    return true;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    system->initWithFile(plistFile);  // a missing or broken file still makes a (silent) node
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    file_ = plistFile;
    const std::string path = FileUtils::instance().fullPathForFilename(plistFile);
    const std::string stamp = path.empty() ? "" : FileUtils::fileStamp(path);
    if (auto broken = brokenFiles().find(path); !path.empty() && broken != brokenFiles().end() && broken->second == stamp)
        return true;  // logged when it broke
    // The name goes to the reader as it was given: the reader searches the
    // folders itself, and a relative folder put in front twice finds nothing.
    auto bytes = path.empty() ? std::nullopt : FileUtils::instance().getFileData(plistFile);
    if (!bytes) {
        logOnce(plistFile, "missing asset: %s", plistFile.c_str());
        return true;
    }
    if (!initWithText(*bytes, plistFile)) brokenFiles()[path] = stamp;
    return true;
}

bool ParticleSystem::initWithText(const std::string& text, const std::string& name) {
    file_ = name;
    Definition def;
    if (!parseDefinition(text, def)) {
        logOnce(name, "broken asset: %s (not a particle definition)", name.c_str());
        return false;
    }
    if (const std::vector<std::string> outside = clampDefinition(def); !outside.empty()) {
        std::string all;
        for (const std::string& value : outside) all += (all.empty() ? "" : ", ") + value;
        logOnce(name, "broken asset: %s (%s: clamped)", name.c_str(), all.c_str());
    }
    def_ = def;
    loaded_ = true;
    setPosition(def_.position);
    duration_ = def_.duration;
    emissionRate_ = def_.emissionRate > 0 ? def_.emissionRate
                    : def_.life > 0       ? float(def_.maxParticles) / def_.life
                                          : 0;
    if (texture_) texture_->release();
    texture_ = def_.texture.empty() ? nullptr : TextureCache::instance().addImage(def_.texture);
    if (texture_) texture_->retain();
    particles_.reserve(size_t(std::min(def_.maxParticles, 500)));
    active_ = true;
    return true;
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    ended_ = true;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = loaded_;
    ended_ = false;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::emitOne() {
    const Definition& d = def_;
    Particle p;
    p.life = d.life + d.lifeVar * randomMinus1To1();
    p.pos = {d.positionVar.x * randomMinus1To1(), d.positionVar.y * randomMinus1To1()};

    Color4F start = varied(d.startColor, d.startColorVar);
    Color4F end = varied(d.endColor, d.endColorVar);

    float startSize = std::max(0.0f, d.startSize + d.startSizeVar * randomMinus1To1());
    float endSize = d.endSize < 0 ? startSize : std::max(0.0f, d.endSize + d.endSizeVar * randomMinus1To1());
    float startSpin = d.rotationStart + d.rotationStartVar * randomMinus1To1();
    float endSpin = d.rotationEnd + d.rotationEndVar * randomMinus1To1();

    float angle = (d.angle + d.angleVar * randomMinus1To1()) * kPi / 180;
    float speed = d.speed + d.speedVar * randomMinus1To1();
    if (p.life <= 0) return;  // born dead: counts as emitted, never shows

    p.dir = Vec2{std::cos(angle), std::sin(angle)} * speed;
    p.color = start;
    p.deltaColor = {(end.r - start.r) / p.life, (end.g - start.g) / p.life, (end.b - start.b) / p.life,
                    (end.a - start.a) / p.life};
    p.size = startSize;
    p.deltaSize = (endSize - startSize) / p.life;
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / p.life;
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    if (active_ && emissionRate_ > 0 && particles_.size() < size_t(def_.maxParticles)) {
        // The births owed, at most as many as there is room for, taken off
        // the counter in one step: a loop subtracting `every` at a time never
        // ends once `every` is below the counter's float step.
        const float every = 1 / emissionRate_;
        const size_t room = size_t(def_.maxParticles) - particles_.size();
        emitCounter_ += dt;
        const double owed = every > 0 ? std::floor(double(emitCounter_) / double(every)) : double(room);
        const size_t births = owed < double(room) ? size_t(owed) : room;
        for (size_t i = 0; i < births; ++i) emitOne();
        emitCounter_ -= float(double(births) * double(every));
        // Births that found no room are let go, not owed for later.
        if (births == room || emitCounter_ < 0) emitCounter_ = std::clamp(emitCounter_, 0.0f, every);
    }
    elapsed_ += dt;
    if (!ended_ && duration_ >= 0 && elapsed_ >= duration_) stopSystem();

    Vec2 gravity = def_.gravity;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            particles_[i] = particles_.back();  // order does not matter: swap out the dead
            particles_.pop_back();
            continue;
        }
        p.dir += gravity * dt;
        p.pos += p.dir * dt;
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                   p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Finished: nothing more to emit and nothing left in the air. The
    // scheduler keeps this node alive until the update returns.
    if (autoRemove_ && ended_ && particles_.empty() && parent_) {
        RefGuard keep(this);
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (particles_.empty()) return;
    if (!def_.texture.empty() && !texture_) return;  // its picture is missing: show nothing

    vertices_.clear();
    indices_.clear();
    float nodeAlpha = opacity_ / 255.0f;
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        Color4F c = clamp01(p.color);
        float a = c.a * nodeAlpha;
        float k = opacityModifyRGB_ ? a : 1;
        auto byte = [](float v) { return uint8_t(std::lround(v * 255)); };
        uint8_t cr = byte(c.r * k), cg = byte(c.g * k), cb = byte(c.b * k), ca = byte(a);
        if (ca == 0) continue;  // faded out: nothing to draw

        // Rotation is clockwise, like a node's.
        float half = p.size / 2, rad = -p.rotation * kPi / 180;
        float cs = std::cos(rad) * half, sn = std::sin(rad) * half;
        const float corner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};  // BL, BR, TL, TR
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        auto base = uint16_t(vertices_.size());
        for (int i = 0; i < 4; ++i) {
            float x = corner[i][0], y = corner[i][1];
            Vec2 local{p.pos.x + x * cs - y * sn, p.pos.y + x * sn + y * cs};
            Vec2 w = nodeToWorld.apply(local);
            vertices_.push_back(Vertex{w.x, w.y, uv[i][0], uv[i][1], cr, cg, cb, ca});
        }
        for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices_.push_back(uint16_t(base + i));
    }
    if (indices_.empty()) return;
    r.drawTriangles(texture_, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()),
                    def_.additive ? BlendMode::Additive : BlendMode::Alpha);
}

void ParticleSystem::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["file"] = file_;
    out["active"] = active_;
}

}  // namespace eng
