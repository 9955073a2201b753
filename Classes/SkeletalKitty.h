// The skeleton-animated kitty of every scene but the dress-up.
//
//   kitty_ = createKitty(KittyScene::Bath, this);
//
// picks the skeleton files for the chosen kitty (Level_Choose_Character),
// loads them at the scene's data scale (a factor of the mean scale), puts the
// node at the scene's design point with its time scale, starts the scene's
// first animation and adds it to the layer at the scene's z-order. Every
// animation plays on track 1. The node stays owned by the layer.
//
// playRandomExpression() is one run of a scene's random expression routine
// (reset, pick, follow-up); each scene repeats it in its own way (the title
// and the photo booth every 3 s on the kitty node, the bath and the toy room
// by a timer of their layer).
#pragma once

#include <vector>

#include "engine/engine.h"

enum class KittyScene { Title, Bath, Feeding, ToyRoom, PhotoBooth, Ending };

constexpr int kKittyTrack = 1;

// The kitty for a scene, added to `layer` (when given) and returned; never null.
eng::SkeletonAnimation* createKitty(KittyScene which, eng::Node* layer);

// The skeleton file a scene uses for the chosen kitty.
const char* kittySkeletonFile(KittyScene which);

enum class KittyRoutine {
    TitleOrPhoto,  // full reset; idle_eye_blink, idle, happy, happy_eye_blink
    Bath,          // slots reset; idle_eye_blink, happy, happy, happy_eye_blink, idel, idle_eye_blink
    ToyRoom,       // tracks cleared and full reset; one of four, then idle_eye_blink looping
};

// Plays one random pick of the routine, once, on track 1. Returns the name picked.
const char* playRandomExpression(eng::SkeletonAnimation* kitty, KittyRoutine routine);

// One animation a scene plays on a kitty skeleton: what the asset checker
// (whiskerbloom --check-assets) looks for in the studio's skeletons.
struct KittyAnimationUse {
    const char* skeleton;  // the skeleton file and its atlas
    const char* atlas;
    const char* animation;
    const char* scene;         // "the bath"
    const char* copesWithout;  // null: without it the kitty stands still; else what happens instead
};
// Every animation every scene plays on each kitty skeleton, both kitties.
std::vector<KittyAnimationUse> kittyAnimationsPlayed();
