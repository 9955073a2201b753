// Switching screens, written once: every switch replaces the running scene
// by a newly built one, with no transition.
#pragma once

#include "PicturesAhead.h"
#include "engine/engine.h"

// A new scene holding one new layer of type T after its set-up (an empty
// scene when the set-up fails): what every screen's scene() returns.
// The pictures its set-up asks for are noted as the new scene's (PicturesAhead.h).
template <class T>
eng::Scene* makeScene() {
    beginSceneBuild();
    eng::Scene* scene = eng::Scene::create();
    if (T* layer = eng::createAndInit<T>()) scene->addChild(layer);
    endSceneBuild(scene);
    return scene;
}

// A new scene of the activity of a Running_View code (1 bath, 2 dress-up,
// 3 food, 4 toy, 5 photo booth); null for any other code.
eng::Scene* activityScene(int runningView);
// Replaces the running scene by the activity of the code; false (and nothing
// changes) for a code outside 1..5.
bool replaceWithActivity(int runningView);
void replaceWithTitle();
void replaceWithKittySelection();
void replaceWithEnding();
