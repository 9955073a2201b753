/*
 * Turns the browser's touch, mouse and key events into calls on the shared GL view. attach
 * registers the static callbacks with the WebInput object as their user data, and each touch or
 * mouse event is first converted to a surface point and then passed on through sendTouch. Fingers
 * keep their engine ids in fingers_ from start to end or cancel, while the mouse acts as one touch
 * with id 0, followed by mouseDown_.
 */
#include "WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <optional>
#include <string>

#include "engine/engine.h"

extern "C" {
// web_host.js: a page point (CSS pixels) to the drawing buffer's pixel.
void wb_page_to_surface(double x, double y, double out[2]);
}

namespace web {

namespace {
using TouchHandler = void (eng::GLView::*)(int, const int[], const float[], const float[]);

// Set by attach and shared by the whole file: when true, sendTouch also lists each touch in
// Module.wbTouches for the page to read.
bool gRecord = false;

// Sends one touch per call: the handlers take arrays, so the addresses of id, x and y serve as
// arrays of length 1.
void sendTouch(TouchHandler handler, int id, float x, float y) {
    if (gRecord) {
        // The handler itself tells the phase, as an index into the name list below:
        // handleTouchesEnd gives 2, 'end', and a handler that matches none of the three gives 3,
        // 'cancel'.
        const int phase = handler == &eng::GLView::handleTouchesBegin  ? 0
                          : handler == &eng::GLView::handleTouchesMove ? 1
                          : handler == &eng::GLView::handleTouchesEnd  ? 2
                                                                       : 3;
        EM_ASM({ (Module['wbTouches'] = Module['wbTouches'] || []).push(
                     {phase: ['begin', 'move', 'end', 'cancel'][$0], id: $1, x: $2, y: $3}); },
               phase, id, x, y);
    }
    (eng::GLView::sharedOpenGLView()->*handler)(1, &id, &x, &y);
}
}  // namespace

struct WebInputCallbacks {
    static EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto* in = static_cast<WebInput*>(user);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The event lists fingers that did not change as well. With two fingers down and only
            // the second moving, numTouches is 2 but a single move is sent.
            if (!t.isChanged) continue;
            float x, y;
            in->toSurface(t.clientX, t.clientY, x, y);
            // Looked up without assigning an id, so a move or an end from a finger whose start was
            // not seen here is dropped.
            const std::optional<int> known = in->fingers_.find(t.identifier);
            switch (type) {
                case EMSCRIPTEN_EVENT_TOUCHSTART:
                    sendTouch(&eng::GLView::handleTouchesBegin, in->fingers_.idFor(t.identifier), x, y);
                    break;
                case EMSCRIPTEN_EVENT_TOUCHMOVE:
                    if (known) sendTouch(&eng::GLView::handleTouchesMove, *known, x, y);
                    break;
                case EMSCRIPTEN_EVENT_TOUCHEND:
                case EMSCRIPTEN_EVENT_TOUCHCANCEL:
                    if (!known) break;
                    sendTouch(type == EMSCRIPTEN_EVENT_TOUCHEND ? &eng::GLView::handleTouchesEnd
                                                                : &eng::GLView::handleTouchesCancel,
                              *known, x, y);
                    // Released only after the end or cancel has been sent, so the id stays taken
                    // until the engine has heard the last of this finger.
                    in->fingers_.release(t.identifier);
                    break;
                default: break;
            }
        }
        // Consumed: the browser neither scrolls nor zooms, nor sends the
        // mouse events it would make up from the touch (a second tap).
        return EM_TRUE;
    }

    static EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* user) {
        auto* in = static_cast<WebInput*>(user);
        float x, y;
        in->toSurface(e->clientX, e->clientY, x, y);
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                // Button 0 is the main button; a second press while one is held would begin touch
                // 0 twice.
                if (e->button != 0 || in->mouseDown_) return EM_FALSE;
                in->mouseDown_ = true;
                sendTouch(&eng::GLView::handleTouchesBegin, 0, x, y);
                return EM_TRUE;
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                // Moves arrive from the whole window, with or without a press, so only those of a
                // drag that began on the canvas are passed on.
                if (in->mouseDown_) sendTouch(&eng::GLView::handleTouchesMove, 0, x, y);
                return EM_FALSE;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                // A release counts only after a press taken above, which keeps each begin paired
                // with one end.
                if (e->button != 0 || !in->mouseDown_) return EM_FALSE;
                in->mouseDown_ = false;
                sendTouch(&eng::GLView::handleTouchesEnd, 0, x, y);
                return EM_TRUE;
            default: return EM_FALSE;
        }
    }

    static EM_BOOL key(int type, const EmscriptenKeyboardEvent* e, void*) {
        const std::string key = e->key;
        if (key != "Escape" && key != "Backspace") return EM_FALSE;
        // A held key repeats its keydown: only the first goes back, but the repeats are still
        // consumed.
        if (!e->repeat) eng::GLView::sharedOpenGLView()->handleBackKey();
        return EM_TRUE;  // Backspace must not leave the page
    }
};

void WebInput::attach(const char* canvasSelector, bool record) {
    canvas_ = canvasSelector;
    gRecord = record;
    // The browser keeps this pointer for later events, so the object must stay alive and in place
    // while the callbacks are registered.
    emscripten_set_touchstart_callback(canvasSelector, this, EM_FALSE, WebInputCallbacks::touch);
    emscripten_set_touchmove_callback(canvasSelector, this, EM_FALSE, WebInputCallbacks::touch);
    emscripten_set_touchend_callback(canvasSelector, this, EM_FALSE, WebInputCallbacks::touch);
    emscripten_set_touchcancel_callback(canvasSelector, this, EM_FALSE, WebInputCallbacks::touch);
    // Down on the canvas; moves and the release anywhere, so a drag that
    // leaves the canvas still ends.
    emscripten_set_mousedown_callback(canvasSelector, this, EM_FALSE, WebInputCallbacks::mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, WebInputCallbacks::mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, WebInputCallbacks::mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, WebInputCallbacks::key);
}

void WebInput::toSurface(long clientX, long clientY, float& x, float& y) const {
    double p[2];
    // The page's script fills p with x and then y, in drawing-buffer pixels, which may differ in
    // scale from CSS pixels.
    wb_page_to_surface(double(clientX), double(clientY), p);
    x = float(p[0]);
    y = float(p[1]);
}

}  // namespace web
