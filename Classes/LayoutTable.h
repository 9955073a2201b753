// Layout tables: a screen's plain pictures as constant rows, built by one loop.
//
//   static const PictureRow<MyLayer> rows[] = {
//       {&MyLayer::bg_, "bg.png", {512, 384}, 0, eng::kInvalidTag, ScaleKind::Stretched, 1,
//        onWidePhone, "bg_wide.png", ScaleKind::Unscaled},
//   };
//   addPictures(this, rows);
//
// Each row names the layer field that keeps the sprite, the picture, its
// design point, z-order, tag and scale; optionally a second picture (with its
// own scale) used while a condition holds.
#pragma once

#include <span>

#include "DesignSpace.h"
#include "engine/engine.h"

template <class Owner>
struct PictureRow {
    eng::Sprite* Owner::*field;  // null: the layer keeps no pointer
    const char* picture;
    eng::Vec2 at;                // design point
    int z;
    int tag;
    ScaleKind scale;
    float factor = 1;
    bool (*useOther)() = nullptr;  // when it answers true, the second picture shows
    const char* otherPicture = nullptr;
    ScaleKind otherScale = ScaleKind::Unscaled;
};

// Conditions for the second picture.
bool onWidePhone();
bool withSoundOff();

template <class Owner>
eng::Sprite* addPicture(Owner* owner, const PictureRow<Owner>& row) {
    const bool other = row.useOther && row.otherPicture && row.useOther();
    eng::Sprite* sprite = eng::Sprite::create(other ? row.otherPicture : row.picture);
    sprite->setPosition(designPoint(row.at));
    applyScale(sprite, other ? row.otherScale : row.scale, row.factor);
    owner->addChild(sprite, row.z, row.tag);
    if (row.field) owner->*row.field = sprite;
    return sprite;
}

template <class Owner>
void addPictures(Owner* owner, std::span<const PictureRow<Owner>> rows) {
    for (const PictureRow<Owner>& row : rows) addPicture(owner, row);
}
