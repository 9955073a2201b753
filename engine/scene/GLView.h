// The drawing surface and the design resolution.
//
// The surface (frame) is in pixels, origin top left. The design resolution
// uses the show-all fit: one scale s = min(frame w / design w, frame h /
// design h), the design area centred, borders on the two other sides.
// Until a design resolution is set the design size is the frame size.
#pragma once

#include "base/Geometry.h"

namespace eng {

enum class ResolutionPolicy { ShowAll };

class GLView {
public:
    static GLView* sharedOpenGLView();  // created on first use, lives for the process

    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    float getScaleX() const { return scale_; }
    float getScaleY() const { return scale_; }
    // Where the design area lies on the surface, in pixels (origin top left).
    Rect getViewPortRect() const;

    // Surface pixel (origin top left) to engine point (origin bottom left).
    Vec2 viewToEngine(Vec2 viewPoint) const;
    // Engine point to surface pixel.
    Vec2 engineToView(Vec2 enginePoint) const;

    // Host input: touches in surface pixels. They are queued and delivered at
    // the start of the next frame.
    void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);
    void handleBackKey();

    void reset();  // tests: forget frame and design sizes

private:
    Size frame_;
    Size design_;
    float scale_ = 1;
    bool designSet_ = false;
    void updateFit();
};

}  // namespace eng
