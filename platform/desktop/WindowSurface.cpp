/*
 * Puts a picture of fixed size on screen by two routes behind one interface: a GL texture that the
 * game's renderer draws into, or pixels in memory uploaded to an SDL texture. Each factory
 * constructs a surface and then runs its build(), handing it out only when that succeeded, so the
 * other methods may assume that every resource exists. After that a frame goes through renderer(),
 * compose() and show(), with readWindow() fitting only between the last two. compose() works out
 * the scaled rectangle anew each time, so a resized window needs no notice here. The SDL window
 * stays the caller's and must outlive the surface.
 */
#include "WindowSurface.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <utility>

#include "WindowFit.h"
#include "engine/render/gles2/GlProgram.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "engine/render/software/SoftwareRenderer.h"

namespace host {

namespace {

// Rows come from GL bottom first; images are top first.
void flipRows(eng::Image& img) {
    // Four bytes a pixel with no padding between rows. The two indices meet in the middle: with 3
    // rows, 0 and 2 change places and row 1 stays; with 0 or 1 rows the loop does not run.
    const size_t row = size_t(img.width) * 4;
    std::vector<uint8_t> swap(row);
    for (int top = 0, bottom = img.height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = img.rgba.data() + size_t(top) * row;
        uint8_t* b = img.rgba.data() + size_t(bottom) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
}

// --- GL ----------------------------------------------------------------------------

// The surface's texture drawn as one quad filling the viewport.
const char* const kShowVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";
// GLSL ES gives fragment shaders no default float precision, so the precision line is required
// there.
const char* const kShowFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";
// x, y, u, v: the framebuffer's rows are bottom first, as GL's window's are.
constexpr GLfloat kQuad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};

// Fixes a_position at location 0 and a_texCoord at 1, the numbers compose() uses for its vertex
// arrays; change them together. build() takes a result of 0 as failure.
GLuint showProgram(bool desktopGl) {
    std::string error;  // the caller says what failed; GL's log adds nothing for a player
    return eng::linkGlProgram(kShowVertexShader, kShowFragmentShader, {{0, "a_position"}, {1, "a_texCoord"}},
                              desktopGl, error);
}

// Owns the GL context from construction on, so even a surface whose build() fails frees it. The
// context must be current for all calls here.
class GlWindowSurface : public WindowSurface {
public:
    GlWindowSurface(SDL_Window* window, SDL_GLContext context, int w, int h)
        : window_(window), context_(context), w_(w), h_(h) {}

    // Also cleans up after a build() that stopped half way: names still 0 were never made and are
    // skipped. The context is made current first because GL deletes act on the current one, and it
    // goes last because the objects live in it.
    ~GlWindowSurface() override {
        SDL_GL_MakeCurrent(window_, context_);
        renderer_.reset();  // its objects go while the context lives
        if (buffer_) glDeleteBuffers(1, &buffer_);
        if (program_) glDeleteProgram(program_);
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (texture_) glDeleteTextures(1, &texture_);
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }

    // Makes the resources in order of need: texture, framebuffer over it, quad program and buffer,
    // then the renderer that draws into that framebuffer. On false, why holds the reason and the
    // destructor frees what was made.
    bool build(bool desktopGl, std::string& why) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        description_ = std::string(version ? version : "OpenGL") + " (" + (name ? name : "?") + ")";
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        if (w_ > maxSize || h_ > maxSize) {
            why = "the " + std::to_string(w_) + "x" + std::to_string(h_) + " surface is larger than this GL's " +
                  std::to_string(maxSize) + " pixels";
            return false;
        }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The default minifying filter expects mipmaps, and this texture has level 0 only; without
        // a plain filter it would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // OpenGL ES 2.0 samples a texture whose sides are not powers of two, such as 800x480, only
        // with clamped edges. Clamping also keeps the opposite edge from bleeding in when the
        // picture is scaled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The null pointer reserves storage without filling it; the content is undefined until
        // something is drawn.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w_, h_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            why = "GL cannot draw into a " + std::to_string(w_) + "x" + std::to_string(h_) + " framebuffer";
            return false;
        }
        program_ = showProgram(desktopGl);
        if (!program_) {
            why = "GL cannot build the shader that shows the surface";
            return false;
        }
        glUseProgram(program_);
        // Sets the sampler to unit 0, where compose() binds the texture. glUniform1i acts on the
        // program in use, so glUseProgram has to come first.
        glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);

