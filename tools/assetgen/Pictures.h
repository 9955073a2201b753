// Renders one picture of the manifest.
#pragma once

#include "Manifest.h"
#include "render/Image.h"

namespace assetgen {

// Bump when the drawing changes, so up-to-date pictures are made again.
constexpr int kPictureVersion = 1;

eng::Image renderPicture(const PictureSpec& spec);

}  // namespace assetgen
