// The pictures of the scenes that may come next, decoded before they are
// asked for, so that the frame that opens a scene does not decode its art.
//
// When a scene starts (and again when a kitty is chosen), the pictures of the
// scenes that may follow it (kFollowers in PicturesAhead.cpp, most likely
// first) go to the texture cache's list to prepare; the director prepares
// them in the time its frames leave over. Which pictures a scene asks for is
// learned while the game runs (the names asked for while a scene is built and
// while it runs, by scene class and kitty); before a scene's first visit the
// built-in table (ScenePicturesTable.inc, made by the autoplay) answers for the
// layouts it covers. Learned lists win over the table.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

// Hooks the learning and the preparing into the director and the texture
// cache, with nothing learned yet (every launch).
void startPicturesAhead();

// The names asked for from beginSceneBuild to endSceneBuild belong to SCENE
// (makeScene brackets every scene's set-up with these).
void beginSceneBuild();
void endSceneBuild(eng::Scene* scene);

// Queues the pictures of the scenes that may follow the running one, for the
// kitty chosen now.
void queuePicturesAhead();

// The pictures of SCENE (a layer class) for the running layout and the
// chosen kitty: the learned list, else the built-in table's row, else none.
std::vector<std::string> scenePictures(const std::string& scene);
// The scenes that may follow SCENE, most likely first.
std::vector<std::string> followersOf(const std::string& scene);
// The layout's key in the table: "1024x768", or "480x320-wide" on a wide phone.
std::string pictureLayoutKey();

// What this run learned, as table text (the rows of ScenePicturesTable.inc):
// a row "LAYOUT KITTY SCENE", then one picture name a line, indented by two
// spaces. BASE, table text too, is merged in (a second run adds its rows).
std::string learnedPicturesTable(const std::string& base = "");
// Every picture this run's scenes asked for that the built-in table's row
// lacks, one "LAYOUT KITTY SCENE: name" a line; "" when the table has them all.
std::string picturesMissingFromBuiltInTable();
