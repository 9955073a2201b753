#include "Pictures.h"

#include <algorithm>

#include "Paint.h"

namespace assetgen {
namespace {

// Round shapes leave less room for text than their box.
bool isRound(const std::string& kind) {
    return kind == "ellipse" || kind == "heart" || kind == "star" || kind.rfind("triangle", 0) == 0 ||
           kind.rfind("slant", 0) == 0;
}

int autoBorder(const Shape& s) {
    if (s.kind == "gradient" || s.kind == "hidden" || s.kind == "none") return 0;
    return std::clamp(std::min(s.box.w, s.box.h) / 30, 1, 4);
}

void paintLabelFor(eng::Image& img, const PictureSpec& spec) {
    const Shape& m = spec.main;
    int cx = m.box.x + m.box.w / 2, cy = m.box.y + m.box.h / 2;
    int maxW = m.box.w - 4, maxH = m.box.h - 4;
    if (isRound(m.kind)) {
        maxW = m.box.w * 7 / 10;
        maxH = m.box.h * 6 / 10;
    }
    if (m.kind == "none") {
        cx = spec.width / 2;
        cy = spec.height / 2;
        maxW = spec.width - 4;
        maxH = spec.height - 4;
    }
    if (spec.hasLabelAt) {
        cx = spec.labelX;
        cy = spec.labelY;
        maxW = 2 * std::min(cx, spec.width - cx) - 2;
        maxH = 2 * std::min(cy, spec.height - cy) - 2;
    }
    Colour ink = spec.hasInk ? spec.ink : (m.kind == "none" ? Colour{20, 20, 30, 255} : contrastingInk(m.colour));
    // Big enough to read on a screenshot, small enough to leave the shape
    // visible. A label that does not fit even at the smallest size is left
    // off: tiny pictures (drops, eyeballs) are told apart by colour and place.
    const int maxScale = spec.labelSize > 0 ? spec.labelSize : std::clamp(std::min(spec.width, spec.height) / 36, 1, 4);
    paintLabel(img, spec.label, cx, cy, maxW * 9 / 10, maxH, maxScale, ink, spec.mirrorLabel);
}

}  // namespace

eng::Image renderPicture(const PictureSpec& spec) {
    eng::Image img = blankImage(spec.width, spec.height);
    if (spec.main.kind == "hidden") return img;  // a hit box: nothing to see
    const Colour to = spec.hasTo ? spec.to : darker(spec.main.colour, 0.55f);
    paintShapeWithRim(img, spec.main.kind, spec.main.box, spec.main.colour,
                      spec.border >= 0 ? spec.border : autoBorder(spec.main), to);
    for (const Shape& s : spec.extras)
        paintShapeWithRim(img, s.kind, s.box, s.colour, autoBorder(s), darker(s.colour, 0.55f));
    paintLabelFor(img, spec);
    return img;
}

}  // namespace assetgen
