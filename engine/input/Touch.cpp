/*
 * Holds a touch's positions in surface pixels and converts them to engine coordinates each time
 * they are asked for.
 */
#include "input/Touch.h"

#include "scene/Director.h"

namespace eng {

void Touch::setTouchInfo(int id, Vec2 viewLocation) {
    id_ = id;
    location_ = previous_ = start_ = viewLocation;
}

void Touch::moveTo(Vec2 viewLocation) {
    // The old location is saved before it is overwritten.
    previous_ = location_;
    location_ = viewLocation;
}

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(location_); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(previous_); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(start_); }

}  // namespace eng
