// Renders one picture of the manifest.
#pragma once

#include "Manifest.h"
#include "render/Image.h"

namespace assetgen {

// Bump when the drawing (or the label font) changes, so that pictures made
// by an older generator are made again.
constexpr int kPictureVersion = 3;

eng::Image renderPicture(const PictureSpec& want);

}  // namespace assetgen
