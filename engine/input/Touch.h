// Touches and the two kinds of touch handler.
//
// Targeted handlers see each touch one at a time and claim it by answering
// its begin with true; they then receive its moves, end or cancel. Standard
// (multi-touch) handlers receive, as a set, the touches no targeted handler
// swallowed.
#pragma once

#include <set>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace eng {

class Touch : public Ref {
public:
    int getID() const { return id_; }
    // Surface pixels, origin top left.
    Vec2 getLocationInView() const { return location_; }
    Vec2 getPreviousLocationInView() const { return previous_; }
    Vec2 getStartLocationInView() const { return start_; }
    // Engine coordinates (the view location through the director's convertToGL).
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;

    void setTouchInfo(int id, Vec2 viewLocation);  // begin: start = previous = location
    void moveTo(Vec2 viewLocation);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

// Touches in a set are ordered by id; the game takes "one touch of the set"
// as the first one.
using TouchSet = std::vector<Touch*>;

class Event {};

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    // Targeted.
    virtual bool ccTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void ccTouchMoved(Touch* touch, Event* event) {}
    virtual void ccTouchEnded(Touch* touch, Event* event) {}
    virtual void ccTouchCancelled(Touch* touch, Event* event) {}
    // Standard.
    virtual void ccTouchesBegan(const TouchSet& touches, Event* event) {}
    virtual void ccTouchesMoved(const TouchSet& touches, Event* event) {}
    virtual void ccTouchesEnded(const TouchSet& touches, Event* event) {}
    virtual void ccTouchesCancelled(const TouchSet& touches, Event* event) {}
};

}  // namespace eng
