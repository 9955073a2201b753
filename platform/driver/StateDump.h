// The state dump of the headless driver: one JSON object with the clock, the
// surface and design fit, the running scene's class, every global of the game,
// the audio state, the event record, the user defaults and the scene tree.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/engine.h"

namespace host {

nlohmann::json stateDump();

// The game's globals by their code names: numbers, sizes as [w, h], arrays as
// lists, scene references as true when set and null when not.
nlohmann::json globalsDump();

// The file a node shows now: a sprite's picture, a menu item's image;
// "" for any other node.
std::string pictureOf(const eng::Node* node);

// The game class of the running scene's layer ("" when none).
std::string runningSceneClass();

}  // namespace host
