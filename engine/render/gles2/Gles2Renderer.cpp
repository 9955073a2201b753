/*
 * Draws textured and plain-coloured triangles through OpenGL ES 2.0, gathering draws that share a
 * texture and blend mode into one batch. draw() looks up or uploads the picture, append() copies
 * the geometry and flush() sends it with the target and mapping of that moment, so whatever would
 * change the look of gathered triangles has to flush first. ensureReady() makes the programs and
 * buffers on first need, and invalidateTextures() forgets them with a lost context so that they
 * are made again. Render textures share one framebuffer, remade when the size changes.
 */
#include "render/gles2/Gles2Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "base/Log.h"
#include "render/gles2/GlProgram.h"
#include "render/gles2/Gles2Shaders.h"
#include "render/RenderTexture.h"
#include "scene/GLView.h"

namespace eng {
namespace {

// Attribute slots, bound before linking so both programs share one layout.
constexpr GLuint kPosition = 0, kTexCoord = 1, kColour = 2;
// Indices are 16 bits: a batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65536;

// Both programs use the same vertex shader and slots, so the attribute pointers of setFixedState
// serve either and flush only has to switch programs.
GLuint link(const char* fragmentSource, bool desktopGl) {
    std::string error;
    GLuint program = linkGlProgram(kGles2VertexShader, fragmentSource,
                                   {{kPosition, "a_position"}, {kTexCoord, "a_texCoord"}, {kColour, "a_color"}},
                                   desktopGl, error);
    if (!program) logOnce("gles2-program", "renderer: %s", error.c_str());
    return program;
}

// Half-transparent red, (0.5, 0, 0, 0.5) premultiplied, over opaque blue gives (0.5, 0, 1, 1) when
// additive, which leaves the target's alpha as it was, and (0.5, 0, 0.5, 1) otherwise.
void setBlend(BlendMode mode) {
    // The fragment is premultiplied (texel and colour); these give the
    // straight-alpha formulas of render/README.md.
    if (mode == BlendMode::Additive)
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Works on the texture bound now. GL's default minifying filter expects mipmaps, which are not
// made here, so a texture without these settings would be incomplete and sample as black.
void setTextureParameters() {
    // Non-power-of-two pictures: OpenGL ES 2.0 allows them only like this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

Gles2Renderer::Gles2Renderer(int surfaceWidth, int surfaceHeight) : RendererFrontEnd(surfaceWidth, surfaceHeight) {
    Texture2D::addListener(this);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    limitPicturesTo(maxSize);
}

// The limit only goes down: with 4096 in force, a GPU of 2048 lowers it and one of 8192 changes
// nothing. A size of 0, no answer from GL, is ignored.
void Gles2Renderer::limitPicturesTo(int maxTextureSize) {
    if (maxTextureSize > 0 && maxTextureSize < pictureSideLimit()) setPictureSideLimit(maxTextureSize);
}

// Unless invalidateTextures has run, the context that made these objects must be current. The
// listener goes first, so that no dying Texture2D calls a renderer half torn down.
Gles2Renderer::~Gles2Renderer() {
    Texture2D::removeListener(this);
    // After a lost context every name is forgotten (0), and GL ignores name 0.
    for (auto& [texture, up] : textures_) glDeleteTextures(1, &up.name);
    if (targetFramebuffer_) glDeleteFramebuffers(1, &targetFramebuffer_);
    if (targetTexture_) glDeleteTextures(1, &targetTexture_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (textured_.program) glDeleteProgram(textured_.program);
    if (coloured_.program) glDeleteProgram(coloured_.program);
}

// flush scales by the current target size, so gathered triangles go out before it changes. A
// render texture being drawn into stays bound.
void Gles2Renderer::setSurfaceSize(int width, int height) {
    flush();
    resizeSurface(width, height);
    if (!drawingIntoTarget()) bindTarget();
}

void Gles2Renderer::setSurfaceFramebuffer(unsigned name) {
    flush();
    surfaceFramebuffer_ = name;
    if (!drawingIntoTarget()) bindTarget();
}

// --- the context's objects -----------------------------------------------------

bool Gles2Renderer::ensureReady() {
    // Called for every draw, so both outcomes are remembered: success costs one test, and failed
    // shaders are not compiled again until invalidateTextures clears the flag.
    if (ready_) return true;
    if (shadersFailed_) return false;
    textured_.program = link(kGles2TexturedFragmentShader, desktopGlShaders_);
    coloured_.program = link(kGles2ColourFragmentShader, desktopGlShaders_);
    if (!textured_.program || !coloured_.program) {
        if (textured_.program) glDeleteProgram(textured_.program);
        if (coloured_.program) glDeleteProgram(coloured_.program);
        textured_ = coloured_ = Program{};
        shadersFailed_ = true;
        return false;  // logged once by link(); nothing draws
    }
    textured_.mapping = glGetUniformLocation(textured_.program, "u_mapping");
    textured_.sampler = glGetUniformLocation(textured_.program, "u_texture");
    coloured_.mapping = glGetUniformLocation(coloured_.program, "u_mapping");
    glUseProgram(textured_.program);
    glUniform1i(textured_.sampler, 0);

    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxTextureSize_ = maxSize;
    limitPicturesTo(maxSize);
    ready_ = true;
    setFixedState();
    bindTarget();
    applyScissor();
    return true;
}

// State the renderer relies on, set again each frame: the context is the
// host's, and the host may have drawn with it too.
void Gles2Renderer::setFixedState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // Vertices go up as the engine gives them: position, texture coordinates, colour bytes.
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColour);
    // Each pointer refers to the array buffer bound at this call, so vertexBuffer_ has to be bound
    // above; the last argument is a byte offset into it.
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
}

// The gathered batch goes too: its texture name would mean nothing, or another picture, in the
// next context.
void Gles2Renderer::invalidateTextures() {
    // The names belong to a context that is gone: forget them, delete nothing.
    batchVertices_.clear();
    batchIndices_.clear();
    textures_.clear();
    textured_ = coloured_ = Program{};
    vertexBuffer_ = indexBuffer_ = 0;
    targetFramebuffer_ = targetTexture_ = 0;
    ready_ = false;
    shadersFailed_ = false;  // the next context may do better
}

// --- frames --------------------------------------------------------------------

void Gles2Renderer::startFrame() {
    // Leftover triangles are sent before drawCalls_ is reset, so the new frame does not count
    // them.
    flush();
    if (ensureReady()) setFixedState();
    bindTarget();
    drawCalls_ = 0;
}

// The host presents (eglSwapBuffers, the browser), which hands the frame to
// GL. A headless run that draws every frame never swaps: without a flush
// Mesa's software GL kept queueing, 2 GB for the bath's autoplay drawn frame
// by frame against 0.22 GB with it. Before a swap a flush costs nothing.
void Gles2Renderer::endFrame() {
    flush();
    glFlush();
}

void Gles2Renderer::clear(Color4F c) {
    flush();
    if (targetBroken_) return;
    glDisable(GL_SCISSOR_TEST);  // the whole target, whatever the clip
    glClearColor(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
                 std::clamp(c.a, 0.0f, 1.0f));
    glClear(GL_COLOR_BUFFER_BIT);
    applyScissor();
}

// --- textures ------------------------------------------------------------------

unsigned Gles2Renderer::textureName(Texture2D* texture) const {
    auto found = textures_.find(texture);
    return found == textures_.end() ? 0 : found->second.name;
}

// A batch gathered with this texture has to be sent while the texture still exists. A picture
// never uploaded is ignored.
void Gles2Renderer::forget(Texture2D* texture) {
    auto found = textures_.find(texture);
    if (found == textures_.end()) return;
    if (batchKey_.texture == found->second.name) flush();
    glDeleteTextures(1, &found->second.name);
    textures_.erase(found);
}

// Gives the name of a texture holding the picture's current pixels, or 0 when it cannot be drawn.
// Changed pixels of the same size overwrite the texture in place; a new size gets a new texture.
// ensureReady must have run, as it sets maxTextureSize_.
unsigned Gles2Renderer::textureFor(Texture2D* tex) {
    const Image& img = tex->image();
    // GL reads width * height * 4 bytes whatever the buffer holds, so a shorter one would be read
    // past its end: 2x2 pixels need 16 bytes.
    if (img.empty() || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) return 0;
    if (img.width > maxTextureSize_ || img.height > maxTextureSize_) {
        logOnce("gles2-too-large:" + tex->name(), "renderer: %s is %dx%d pixels, above this GPU's %d: not drawn",
                tex->name().empty() ? "a picture" : tex->name().c_str(), img.width, img.height, maxTextureSize_);
        return 0;
    }

    auto found = textures_.find(tex);
    if (found != textures_.end()) {
        Uploaded& up = found->second;
        if (up.version == tex->version) return up.name;
        if (batchKey_.texture == up.name) flush();  // the batch was gathered with the old pixels
        if (up.width == img.width && up.height == img.height) {
            glBindTexture(GL_TEXTURE_2D, up.name);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            img.rgba.data());
            up.version = tex->version;
            return up.name;
        }
        // This erases the entry, so found and up must not be used below.
        forget(tex);  // the picture changed size: make a new texture
    }

    // GL keeps an error until it is read; old ones are cleared so that the check below sees only
    // this upload's.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    setTextureParameters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        logOnce("gles2-texture:" + tex->name(), "renderer: cannot make a %dx%d texture for %s (GL error 0x%04x)",
                img.width, img.height, tex->name().c_str(), unsigned(error));
        return 0;
    }
    textures_[tex] = Uploaded{name, tex->version, img.width, img.height};
    return name;
}

