// A running scene with a temporary asset/writable folder and, on demand, a
// software renderer, for the picture and particle tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "scene_fixture.h"

namespace picturetest {

// 0xRRGGBBAA
inline uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}

inline eng::Image makeImage(int w, int h, const std::function<uint32_t(int, int)>& colorAt) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colorAt(x, y);
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(c >> 24), p[1] = uint8_t(c >> 16), p[2] = uint8_t(c >> 8), p[3] = uint8_t(c);
        }
    return img;
}

// Whether two colours differ by at most tol in every channel.
inline bool near(uint32_t a, uint32_t b, int tol = 3) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tol) return false;
    return true;
}

inline std::string hex(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", c);
    return buf;
}

// The log lines recorded so far that contain text.
inline int logLinesWith(const std::string& text) {
    int n = 0;
    for (const auto& e : eng::events::all())
        if (e.value("kind", "") == "log" && e.value("text", "").find(text) != std::string::npos) ++n;
    return n;
}

class PictureTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        char pattern[] = "/tmp/wb-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dirPath = std::string(pattern) + "/";
        eng::FileUtils::instance().setSearchPaths({dirPath});
        eng::FileUtils::instance().setWritablePath(dirPath);
    }
    void TearDown() override {
        SceneTest::TearDown();
        renderer.reset();
        eng::FileUtils::instance().setSearchPaths({"./"});
        eng::FileUtils::instance().setWritablePath("./");
        std::error_code ec;
        std::filesystem::remove_all(dirPath, ec);
    }

    // A software renderer of w x h pixels, drawn into by the director; the
    // view's frame is the surface (a design resolution already set stays).
    eng::SoftwareRenderer& useSurface(int w, int h) {
        dir()->setRenderer(nullptr);
        eng::GLView::sharedOpenGLView()->setFrameSize(float(w), float(h));
        renderer = eng::createSoftwareRenderer(w, h);
        EXPECT_NE(renderer, nullptr);
        dir()->setRenderer(renderer.get());
        return *renderer;
    }

    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dirPath + name, std::ios::binary) << bytes;
    }
    void writePng(const std::string& name, const eng::Image& img) {
        ASSERT_TRUE(eng::savePng(img, dirPath + name)) << name;
    }
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(dirPath))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The current surface as an image (top row first).
    eng::Image screen() {
        eng::Image img;
        EXPECT_TRUE(renderer->readPixels(img.width, img.height, img.rgba));
        return img;
    }

    std::string dirPath;
    std::unique_ptr<eng::SoftwareRenderer> renderer;
};

}  // namespace picturetest
