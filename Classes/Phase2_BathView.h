// The bath: the kitty in its tub, soap, shampoo, shower and towel.
#pragma once

#include "ActivityScene.h"

class Phase2_BathView : public ActivityScene {
public:
    Phase2_BathView() : ActivityScene(kActivityBath) {}
    static eng::Scene* scene();
    const char* className() const override { return "Phase2_BathView"; }
};
