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

void paintLabelFor(eng::Image& img, const PictureSpec& want) {
    const Shape& m = want.main;
    int cx = m.box.x + m.box.w / 2, cy = m.box.y + m.box.h / 2;
    int maxW = m.box.w - 4, maxH = m.box.h - 4;
    if (isRound(m.kind)) {
        maxW = m.box.w * 7 / 10;
        maxH = m.box.h * 6 / 10;
    }
    if (m.kind == "none") {
        cx = want.width / 2;
        cy = want.height / 2;
        maxW = want.width - 4;
        maxH = want.height - 4;
    }
    if (want.hasLabelAt) {
        cx = want.labelX;
        cy = want.labelY;
        maxW = 2 * std::min(cx, want.width - cx) - 2;
        maxH = 2 * std::min(cy, want.height - cy) - 2;
    }
    Colour ink = want.hasInk ? want.ink : (m.kind == "none" ? Colour{20, 20, 30, 255} : contrastingInk(m.colour));
    // Big enough to read on a screenshot, small enough to leave the shape
    // visible. A label that does not fit even at the smallest size is left
    // off: tiny pictures (drops, eyeballs) are told apart by colour and place.
    const int maxScale = want.labelSize > 0 ? want.labelSize : std::clamp(std::min(want.width, want.height) / 36, 1, 4);
    // On a shape the label must stay on it (stars and hearts leave little
    // room, a label placed near an edge less); on "none" it only stays on
    // the picture.
    const Box picture{0, 0, want.width, want.height};
    auto fits = [&](const Box& at) {
        if (m.kind == "none") return rectInsideShape("rect", picture, at);
        return rectInsideShape(m.kind, m.box, at);
    };
    paintLabel(img, want.label, cx, cy, maxW * 9 / 10, maxH, maxScale, ink, want.mirrorLabel, fits);
}

}  // namespace

eng::Image renderPicture(const PictureSpec& want) {
    eng::Image img = blankImage(want.width, want.height);
    if (want.main.kind == "hidden") return img;  // a hit box: nothing to see
    const Colour to = want.hasTo ? want.to : darker(want.main.colour, 0.55f);
    paintShapeWithRim(img, want.main.kind, want.main.box, want.main.colour,
                      want.border >= 0 ? want.border : autoBorder(want.main), to);
    for (const Shape& s : want.extras)
        paintShapeWithRim(img, s.kind, s.box, s.colour, autoBorder(s), darker(s.colour, 0.55f));
    paintLabelFor(img, want);
    return img;
}

}  // namespace assetgen
