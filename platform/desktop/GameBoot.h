// Starting the game the way the host does, shared by the window runner, the
// headless driver and the game tests: put every engine singleton and the
// game's globals back to their launch values, seed the random source, point
// the file utilities at the art and the writable folder, install the audio
// backend and the renderer, then announce the drawing surface (which creates
// the application delegate and launches it).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "GameOptions.h"
#include "engine/engine.h"

namespace host {

// Boots the game with OPTIONS, whose writable folder the host has already
// chosen (created when missing). A null RENDERER draws nothing; a null AUDIO
// is the recording backend; an empty MAKEAPP launches the game's delegate.
// The caller keeps the renderer alive until the next boot or shutdownGame().
void bootGame(const GameOptions& options, eng::Renderer* renderer,
              std::unique_ptr<eng::AudioBackend> audio = nullptr,
              const std::function<eng::Application*()>& makeApp = {});

// The host announces the drawing surface again (the GL context was lost and
// made again): the renderer forgets its textures, the engine reloads them.
void recreateSurface(int width, int height);

// Drops the running scene and every engine singleton's state (call before the
// renderer the game drew with is destroyed).
void shutdownGame();

// The application delegate of the game, made the way the host makes it.
eng::Application* makeAppDelegate();

// Directory helpers for the desktop tools.
std::string withTrailingSlash(std::string dir);
// A new empty folder under the system's temporary directory ("" on failure).
std::string makeTempDir(const std::string& prefix);

}  // namespace host
