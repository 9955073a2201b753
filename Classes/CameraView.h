// The photo booth: five backdrops, the camera and the photo preview.
#pragma once

#include "ActivityScene.h"

class CameraView : public ActivityScene {
public:
    CameraView() : ActivityScene(kActivityCamera) {}
    static eng::Scene* scene();
    const char* className() const override { return "CameraView"; }
};
