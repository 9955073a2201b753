// The dress-up room: the kitty rig and the five shelves of clothes.
#pragma once

#include "ActivityScene.h"

class DressUp : public ActivityScene {
public:
    DressUp() : ActivityScene(kActivityDressUp) {}
    static eng::Scene* scene();
    const char* className() const override { return "DressUp"; }
};
