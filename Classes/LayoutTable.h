// Layout tables: a screen's pictures as constant rows, built by one loop.
//
//   static const PictureRow<MyLayer> rows[] = {
//       {&MyLayer::bg_, "bg.png", {512, 384}, 0, eng::kInvalidTag, ScaleKind::Stretched, 1,
//        onWidePhone, "bg_wide.png", ScaleKind::Unscaled},
//       {.field = &MyLayer::hand_, .picture = "hand.png", .at = {251, 573}, .z = 100,
//        .rotation = 150, .visible = false},
//   };
//   addPictures(this, rows);
//
// Each row names the layer field that keeps the sprite, the picture, its
// design point, z-order, tag and scale; optionally a second picture (with its
// own scale and point) used while a condition holds; and the rarer looks
// (a per-axis stretch, a mirror, anchor, turn, opacity, visibility). Every
// field after the picture has a default, so a row written with designated
// initializers names only what it changes. Every scene's plain pictures use
// this one row type: the shared screens, the bath, the photo booth, the
// dress-up room and the dress-up kitty's parts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "DesignSpace.h"
#include "engine/engine.h"

template <class Owner>
struct PictureRow {
    eng::Sprite* Owner::*field = nullptr;  // null: the layer keeps no pointer
    const char* picture = nullptr;
    eng::Vec2 at{};                        // design point
    int z = 0;
    int tag = eng::kInvalidTag;
    ScaleKind scale = ScaleKind::Stretched;
    float factor = 1;                      // of either scale
    bool (*useOther)() = nullptr;          // when it answers true, the second picture shows
    const char* otherPicture = nullptr;
    ScaleKind otherScale = ScaleKind::Unscaled;
    std::optional<eng::Vec2> otherAt{};    // the second picture's design point; none: `at`
    eng::Vec2 stretch{1, 1};               // the first picture's scale, times this per axis
    bool mirrored = false;                 // horizontal scale turned over
    eng::Vec2 anchor{0.5f, 0.5f};
    float rotation = 0;
    uint8_t opacity = 255;
    bool visible = true;
};

// Conditions for the second picture.
bool onWidePhone();
bool withSoundOff();

// The row's sprite, placed and dressed, not yet added to any parent.
template <class Owner>
eng::Sprite* makePicture(const PictureRow<Owner>& row) {
    const bool other = row.useOther && row.otherPicture && row.useOther();
    eng::Sprite* sprite = eng::Sprite::create(other ? row.otherPicture : row.picture);
    sprite->setPosition(designPoint(other && row.otherAt ? *row.otherAt : row.at));
    eng::Vec2 scale = scaleFor(other ? row.otherScale : row.scale, row.factor);
    if (!other) scale = {scale.x * row.stretch.x, scale.y * row.stretch.y};
    if (row.mirrored) scale.x = -scale.x;
    sprite->setScaleX(scale.x);
    sprite->setScaleY(scale.y);
    sprite->setAnchorPoint(row.anchor);
    sprite->setRotation(row.rotation);
    sprite->setOpacity(row.opacity);
    sprite->setVisible(row.visible);
    return sprite;
}

// Adds the row's sprite to PARENT (null: the owner itself) and keeps it in
// the owner's field.
template <class Owner>
eng::Sprite* addPicture(Owner* owner, const PictureRow<Owner>& row, eng::Node* parent = nullptr) {
    eng::Sprite* sprite = makePicture(row);
    (parent ? parent : owner)->addChild(sprite, row.z, row.tag);
    if (row.field) owner->*row.field = sprite;
    return sprite;
}

template <class Owner>
void addPictures(Owner* owner, std::span<const PictureRow<Owner>> rows) {
    for (const PictureRow<Owner>& row : rows) addPicture(owner, row);
}
