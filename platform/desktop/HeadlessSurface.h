// The off-screen surface a headless run draws on, and the renderer that
// draws it: the software renderer (the default) or the OpenGL ES 2.0 renderer
// in an EGL off-screen context (--renderer gl).
#pragma once

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace eng {
class EglOffscreen;
}

namespace host {

enum class RendererKind { Software, Gl };

// "software" or "gl"; false for any other name.
bool parseRendererKind(const std::string& name, RendererKind& kind);
const char* rendererKindName(RendererKind kind);

struct HeadlessSurface {
    HeadlessSurface();
    HeadlessSurface(HeadlessSurface&&) noexcept;
    HeadlessSurface& operator=(HeadlessSurface&&) noexcept;
    ~HeadlessSurface();

    std::unique_ptr<eng::EglOffscreen> context;  // the GL context (gl only)
    std::unique_ptr<eng::Renderer> renderer;     // after the context: goes first
};

// A surface of width x height pixels drawn by the renderer of that kind. Its
// renderer is null, with the reason in one line in why, when it cannot be made
// (no EGL display, no GL context...).
HeadlessSurface makeHeadlessSurface(RendererKind kind, int width, int height, std::string& why);

}  // namespace host
