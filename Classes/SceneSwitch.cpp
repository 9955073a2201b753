#include "SceneSwitch.h"

#include "CameraView.h"
#include "Character_Selection.h"
#include "DressUp.h"
#include "FoodView.h"
#include "LastView.h"
#include "Phase2_BathView.h"
#include "Phase4_ToyView.h"

namespace {

struct ActivityEntry {
    int runningView;
    eng::Scene* (*scene)();
};

const ActivityEntry kActivityScenes[] = {
    {1, &Phase2_BathView::scene},
    {2, &DressUp::scene},
    {3, &FoodView::scene},
    {4, &Phase4_ToyView::scene},
    {5, &CameraView::scene},
};

}  // namespace

eng::Scene* activityScene(int runningView) {
    for (const ActivityEntry& e : kActivityScenes)
        if (e.runningView == runningView) return e.scene();
    return nullptr;
}

bool replaceWithActivity(int runningView) {
    eng::Scene* scene = activityScene(runningView);
    if (!scene) return false;
    eng::Director::getInstance()->replaceScene(scene);
    return true;
}

void replaceWithKittySelection() { eng::Director::getInstance()->replaceScene(Character_Selection::scene()); }

void replaceWithEnding() { eng::Director::getInstance()->replaceScene(LastView::scene()); }
