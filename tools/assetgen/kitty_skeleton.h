// The placeholder kitties as skeletons: "Cat_1" (orange) and "Cat_11"
// (grey-white) for the title and the activities, "cat1_screen" and
// "cat2_screen" (larger, with a paw that blows kisses) for the closing
// screen. Each comes as NAME.json, NAME.atlas and the atlas page NAME.png,
// in the formats of engine/skeleton/README.md.
#pragma once

#include <string>

// Writes all four into outDir (created when missing). False, with the reason
// in `error`, when a file cannot be written.
bool writeKittySkeletons(const std::string& outDir, std::string& error);
