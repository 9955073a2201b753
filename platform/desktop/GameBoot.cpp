/*
 * Starts, re-announces and ends a game on the engine's process-wide singletons. bootGame() clears
 * what an earlier game left, sets folders, audio and renderer, and only then announces the
 * surface, since that launches the delegate. shutdownGame() detaches the renderer, which the
 * caller owns, before the reset.
 */
#include "GameBoot.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "AppDelegate.h"
#include "GameGlobals.h"

namespace host {

namespace fs = std::filesystem;

// "art" becomes "art/", "art/" stays, and "" becomes "./" rather than "/", which would be the
// root.
std::string withTrailingSlash(std::string dir) {
    if (dir.empty()) return "./";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string makeTempDir(const std::string& prefix) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    return std::string(buf.data());
}

eng::Application* makeAppDelegate() { return new AppDelegate; }

void bootGame(const GameOptions& options, eng::Renderer* renderer, std::unique_ptr<eng::AudioBackend> audio,
              const std::function<eng::Application*()>& makeApp) {
    eng::Director::getInstance()->setRenderer(nullptr);
    eng::resetEngineForTests();
    eng::events::clear();
    resetGameGlobals();
    // Seeded after the resets and before the launch, so the delegate starts from options.seed.
    eng::seedRandom(options.seed);

    auto& files = eng::FileUtils::instance();
    files.setSearchPaths({withTrailingSlash(assetDirOf(options))});
    files.setWritablePath(withTrailingSlash(options.writable));

    eng::AudioEngine::instance().setBackend(audio ? std::move(audio) : eng::makeRecordingAudioBackend());
    eng::Director::getInstance()->setRenderer(renderer);

    if (makeApp) eng::hostSurfaceCreated(options.surfaceWidth, options.surfaceHeight, makeApp);
    else eng::hostSurfaceCreated(options.surfaceWidth, options.surfaceHeight, makeAppDelegate);
}

void recreateSurface(int width, int height) {
    // A game booted without a renderer has no textures to forget.
    if (auto* r = eng::Director::getInstance()->getRenderer()) r->invalidateTextures();
    eng::hostSurfaceCreated(width, height, makeAppDelegate);
}

void shutdownGame() {
    eng::PictureWriter::instance().finish();  // a photo just taken is on disk before the game goes
    eng::Director::getInstance()->setRenderer(nullptr);
    eng::resetEngineForTests();
}

}  // namespace host