// --- drawing -------------------------------------------------------------------

void Gles2Renderer::draw(Texture2D* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                         int indexCount, BlendMode blend) {
    if (targetBroken_ || !ensureReady()) return;

    BatchKey key{0, blend};
    if (texture) {
        key.texture = textureFor(texture);
        if (!key.texture) return;  // an unusable picture draws nothing
    }
    // flush draws with batchKey_, so it has to run before the new key is stored. textureFor may
    // already have flushed, still under the old key.
    if (!(key == batchKey_)) flush();
    batchKey_ = key;

    if (indices) {
        // Cutting at 65536 vertices loses nothing, as 16-bit indices cannot name more. Indices
        // left over from an incomplete triangle are dropped: 8 become 6.
        append(vertices, std::min<int>(vertexCount, kMaxBatchVertices), indices, indexCount - indexCount % 3);
        return;
    }
    // Without indices every three vertices are a triangle: in runs that 16-bit indices can name.
    constexpr int kRun = int(kMaxBatchVertices) - int(kMaxBatchVertices) % 3;
    // kRun is 65535, the largest multiple of 3 that fits. 100000 vertices go as 65535 and then
    // 34464, the odd last one dropped.
    for (int first = 0; first + 3 <= vertexCount; first += kRun)
        append(vertices + first, std::min(kRun, (vertexCount - first) / 3 * 3), nullptr, 0);
}

