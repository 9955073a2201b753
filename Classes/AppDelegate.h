// The application delegate: launch, background and foreground.
//
// Created once, on the heap, by the host's first "surface created" entry and
// kept for the life of the process.
#pragma once

#include "engine/engine.h"

class AppDelegate : public eng::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // Classifies the screen, sets the design resolution, starts the music and
    // runs the title screen.
    bool applicationDidFinishLaunching() override;
    // Frames stop; music and effects go silent.
    void applicationDidEnterBackground() override;
    // Frames run again; sound comes back only when the player has it on.
    void applicationWillEnterForeground() override;
};
