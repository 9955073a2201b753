// What the window draws with: the game's surface (--surface WxH) drawn at its
// own size by one of the engine's renderers, then shown in the window scaled
// to fit (WindowFit), black bars around it. Two kinds:
//
//  - GL: an OpenGL ES 2.0 context on the window (or a desktop OpenGL context
//    running the same GLSL ES 1.00 shaders). The GLES2 renderer draws the
//    surface into a framebuffer object of WxH pixels; showing it draws that
//    texture as one scaled quad into the window, then swaps.
//  - software: the software renderer draws WxH pixels in memory; showing them
//    uploads them into an SDL texture that SDL draws scaled.
//
// A frame: the game draws through renderer(); compose() puts the picture in
// the window's back buffer (readWindow() may read it back), show() makes it
// visible.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace host {

class WindowSurface {
public:
    virtual ~WindowSurface() = default;
    virtual eng::Renderer& renderer() = 0;
    virtual void compose() = 0;
    virtual void show() = 0;
    // The window's picture as composed (bars included), top row first.
    virtual bool readWindow(eng::Image& out) = 0;
    // What draws, for messages: "OpenGL ES 3.2 Mesa ... (llvmpipe ...)", "software".
    virtual std::string description() const = 0;
};

// How the GL context is asked for; tried in this order by the window.
enum class GlFlavour { Es2, Es2ThroughEgl, Desktop };
const char* glFlavourName(GlFlavour flavour);

// The window flags and SDL attributes a GL window of that flavour needs: call
// before SDL_CreateWindow.
void prepareGlWindow(GlFlavour flavour);

// A GL surface on WINDOW (made with SDL_WINDOW_OPENGL after prepareGlWindow);
// null with the reason in why when no context can be made, the surface's
// framebuffer is incomplete or the renderer cannot build its shaders.
std::unique_ptr<WindowSurface> makeGlWindowSurface(SDL_Window* window, GlFlavour flavour, int surfaceWidth,
                                                   int surfaceHeight, std::string& why);

// The software surface on WINDOW (made without SDL_WINDOW_OPENGL).
std::unique_ptr<WindowSurface> makeSoftwareWindowSurface(SDL_Window* window, int surfaceWidth, int surfaceHeight,
                                                         std::string& why);

}  // namespace host