void Gles2Renderer::append(const Vertex* vertices, int vertexCount, const uint16_t* indices, int indexCount) {
    // Keeps base + index within 16 bits. After the flush base is 0 and batchKey_ is unchanged, so
    // a long draw goes on in the next batch.
    if (batchVertices_.size() + size_t(vertexCount) > kMaxBatchVertices) flush();
    const size_t base = batchVertices_.size();
    batchVertices_.insert(batchVertices_.end(), vertices, vertices + vertexCount);
    if (indices) {
        for (int i = 0; i < indexCount; ++i) batchIndices_.push_back(uint16_t(base + indices[i]));
    } else {
        for (int i = 0; i < vertexCount; ++i) batchIndices_.push_back(uint16_t(base + size_t(i)));
    }
}

// The batch is emptied even when it cannot be drawn (no programs, a broken target), so its
// triangles do not turn up later on another target.
void Gles2Renderer::flush() {
    if (batchIndices_.empty()) return;
    if (ready_ && !targetBroken_) {
        const Program& p = batchKey_.texture ? textured_ : coloured_;
        glUseProgram(p.program);
        const PixelMapping m = currentMapping();
        // An empty surface counts as 1 pixel, so that the mapping never divides by 0.
        const float w = float(std::max(1, targetWidth())), h = float(std::max(1, targetHeight()));
        // Scale and offset for each axis, towards GL's -1 to 1. At 800 wide with sx 1 and ox 0, x
        // gets 2/800 and -1, so 0 lands on -1 and 800 on 1. The y offset counts from the top: oy 0
        // gives 1, oy equal to the height gives -1.
        glUniform4f(p.mapping, 2 * m.sx / w, 2 * m.ox / w - 1, 2 * m.sy / h, 1 - 2 * m.oy / h);
        if (batchKey_.texture) glBindTexture(GL_TEXTURE_2D, batchKey_.texture);
        setBlend(batchKey_.blend);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batchVertices_.size() * sizeof(Vertex)), batchVertices_.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batchIndices_.size() * sizeof(uint16_t)),
                     batchIndices_.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(batchIndices_.size()), GL_UNSIGNED_SHORT, nullptr);
        ++drawCalls_;
    }
    batchVertices_.clear();
    batchIndices_.clear();
}

