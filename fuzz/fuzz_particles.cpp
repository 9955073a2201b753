// Fuzz target: the particle definition reader, then the system it makes run
// for a few hundred updates (frames of every length a game sees, and a few
// odd ones) with a draw after each, as in a scene. The draw's batch must
// stay inside its vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Geometry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace {

// Checks each batch the system hands over, and draws nothing.
class CheckingRenderer : public eng::Renderer {
public:
    void beginFrame() override {}
    void endFrame() override {}
    void drawTriangles(eng::Texture2D*, const eng::Vertex* vertices, int vertexCount, const uint16_t* indices,
                       int indexCount, eng::BlendMode) override {
        if (vertexCount < 0 || indexCount < 0 || indexCount % 3 != 0) std::abort();
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) std::abort();
        for (int i = 0; i < vertexCount; ++i) sink_ += vertices[i].x + vertices[i].y;  // every vertex is read
    }
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
    void setTarget(eng::RenderTexture*) override {}
    bool readPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
    void invalidateTextures() override {}
    long trianglesThisFrame() const override { return 0; }

private:
    float sink_ = 0;
};

// The picture the generated particle files name, so that their systems draw.
void givePicture() {
    static bool given = false;
    if (given) return;
    given = true;
    const std::string dir = (std::filesystem::temp_directory_path() / "wb-fuzz-particles").string();
    std::filesystem::create_directories(dir);
    eng::Image dot;
    dot.width = dot.height = 4;
    dot.rgba.assign(4 * 4 * 4, 255);
    for (const char* name : {"particle_star.png", "particle_spark.png", "particle_heart.png", "particle_drop.png",
                             "particle_crumb.png", "particle_note.png"})
        eng::savePng(dot, dir + "/" + name);
    eng::FileUtils::instance().setSearchPaths({dir});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    givePicture();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    eng::ParticleSystem::Definition def;
    eng::ParticleSystem::parseDefinition(bytes, def);

    auto* system = new eng::ParticleSystem();
    if (system->initWithText(bytes, "fuzz.plist")) {
        CheckingRenderer renderer;
        const float frames[] = {1 / 60.0f, 1 / 30.0f, 0.25f, 0, 1 / 60.0f, 2.0f};
        for (int i = 0; i < 300; ++i) {
            system->update(frames[i % 6]);
            system->draw(renderer, eng::AffineTransform{});
            if (system->getParticleCount() > size_t(system->definition().maxParticles)) std::abort();
            if (i == 150) system->resetSystem();
        }
    }
    system->release();
    return 0;
}
