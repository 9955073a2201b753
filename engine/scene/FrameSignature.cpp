#include "scene/FrameSignature.h"

#include <cstring>

#include "scene/GLView.h"

namespace eng {

namespace {
enum class Call : uint8_t { View, Begin, End, Triangles, PushClip, PopClip, Target, Clear };
}

FrameSignature::FrameSignature() { Texture2D::addListener(this); }

FrameSignature::~FrameSignature() { Texture2D::removeListener(this); }

void FrameSignature::putBytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    current_.insert(current_.end(), p, p + size);
}

template <class T>
void FrameSignature::put(const T& value) {
    putBytes(&value, sizeof value);
}

void FrameSignature::start(const GLView* view) {
    current_.clear();
    triangles_ = 0;
    put(Call::View);
    put(view);
    if (view) {
        const Size frame = view->getFrameSize(), design = view->getDesignResolutionSize();
        const Rect port = view->getViewPortRect();
        const float mapping[] = {frame.width,      frame.height,     design.width,         design.height,
                                 view->getScaleX(), view->getScaleY(), port.origin.x,        port.origin.y,
                                 port.size.width,   port.size.height};
        put(mapping);
    }
}

bool FrameSignature::changed() const { return pictureDied_ || !haveKept_ || current_ != kept_; }

void FrameSignature::keep() {
    kept_.swap(current_);
    haveKept_ = true;
    pictureDied_ = false;
}

void FrameSignature::forget() {
    haveKept_ = false;
    kept_.clear();
}

void FrameSignature::forgetCopyOf(Texture2D*) { pictureDied_ = true; }

void FrameSignature::beginFrame() { put(Call::Begin); }

void FrameSignature::endFrame() { put(Call::End); }

void FrameSignature::drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount,
                                   const uint16_t* indices, int indexCount, BlendMode blend) {
    put(Call::Triangles);
    put(texture);
    put(texture ? texture->version : 0);
    put(blend);
    put(vertexCount);
    put(indexCount);
    if (vertexCount > 0) putBytes(vertices, sizeof(Vertex) * size_t(vertexCount));
    if (indexCount > 0) putBytes(indices, sizeof(uint16_t) * size_t(indexCount));
    triangles_ += indexCount / 3;
}

void FrameSignature::pushClip(const Rect& engineRect) {
    put(Call::PushClip);
    const float r[] = {engineRect.origin.x, engineRect.origin.y, engineRect.size.width, engineRect.size.height};
    put(r);
}

void FrameSignature::popClip() { put(Call::PopClip); }

void FrameSignature::setTarget(RenderTexture* target) {
    put(Call::Target);
    put(target);
}

void FrameSignature::clear(Color4F color) {
    put(Call::Clear);
    const float c[] = {color.r, color.g, color.b, color.a};
    put(c);
}

}  // namespace eng