// --- clipping ------------------------------------------------------------------

void Gles2Renderer::applyClip(const PixelRect*) { applyScissor(); }

void Gles2Renderer::applyScissor() {
    const PixelRect* c = currentClip();
    if (!c) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Scissor boxes count rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    // Rows 10 to 30 of a target 100 high become y = 70, height 20. A negative size would be a GL
    // error and leave the old box in force; 0 hides everything.
    glScissor(c->x0, targetHeight() - c->y1, std::max(0, c->x1 - c->x0), std::max(0, c->y1 - c->y0));
}

// --- render targets ------------------------------------------------------------

bool Gles2Renderer::switchTarget(RenderTexture* rt, int w, int h) {
    if (!rt) {
        // bindTarget leaves the flag alone for the surface, so a target that failed would
        // otherwise go on blocking draws.
        targetBroken_ = false;
    } else if (targetFramebuffer_ && (w != framebufferW_ || h != framebufferH_)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &targetFramebuffer_);
        glDeleteTextures(1, &targetTexture_);
        targetFramebuffer_ = targetTexture_ = 0;
    }
    bindTarget();
    return !targetBroken_;
}

// Binds the surface or the target's framebuffer (made when missing) and its viewport.
void Gles2Renderer::bindTarget() {
    if (!drawingIntoTarget()) {
        glBindFramebuffer(GL_FRAMEBUFFER, surfaceFramebuffer_);
        glViewport(0, 0, surfaceWidth(), surfaceHeight());
        return;
    }
    const int targetW = targetWidth(), targetH = targetHeight();
    if (!targetFramebuffer_ && targetW > 0 && targetH > 0) {
        framebufferW_ = targetW;
        framebufferH_ = targetH;
        glGenTextures(1, &targetTexture_);
        glBindTexture(GL_TEXTURE_2D, targetTexture_);
        setTextureParameters();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, targetW, targetH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &targetFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture_, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logOnce("gles2-target", "renderer: cannot draw into a %dx%d render texture", targetW, targetH);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &targetFramebuffer_);
            glDeleteTextures(1, &targetTexture_);
            targetFramebuffer_ = targetTexture_ = 0;
        }
    }
    // No framebuffer means an empty size or a refusal by GL. Name 0, bound next, is the default
    // framebuffer, so draw, clear and flush check this flag to stay off it.
    targetBroken_ = targetFramebuffer_ == 0;
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    glViewport(0, 0, targetW, targetH);
}

// Gathered triangles are sent first so that they are in the result. On false, width, height and
// rgba may already have been changed.
bool Gles2Renderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    flush();
    if (drawingIntoTarget() && targetBroken_) return false;
    width = targetWidth();
    height = targetHeight();
    if (width <= 0 || height <= 0) return false;
    const size_t row = size_t(width) * 4;
    rgba.resize(row * size_t(height));
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL gives the bottom row first.
    std::vector<uint8_t> swap(row);
    // Rows swap in pairs from the outside in: with height 5, 0 and 4, then 1 and 3, while row 2
    // stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rgba.data() + size_t(top) * row;
        uint8_t* b = rgba.data() + size_t(bottom) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
    return true;
}

}  // namespace eng
