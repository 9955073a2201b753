// The toy room: a shelf of toys set out one at a time and played with.
#pragma once

#include "ActivityScene.h"

class Phase4_ToyView : public ActivityScene {
public:
    Phase4_ToyView() : ActivityScene(kActivityToy) {}
    static eng::Scene* scene();
    const char* className() const override { return "Phase4_ToyView"; }
};
