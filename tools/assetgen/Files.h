// Small file helpers for the generator.
#pragma once

#include <optional>
#include <string>

namespace assetgen {

std::optional<std::string> readFile(const std::string& path);
// Writes next to the target and renames it into place, so a file is either
// complete or not there at all.
bool writeFileAtomically(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool makeFolders(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace assetgen