        renderer_ = std::make_unique<eng::Gles2Renderer>(w_, h_);
        renderer_->setDesktopGlShaders(desktopGl);
        renderer_->setSurfaceFramebuffer(framebuffer_);
        renderer_->beginFrame();  // builds the shaders: a context that cannot is no use
        renderer_->endFrame();
        // Checked only after the empty frame above, since that is what builds the two programs.
        if (!renderer_->texturedProgram() || !renderer_->colourProgram()) {
            why = "the GL renderer cannot build its shaders";
            return false;
        }
        return true;
    }

    eng::Renderer& renderer() override { return *renderer_; }

    // Draws the surface's texture into the back buffer. Scissoring is turned off because it would
    // clip the clear as well, and blending because the surface's alpha would let the black show
    // through.
    void compose() override {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        const WindowFit fit = fitSurface(dw, dh, w_, h_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (fit.width > 0) {
            // fit.y counts from the top. In a drawable 600 high with fit.y 50 and fit.height 501,
            // GL's y is 600 - 50 - 501 = 49, the height of the lower bar.
            glViewport(fit.x, dh - fit.y - fit.height, fit.width, fit.height);  // GL counts rows from the bottom
            glUseProgram(program_);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture_);
            glBindBuffer(GL_ARRAY_BUFFER, buffer_);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glDisableVertexAttribArray(2);  // the renderer's colours; it enables them again each frame
            // Each vertex is four floats: the position at offset 0, the texture coordinates two
            // floats in. The null pointer is an offset into the bound buffer, not a client
            // address.
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat),
                                  reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        // The renderer's state as it left it (it sets the rest again each frame).
        glEnable(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, w_, h_);
    }

    // After a swap the back buffer's content is undefined, so showing again needs a fresh
    // compose().
    void show() override { SDL_GL_SwapWindow(window_); }

    // Reads the back buffer, so it belongs after compose() and before show(). It binds the
    // surface's framebuffer again afterwards, so that later drawing does not land in the window.
    bool readWindow(eng::Image& out) override {
        SDL_GL_GetDrawableSize(window_, &out.width, &out.height);
        if (out.width <= 0 || out.height <= 0) return false;
        out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
        const bool ok = glGetError() == GL_NO_ERROR;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        flipRows(out);
        return ok;
    }

    std::string description() const override { return description_; }

private:
    // Borrowed: the destructor uses the window but leaves destroying it to the caller.
    SDL_Window* window_;
    SDL_GLContext context_;
    int w_, h_;
    GLuint texture_ = 0, framebuffer_ = 0, program_ = 0, buffer_ = 0;
    std::unique_ptr<eng::Gles2Renderer> renderer_;
    std::string description_;
};

// --- software -----------------------------------------------------------------------

class SoftwareWindowSurface : public WindowSurface {
public:
    // The texture goes before the SDL renderer that made it, because destroying that renderer
    // frees its remaining textures and would leave texture_ dangling.
    ~SoftwareWindowSurface() override {
        renderer_.reset();
        if (texture_) SDL_DestroyTexture(texture_);
        if (sdl_) SDL_DestroyRenderer(sdl_);
    }

