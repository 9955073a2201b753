// One dispatcher for all touches.
//
// Targeted handlers come first, in priority order (lower number first; among
// equal priorities the handler registered last comes first). A claiming
// handler that swallows takes the touch away from every later handler.
// Standard handlers come after all targeted ones (same ordering among
// themselves) and get the touches that are left, as a set.
//
// Handlers may be added or removed while a touch is being dispatched: a
// removed handler gets nothing more, an added one starts with the next event.
//
// At most kMaxFingers are down at once, as many as a screen reports: a new
// finger beyond them is ignored with all its later events (logged once), so
// that a script or a broken touch screen cannot pile up fingers without end.
#pragma once

#include <map>
#include <vector>

#include "input/Touch.h"

namespace eng {

constexpr int kMenuHandlerPriority = -128;
constexpr size_t kMaxFingers = 10;

class TouchDispatcher {
public:
    void addTargetedDelegate(TouchDelegate* d, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* d, int priority);
    void removeDelegate(TouchDelegate* d);
    void removeAllDelegates();
    bool isRegistered(const TouchDelegate* d) const;
    void setPriority(TouchDelegate* d, int priority);

    enum class Phase { Began, Moved, Ended, Cancelled };
    // One touch event of finger id at a surface pixel.
    void dispatch(Phase phase, int id, Vec2 viewLocation);

    // Queue used by the GL view; the director flushes it at the start of a frame.
    void queue(Phase phase, int id, Vec2 viewLocation);
    void flushQueue();

    // Fingers currently down.
    size_t activeTouchCount() const { return active_.size(); }

private:
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool targeted, swallows;
        unsigned order;  // registration order, higher = later
        std::vector<int> claimed;  // targeted: ids claimed
        bool removed = false;
    };
    std::vector<Handler*> handlers_;  // sorted
    unsigned nextOrder_ = 0;
    std::map<int, Touch*> active_;
    struct Queued { Phase phase; int id; Vec2 at; };
    std::vector<Queued> queue_;
    int dispatching_ = 0;
    std::vector<Handler*> graveyard_;
    void sortHandlers();
};

// The back key goes to every layer whose key handling is on.
class Layer;
class KeypadDispatcher {
public:
    void add(Layer* layer);
    void remove(Layer* layer);
    void removeAll() { layers_.clear(); }
    void queueBack() { ++pendingBack_; }
    void flushQueue();
    void dispatchBack();

private:
    std::vector<Layer*> layers_;
    int pendingBack_ = 0;
};

}  // namespace eng
