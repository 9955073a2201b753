/*
 * Looks up an activity's scene builder by its code and hands the newly built scene to the
 * director; the title, kitty selection and ending skip the table and name their screen directly.
 */
#include "SceneSwitch.h"

#include "CameraView.h"
#include "Character_Selection.h"
#include "DressUp.h"
#include "FoodView.h"
#include "LastView.h"
#include "Main_Screen.h"
#include "Phase2_BathView.h"
#include "Phase4_ToyView.h"

namespace {

struct ActivityEntry {
    int runningView;
    eng::Scene* (*scene)();
};

// The rows hold function pointers, so no scene is built until a lookup calls the matching one.
const ActivityEntry kActivityScenes[] = {
    {kActivityBath, &Phase2_BathView::scene},
    {kActivityDressUp, &DressUp::scene},
    {kActivityFood, &FoodView::scene},
    {kActivityToy, &Phase4_ToyView::scene},
    {kActivityCamera, &CameraView::scene},
};

}  // namespace

eng::Scene* activityScene(int runningView) {
    for (const ActivityEntry& e : kActivityScenes)
        if (e.runningView == runningView) return e.scene();
    return nullptr;
}

bool replaceWithActivity(int runningView) {
    eng::Scene* scene = activityScene(runningView);
    // Leaving here, before the director is touched, keeps the current scene running for an unknown
    // code.
    if (!scene) return false;
    eng::Director::getInstance()->replaceScene(scene);
    return true;
}

void replaceWithTitle() { eng::Director::getInstance()->replaceScene(Main_Screen::scene()); }

void replaceWithKittySelection() { eng::Director::getInstance()->replaceScene(Character_Selection::scene()); }

void replaceWithEnding() { eng::Director::getInstance()->replaceScene(LastView::scene()); }
