#include "render/Renderer.h"

namespace eng {

void drawQuad(Renderer& r, Texture2D* tex, const Vec2 corners[4], float u0, float v0, float u1, float v1,
              Color4B color, BlendMode blend) {
    // Fully transparent draws nothing in either blend mode: it costs nothing.
    if (color.a == 0) return;
    // Corners: bottom-left, bottom-right, top-left, top-right. The picture's
    // top row (v0) goes on the top edge.
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {v1, v1, v0, v0};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = Vertex{corners[i].x, corners[i].y, us[i], vs[i], color.r, color.g, color.b, color.a};
    static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
    r.drawTriangles(tex, quad, 4, kIndices, 6, blend);
}

}  // namespace eng
