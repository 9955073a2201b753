// The small scene both renderers' render-texture tests draw: plain,
// mirrored, turned and faded sprites, as a photo of the game would hold, and
// the pixels that tell each one's orientation in the picture drawn.
#pragma once

#include <cstdint>

#include "picture_fixture.h"

namespace phototest {

// A 16 x 8 picture: red left half, blue right half, its top two rows white
// (so a turned or flipped copy shows which way up it is).
inline eng::Texture2D* marked(int w, int h) {
    using picturetest::rgba;
    return eng::Texture2D::createWithImage(picturetest::makeImage(w, h,
                                                                  [&](int x, int y) {
                                                                      if (y < 2) return rgba(255, 255, 255);
                                                                      return x < w / 2 ? rgba(255, 0, 0)
                                                                                       : rgba(0, 0, 255);
                                                                  }),
                                           "marked");
}

inline eng::Sprite* spriteAt(eng::Texture2D* tex, float x, float y) {
    eng::Sprite* s = eng::Sprite::createWithTexture(tex);
    s->setPosition(x, y);
    return s;
}

// Drawn into a 64 x 64 render texture.
inline eng::Node* photoGroup() {
    eng::Texture2D* tex = marked(16, 8);
    eng::Node* group = eng::Node::create();
    group->addChild(spriteAt(tex, 16, 48));
    eng::Sprite* mirrored = spriteAt(tex, 48, 48);
    mirrored->setScaleX(-1);  // blue left, red right
    group->addChild(mirrored);
    eng::Sprite* turned = spriteAt(tex, 16, 16);
    turned->setRotation(90);  // clockwise: the left half goes up
    group->addChild(turned);
    eng::Sprite* faded = spriteAt(scenetest::makeTexture(8, 8, "white"), 48, 16);
    faded->setColor(eng::Color3B{0, 255, 0});
    faded->setOpacity(128);
    group->addChild(faded);
    return group;
}

// Engine points (y up) in the 64 x 64 picture and what each must show.
struct Probe {
    const char* what;
    int x, y;
    uint32_t expected;
};
inline const Probe kPhotoProbes[] = {
    {"plain, left", 12, 48, picturetest::rgba(255, 0, 0)},
    {"plain, right", 20, 48, picturetest::rgba(0, 0, 255)},
    {"plain, top row", 12, 51, picturetest::rgba(255, 255, 255)},
    {"mirrored, left", 44, 48, picturetest::rgba(0, 0, 255)},
    {"mirrored, right", 52, 48, picturetest::rgba(255, 0, 0)},
    {"turned, top", 16, 21, picturetest::rgba(255, 0, 0)},
    {"turned, bottom", 16, 11, picturetest::rgba(0, 0, 255)},
    {"turned, its top row on the right", 19, 18, picturetest::rgba(255, 255, 255)},
    {"turned, not wide", 22, 16, picturetest::rgba(0, 0, 0, 0)},
    {"half clear", 48, 16, picturetest::rgba(0, 255, 0, 128)},
    {"nothing drawn", 32, 32, picturetest::rgba(0, 0, 0, 0)},
    {"nothing drawn, a corner", 0, 1, picturetest::rgba(0, 0, 0, 0)},
};

// Every probe of a 64 x 64 picture, its rows top first (row = 64 - y).
inline void expectPhotoProbes(const eng::Image& img, int tolerance) {
    for (const Probe& p : kPhotoProbes) {
        const uint32_t got = img.pixel(p.x, 64 - p.y);
        EXPECT_TRUE(picturetest::near(got, p.expected, tolerance)) << p.what << ": " << picturetest::hex(got);
    }
}

}  // namespace phototest