    // The scale hint is set ahead of SDL_CreateTexture because SDL reads it when a texture is
    // made; set later, it would not affect this one.
    bool build(SDL_Window* window, int w, int h, std::string& why) {
        renderer_ = eng::createSoftwareRenderer(w, h);
        if (!renderer_) {
            why = "cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " picture for the window";
            return false;
        }
        // SDL picks how to show it (its GPU renderer where it has one, else its
        // software one); the picture is scaled smoothly.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        sdl_ = SDL_CreateRenderer(window, -1, 0);
        // The renderer's surface is RGBA bytes: ABGR8888 on a little-endian
        // machine, RGBA8888 on a big-endian one, which SDL names RGBA32.
        if (sdl_) texture_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        // Covers both failures: without an SDL renderer no texture is attempted, so texture_ is
        // still null and SDL_GetError() tells of the renderer.
        if (!texture_) {
            why = std::string("cannot show the picture in the window: ") + SDL_GetError();
            return false;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdl_, &info);
        description_ = std::string("software, shown through SDL's ") + (info.name ? info.name : "?");
        return true;
    }

    eng::Renderer& renderer() override { return *renderer_; }

    // Uploads the whole picture each time, with the stride as the length of a row in bytes. Rows
    // are top first on both sides, so fit.y is used without the flip the GL surface needs.
    void compose() override {
        SDL_UpdateTexture(texture_, nullptr, renderer_->pixels(), renderer_->stride());
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(sdl_, &ow, &oh);
        const WindowFit fit = fitSurface(ow, oh, renderer_->width(), renderer_->height());
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        const SDL_Rect shown{fit.x, fit.y, fit.width, fit.height};
        if (fit.width > 0) SDL_RenderCopy(sdl_, texture_, nullptr, &shown);
    }

    void show() override { SDL_RenderPresent(sdl_); }

    // Call it before show(), as SDL does not keep the back buffer's content after presenting. SDL
    // converts to RGBA bytes and gives the top row first, so no flipping follows.
    bool readWindow(eng::Image& out) override {
        if (SDL_GetRendererOutputSize(sdl_, &out.width, &out.height) != 0 || out.width <= 0 || out.height <= 0)
            return false;
        out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
        return SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.width * 4) == 0;
    }

    std::string description() const override { return description_; }

private:
    std::unique_ptr<eng::SoftwareRenderer> renderer_;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::string description_;
};

}  // namespace

const char* glFlavourName(GlFlavour flavour) {
    switch (flavour) {
        case GlFlavour::Es2: return "OpenGL ES 2.0";
        case GlFlavour::Es2ThroughEgl: return "OpenGL ES 2.0 through EGL";
        case GlFlavour::Desktop: return "OpenGL 2.1";
    }
    return "OpenGL";
}

// Run again before each attempt at a window. Resetting the attributes keeps the previous flavour's
// requests out of this one; then ES flavours ask for version 2.0 and desktop GL for 2.1 with the
// compatibility profile.
void prepareGlWindow(GlFlavour flavour) {
    // On X11 SDL asks GLX for an ES profile unless told to use EGL; some
    // drivers give one way and not the other. It takes effect when the
    // window loads its GL library.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, flavour == GlFlavour::Es2ThroughEgl ? "1" : "0");
    const bool es = flavour != GlFlavour::Desktop;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<WindowSurface> makeGlWindowSurface(SDL_Window* window, GlFlavour flavour, int surfaceWidth,
                                                   int surfaceHeight, std::string& why) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        why = std::string("no ") + glFlavourName(flavour) + " context: " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);  // at the display's pace where it has one
    // From here the surface owns the context: when build() fails, returning null destroys the
    // surface and the context with it. The window survives for the caller to destroy before trying
    // the next flavour.
    auto surface = std::make_unique<GlWindowSurface>(window, context, surfaceWidth, surfaceHeight);
    if (!surface->build(flavour == GlFlavour::Desktop, why)) return nullptr;
    return surface;
}

// On failure the half-built surface frees its SDL objects and the window is left to the caller.
std::unique_ptr<WindowSurface> makeSoftwareWindowSurface(SDL_Window* window, int surfaceWidth, int surfaceHeight,
                                                         std::string& why) {
    auto surface = std::make_unique<SoftwareWindowSurface>();
    if (!surface->build(window, surfaceWidth, surfaceHeight, why)) return nullptr;
    return surface;
}

}  // namespace host
