/*
 * Delivers touch events to the registered handlers, one finger per event, and back key presses to
 * layers. Touch events are queued and then sent by flushQueue, or sent at once through dispatch.
 * The active_ map owns one Touch per finger from its begin to its end or cancel, and a targeted
 * handler's claimed list decides which later events it gets. Callbacks may change the handlers or
 * dispatch again, so a dispatch walks a copy of the list, and handlers removed meanwhile are freed
 * only after the outermost dispatch has finished.
 */
#include "input/TouchDispatcher.h"

#include <algorithm>

#include "base/Log.h"
#include "base/Ref.h"
#include "scene/Scene.h"

namespace eng {

namespace {

// Keeps a handler's object alive while one of its callbacks runs: a menu item
// callback may remove the very menu that is delivering the touch.
Ref* asRef(TouchDelegate* d) { return dynamic_cast<Ref*>(d); }

bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

void TouchDispatcher::sortHandlers() {
    // Targeted before standard; lower priority number first; among equals the
    // handler registered last comes first (a child registers after its parent).
    std::stable_sort(handlers_.begin(), handlers_.end(), [](const Handler* a, const Handler* b) {
        if (a->targeted != b->targeted) return a->targeted;
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->order > b->order;
    });
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* d, int priority, bool swallowsTouches) {
    // A delegate has at most one handler; adding it again drops its claims and makes it the newest
    // among equals.
    removeDelegate(d);
    handlers_.push_back(new Handler{d, priority, true, swallowsTouches, nextOrder_++, {}});
    sortHandlers();
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* d, int priority) {
    removeDelegate(d);
    handlers_.push_back(new Handler{d, priority, false, false, nextOrder_++, {}});
    sortHandlers();
}

void TouchDispatcher::removeDelegate(TouchDelegate* d) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if ((*it)->delegate != d) continue;
        Handler* h = *it;
        handlers_.erase(it);
        h->removed = true;
        // A dispatch in progress may still hold the handler in its snapshot.
        if (dispatching_ > 0) graveyard_.push_back(h); else delete h;
        return;
    }
}

void TouchDispatcher::removeAllDelegates() {
    while (!handlers_.empty()) removeDelegate(handlers_.front()->delegate);
    if (dispatching_ == 0) {
        for (auto& [id, t] : active_) t->release();
        active_.clear();
        queue_.clear();
    }
}

bool TouchDispatcher::isRegistered(const TouchDelegate* d) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [d](const Handler* h) { return h->delegate == d; });
}

void TouchDispatcher::setPriority(TouchDelegate* d, int priority) {
    for (Handler* h : handlers_)
        if (h->delegate == d) h->priority = priority;
    // The handler keeps its claims and its registration order, unlike when it is added again; a
    // dispatch already running goes on in the old order.
    sortHandlers();
}

void TouchDispatcher::queue(Phase phase, int id, Vec2 viewLocation) { queue_.push_back({phase, id, viewLocation}); }

void TouchDispatcher::flushQueue() {
    // Events queued by handlers of these events wait for the next frame.
    std::vector<Queued> pending;
    pending.swap(queue_);
    for (const Queued& q : pending) dispatch(q.phase, q.id, q.at);
}

void TouchDispatcher::dispatch(Phase phase, int id, Vec2 viewLocation) {
    Touch* touch = nullptr;
    if (phase == Phase::Began) {
        // With ten fingers down an eleventh id is turned away. An id already down passes, because
        // the cancel below first removes its old touch.
        if (!active_.count(id) && active_.size() >= kMaxFingers) {
            logOnce("touch: too many fingers", "touch: more than %zu fingers down at once; finger %d and later ones are ignored",
                    kMaxFingers, id);
            return;
        }
        // A second begin for a finger still down first cancels the old touch where it last was, so
        // that handlers drop their claims and the map entry is not overwritten unreleased.
        if (active_.count(id)) dispatch(Phase::Cancelled, id, active_[id]->getLocationInView());
        touch = new Touch();
        touch->setTouchInfo(id, viewLocation);
        active_[id] = touch;
    } else {
        auto it = active_.find(id);
        if (it == active_.end()) return;  // a move or end of a finger we never saw go down
        touch = it->second;
        touch->moveTo(viewLocation);
    }
    // A handler may dispatch the end of this same finger, which would release the touch while this
    // loop still uses it.
    RefGuard keepTouch(touch);

    ++dispatching_;
    std::vector<Handler*> snapshot = handlers_;
    bool swallowed = false;
    for (Handler* h : snapshot) {
        if (swallowed) break;
        if (h->removed) continue;
        Ref* ref = asRef(h->delegate);
        RefGuard keep(ref);
        if (h->targeted) {
            if (phase == Phase::Began) {
                // A handler that unregisters itself inside its begin gets no claim and swallows
                // nothing, even if it answers true.
                if (h->delegate->ccTouchBegan(touch, nullptr) && !h->removed) {
                    h->claimed.push_back(id);
                    swallowed = h->swallows;
                }
                continue;
            }
            if (!contains(h->claimed, id)) continue;
            // The claim goes before the callback runs, so a nested dispatch of this finger cannot
            // deliver a second end to the handler.
            if (phase == Phase::Ended || phase == Phase::Cancelled)
                h->claimed.erase(std::find(h->claimed.begin(), h->claimed.end(), id));
            swallowed = h->swallows;
            if (phase == Phase::Moved) h->delegate->ccTouchMoved(touch, nullptr);
            else if (phase == Phase::Ended) h->delegate->ccTouchEnded(touch, nullptr);
            else h->delegate->ccTouchCancelled(touch, nullptr);
            continue;
        }
        // No claims are kept for standard handlers, so one registered while a finger is down may
        // get a move or end without the begin.
        TouchSet set{touch};
        switch (phase) {
            case Phase::Began: h->delegate->ccTouchesBegan(set, nullptr); break;
            case Phase::Moved: h->delegate->ccTouchesMoved(set, nullptr); break;
            case Phase::Ended: h->delegate->ccTouchesEnded(set, nullptr); break;
            case Phase::Cancelled: h->delegate->ccTouchesCancelled(set, nullptr); break;
        }
    }
    --dispatching_;

    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        auto it = active_.find(id);
        // A nested begin may have put a new touch under this id; the entry is erased and released
        // only if it is still this touch.
        if (it != active_.end() && it->second == touch) {
            active_.erase(it);
            touch->release();
        }
    }
    if (dispatching_ == 0) {
        for (Handler* h : graveyard_) delete h;
        graveyard_.clear();
    }
}

// --- the back key ---------------------------------------------------------------

void KeypadDispatcher::add(Layer* layer) {
    if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) layers_.push_back(layer);
}

void KeypadDispatcher::remove(Layer* layer) {
    layers_.erase(std::remove(layers_.begin(), layers_.end(), layer), layers_.end());
}

void KeypadDispatcher::flushQueue() {
    // The count is cleared first, so presses queued by a layer's handler wait for the next flush.
    int n = pendingBack_;
    pendingBack_ = 0;
    while (n-- > 0) dispatchBack();
}

void KeypadDispatcher::dispatchBack() {
    std::vector<Layer*> snapshot = layers_;
    for (Layer* layer : snapshot) {
        // A handler may replace the scene or switch other layers' keys off.
        if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) continue;
        RefGuard keep(layer);
        layer->keyBackClicked();
    }
}

}  // namespace eng
