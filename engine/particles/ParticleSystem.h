// A gravity particle emitter read from a definition file (a plist of our own
// keys, see README.md in this folder). A missing or broken file gives a
// system that emits nothing.
#pragma once

#include <string>
#include <vector>

#include "render/Renderer.h"
#include "scene/Node.h"

namespace eng {

class Texture2D;

class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);
    bool initWithFile(const std::string& plistFile);
    // The same from a definition's text in memory, NAME standing for its file
    // in messages; false (and a silent system) when the text is broken.
    bool initWithText(const std::string& text, const std::string& name);
    ~ParticleSystem() override;

    // A loaded system is active (emitting) from the start; it emits once it is
    // in the running scene. Particles live in the node's own space.
    void stopSystem();    // stops emitting; live particles fly on
    void resetSystem();   // starts emitting again from time 0, clears live particles
    bool isActive() const { return active_; }
    void setDuration(float seconds) { duration_ = seconds; }  // -1 = forever
    float getDuration() const { return duration_; }
    // Finished = stopped or past its duration, with no live particle left;
    // then the system leaves its parent.
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setOpacityModifyRGB(bool m) { opacityModifyRGB_ = m; }
    bool isOpacityModifyRGB() const { return opacityModifyRGB_; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    size_t getParticleCount() const { return particles_.size(); }
    const std::string& getFile() const { return file_; }
    // Whether the file loaded; a broken system still exists but emits nothing.
    bool isLoaded() const { return loaded_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;
    const char* typeName() const override { return "ParticleSystem"; }
    void describe(nlohmann::json& out) const override;

    struct Definition {
        std::string texture;
        Vec2 position, positionVar;
        float duration = -1;
        int maxParticles = 100;
        float emissionRate = 10;  // particles a second; 0 = maxParticles / life
        float life = 1, lifeVar = 0;
        float speed = 100, speedVar = 0;
        float angle = 90, angleVar = 0;  // degrees, counter-clockwise from +x
        Vec2 gravity;
        float startSize = 16, startSizeVar = 0, endSize = 16, endSizeVar = 0;
        Color4F startColor, endColor;                           // white, opaque
        Color4F startColorVar{0, 0, 0, 0}, endColorVar{0, 0, 0, 0};  // no variance
        float rotationStart = 0, rotationStartVar = 0, rotationEnd = 0, rotationEndVar = 0;
        bool additive = false;
    };
    const Definition& definition() const { return def_; }
    // Parses a definition; false on a broken file (def left untouched).
    static bool parseDefinition(const std::string& bytes, Definition& def);
    // Brings the values a screen cannot show (maxParticles, emissionRate,
    // life, lifeVar) into their bounds; one "KEY VALUE outside LOW..HIGH" for
    // each value that was outside them, in the order of README.md's table.
    static std::vector<std::string> clampDefinition(Definition& def);
    // A broken file is remembered (by path, size and time) and not read again
    // until it changes; this forgets them all.
    static void forgetBrokenFiles();

private:
    struct Particle {
        Vec2 pos, dir;
        float life, size, deltaSize, rotation, deltaRotation;
        Color4F color, deltaColor;
    };
    Definition def_;
    std::string file_;
    Texture2D* texture_ = nullptr;
    std::vector<Particle> particles_;
    float elapsed_ = 0, emitCounter_ = 0, duration_ = -1, emissionRate_ = 10;
    bool active_ = false, autoRemove_ = false, opacityModifyRGB_ = false, loaded_ = false;
    bool ended_ = false;  // stopped, or its duration is over (a broken system too)
    std::vector<Vertex> vertices_;  // the draw batch, kept to spare allocations
    std::vector<uint16_t> indices_;
    void emitOne();
};

}  // namespace eng
