/*
 * Translates SDL events into the engine's touch, back key and background calls. Mouse and finger
 * positions pass through the fit kept in fit_, so setWindowSize must have run before a press can
 * land. A touch opens only when press() finds the picture under it; moves and lifts are forwarded
 * just for touches opened that way.
 */
#include "WindowInput.h"

#include <optional>

#include "engine/engine.h"

namespace host {

namespace {

using TouchHandler = void (eng::GLView::*)(int, const int[], const float[], const float[]);

// The handlers take arrays, so the addresses of the single values serve as arrays of length one.
void sendTouch(TouchHandler handler, int id, float x, float y) {
    (eng::GLView::sharedOpenGLView()->*handler)(1, &id, &x, &y);
}

bool isBackKey(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK; }

}  // namespace

void WindowInput::setWindowSize(int width, int height) {
    windowW_ = width;
    windowH_ = height;
    fit_ = fitSurface(width, height, width_, height_);
}

// Returns false and sends nothing when the point is in a bar; the caller must then not treat the
// touch as open.
bool WindowInput::press(int id, float x, float y) {
    const std::optional<SurfacePoint> p = windowToSurface(fit_, width_, height_, x, y);
    if (!p) return false;
    sendTouch(&eng::GLView::handleTouchesBegin, id, p->x, p->y);
    return true;
}

// Clamps instead of refusing, so a touch that slides into a bar still gets its end.
void WindowInput::follow(int id, float x, float y, bool lift) {
    const SurfacePoint p = windowToSurfaceClamped(fit_, width_, height_, x, y);
    sendTouch(lift ? &eng::GLView::handleTouchesEnd : &eng::GLView::handleTouchesMove, id, p.x, p.y);
}

// Returns false only for SDL_QUIT; ignored events give true.
bool WindowInput::handle(const SDL_Event& e) {
    // SDL also reports touches as mouse events; the finger events carry them.
    const bool fromTouch = (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
                               ? e.button.which == SDL_TOUCH_MOUSEID
                               : e.type == SDL_MOUSEMOTION && e.motion.which == SDL_TOUCH_MOUSEID;
    if (fromTouch) return true;
    // Fingers come in fractions of the window.
    const float fw = float(windowW_), fh = float(windowH_);
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_MOUSEBUTTONDOWN:
            // A press in a bar leaves mouseDown_ false, so the motion and release after it are
            // dropped.
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_)
                mouseDown_ = press(0, float(e.button.x), float(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) follow(0, float(e.motion.x), float(e.motion.y), false);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                follow(0, float(e.button.x), float(e.button.y), true);
            }
            break;
        case SDL_FINGERDOWN:
            // The id is taken before the press because the touch is sent with it. Fractions are
            // scaled first: 0.5 in a window 800 wide is 400.
            if (!fingers_.contains(e.tfinger.fingerId) &&
                !press(fingers_.idFor(e.tfinger.fingerId), e.tfinger.x * fw, e.tfinger.y * fh))
                fingers_.release(e.tfinger.fingerId);  // in a bar: this finger touches nothing
            break;
        case SDL_FINGERMOTION:
            if (const std::optional<int> id = fingers_.find(e.tfinger.fingerId))
                follow(*id, e.tfinger.x * fw, e.tfinger.y * fh, false);
            break;
        case SDL_FINGERUP:
            if (const std::optional<int> id = fingers_.find(e.tfinger.fingerId)) {
                follow(*id, e.tfinger.x * fw, e.tfinger.y * fh, true);
                // Released after the end is sent, so the id is not given up while its touch is
                // open.
                fingers_.release(e.tfinger.fingerId);
            }
            break;
        case SDL_KEYDOWN:
            // Holding the key down counts as one press.
            if (!e.key.repeat && isBackKey(e.key.keysym.sym)) eng::GLView::sharedOpenGLView()->handleBackKey();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setWindowSize(e.window.data1, e.window.data2);
            windowEvent(e.window.event);
            break;
        default: break;
    }
    return true;
}

void WindowInput::windowEvent(Uint8 event) {
    eng::Application* app = eng::Application::sharedApplication();
    if (!app) return;
    // The state tests keep the calls paired: if both restored and shown arrive, the second finds
    // the game in the foreground and does nothing.
    if (event == SDL_WINDOWEVENT_MINIMIZED && !app->isInBackground()) {
        app->enterBackground();
    } else if ((event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_SHOWN) && app->isInBackground()) {
        app->enterForeground();
    }
}

}  // namespace host
