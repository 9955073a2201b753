/*
 * Converts design coordinates and factors through two axis ratios, read afresh from My_ScreenSize
 * on each call, so nodes already placed keep their old values.
 */
#include "DesignSpace.h"

#include "GameGlobals.h"

float POSX() {
    const float w = My_ScreenSize.width, h = My_ScreenSize.height;
    return w / (w < h ? 768.0f : 1024.0f);
}

float POSY() {
    const float w = My_ScreenSize.width, h = My_ScreenSize.height;
    // A square layout divides by 1024 on both axes; 480 x 320 gives 320 / 768, about 0.417.
    return h / (w > h ? 768.0f : 1024.0f);
}

float meanScale() { return (POSX() + POSY()) / 2; }

eng::Vec2 designPoint(float x, float y) { return {POSX() * x, POSY() * y}; }

eng::Vec2 layoutCentre() { return designPoint(512, 384); }

eng::Vec2 scaleFor(ScaleKind kind, float factor) {
    switch (kind) {
        case ScaleKind::Stretched: return {factor * POSX(), factor * POSY()};
        case ScaleKind::Mean: return {factor * meanScale(), factor * meanScale()};
        case ScaleKind::Unscaled: break;
    }
    // Unscaled ignores factor.
    return {1, 1};
}

void applyScale(eng::Node* node, ScaleKind kind, float factor) {
    if (!node) return;
    const eng::Vec2 s = scaleFor(kind, factor);
    node->setScaleX(s.x);
    node->setScaleY(s.y);
}

void shiftForWidePhone(eng::Node* layer) {
    if (!layer || !isIphone5) return;
    // Relative to the current x, so a second call shifts the layer again.
    layer->setPositionX(layer->getPositionX() + kWidePhoneShift);
}
