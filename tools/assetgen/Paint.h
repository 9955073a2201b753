// Painting simple shapes and labels into an RGBA picture, with soft edges.
#pragma once

#include <functional>
#include <string>

#include "Manifest.h"
#include "render/Image.h"

namespace assetgen {

// Shapes: rect, rounded, ellipse, triangle (pointing up), triangle-down,
// triangle-left, triangle-right (pointing that way), slant-left and
// slant-right (base at the bottom, apex leaning to that side: ears), heart,
// star, ring (ellipse outline), frame (rectangle outline), gradient (top
// colour to a second colour), hidden (nothing at all: a transparent hit box)
// and none (nothing, but the label is still drawn).
bool isKnownShape(const std::string& kind);
std::string knownShapeList();

eng::Image blankImage(int width, int height);

// Paints a filled shape into its box. lineWidth is the thickness of ring and
// frame; for a gradient, `to` is the bottom colour.
void paintShape(eng::Image& img, const std::string& kind, const Box& box, Colour colour,
                int lineWidth, Colour to);

// Paints a shape with a darker rim of `border` pixels (0: no rim).
void paintShapeWithRim(eng::Image& img, const std::string& kind, const Box& box, Colour colour,
                       int border, Colour to);

// Whether a label's box (pixels, top-left corner and size) may go there.
using LabelFits = std::function<bool(const Box&)>;

// Writes text centred on (cx, cy) as large as fits in maxWidth x maxHeight
// (at most maxScale times the font's own size) and where `fits` allows (when
// given), wrapping at blanks when that lets it be larger, each line centred,
// with a one-pixel outline in the opposite shade so it reads on any colour.
// mirrored draws it flipped left to right in the same place (for pictures the
// game shows mirrored). False if even the smallest size does not fit (then
// nothing is drawn).
bool paintLabel(eng::Image& img, const std::string& text, int cx, int cy, int maxWidth,
                int maxHeight, int maxScale, Colour ink, bool mirrored, const LabelFits& fits = {});

// True when every pixel of rect lies inside the shape painted into `shape`
// (rounded corners, a ring's hole and a star's notches count as outside).
bool rectInsideShape(const std::string& kind, const Box& shape, const Box& rect);

// Black or white, whichever reads better on the colour.
Colour contrastingInk(Colour background);
Colour darker(Colour c, float factor);

}  // namespace assetgen
