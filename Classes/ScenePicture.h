// A picture of what the player sees, saved for the host to share: the
// settings panel's share and the photo booth's photo both make one.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

// Draws `scene` with its children into `name` in the writable folder, with
// the nodes of `leftOut` hidden while it draws (each put back as it was
// after). The picture has the window's size, 568 x 320 points on wide
// phones. The texture cache is forgotten first, so the picture is drawn from
// the sprites' own textures. False when it cannot be made or written.
bool saveScenePicture(eng::Node* scene, const std::vector<eng::Node*>& leftOut, const std::string& name);
