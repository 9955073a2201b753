// The feeding scene: a shelf of foods the kitty eats bite by bite.
#pragma once

#include "ActivityScene.h"

class FoodView : public ActivityScene {
public:
    FoodView() : ActivityScene(kActivityFood) {}
    static eng::Scene* scene();
    const char* className() const override { return "FoodView"; }
};
