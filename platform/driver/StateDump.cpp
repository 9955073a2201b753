/*
 * Gathers the running game's state into one JSON object by reading the engine's shared instances
 * and the game's table of globals. stateDump puts the whole together from the smaller dumps;
 * pictureOf answers for a single node and takes no part in that here. Nothing is kept between
 * calls, so each dump shows the moment it is made. The shared GL view has to exist by then, since
 * its sizes are read directly.
 */
#include "StateDump.h"

#include <cstdint>

#include "GameGlobals.h"

namespace host {

using nlohmann::json;

json globalsDump() {
    json out = json::object();
    for (const GlobalVar& g : gameGlobals()) {
        switch (g.kind) {
            // The casts trust the table: g.kind must match the real type of the variable at
            // g.address, because nothing checks it here.
            case GlobalVar::Kind::Int: out[g.name] = *static_cast<const int*>(g.address); break;
            case GlobalVar::Kind::Float: out[g.name] = *static_cast<const float*>(g.address); break;
            // The byte is written as a number, so a flag holding 1 appears as 1 and not as true.
            case GlobalVar::Kind::Flag: out[g.name] = int(*static_cast<const uint8_t*>(g.address)); break;
            case GlobalVar::Kind::Size: {
                const auto* s = static_cast<const eng::Size*>(g.address);
                out[g.name] = json::array({s->width, s->height});
                break;
            }
            case GlobalVar::Kind::IntArray: {
                const int* a = static_cast<const int*>(g.address);
                json list = json::array();
                // A length of 0 leaves the list as [], while a length of 3 over 4, 5, 6 gives
                // [4,5,6].
                for (int i = 0; i < g.length; ++i) list.push_back(a[i]);
                out[g.name] = std::move(list);
                break;
            }
            case GlobalVar::Kind::Pointer:
                // An address differs from run to run: only whether it is set.
                out[g.name] = *static_cast<void* const*>(g.address) ? json(true) : json(nullptr);
                break;
        }
    }
    return out;
}

std::string pictureOf(const eng::Node* node) {
    if (!node) return "";
    // dynamic_cast goes by the node's real class, so subclasses match too; the menu item is tried
    // first and wins if both casts could succeed.
    if (auto* item = dynamic_cast<const eng::MenuItemImage*>(node)) return item->pictureShown();
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(node)) return sprite->getPictureName();
    return "";
}

std::string runningSceneClass() {
    const eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    const char* cls = scene ? scene->gameClass() : nullptr;
    // Both a missing scene and a null class name end as "", as a std::string must not be built
    // from a null pointer.
    return cls ? cls : "";
}

namespace {

json audioDump() {
    const auto& audio = eng::AudioEngine::instance();
    // Made an array from the start, so that silence is written as [] and not as null.
    json effects = json::array();
    for (const auto& e : audio.playingEffects())
        effects.push_back({{"id", e.id}, {"file", e.file}, {"loop", e.loop}});
    // A braced list of pairs that each begin with a string becomes a JSON object in this library.
    return {
        {"musicVolume", audio.getBackgroundMusicVolume()},
        {"effectsVolume", audio.getEffectsVolume()},
        {"music", audio.music().empty() ? json(nullptr) : json(audio.music())},
        {"effects", std::move(effects)},
    };
}

json designDump() {
    const eng::GLView* view = eng::GLView::sharedOpenGLView();
    const eng::Size design = view->getDesignResolutionSize();
    const eng::Rect port = view->getViewPortRect();
    return {
        {"size", json::array({design.width, design.height})},
        {"scale", view->getScaleX()},
        {"offset", json::array({port.origin.x, port.origin.y})},
    };
}

json userDefaultsDump() {
    // Starts as an object so that an empty store gives {} and not null.
    json out = json::object();
    for (const auto& [key, value] : eng::UserDefault::instance().values()) out[key] = value;
    return out;
}

}  // namespace

json stateDump() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size frame = eng::GLView::sharedOpenGLView()->getFrameSize();
    const std::string sceneClass = runningSceneClass();
    // Stays null when no scene is running; otherwise dumpTree fills it.
    json tree = nullptr;
    if (const eng::Scene* scene = director->getRunningScene()) eng::dumpTree(scene, tree);
    return {
        {"time", director->getTotalTime()},
        {"frame", director->getTotalFrames()},
        {"surface", json::array({int(frame.width), int(frame.height)})},
        {"design", designDump()},
        {"animating", director->isAnimating()},
        {"scene", sceneClass.empty() ? json(nullptr) : json(sceneClass)},
        {"globals", globalsDump()},
        {"audio", audioDump()},
        {"events", eng::events::all()},
        {"eventsDropped", eng::events::dropped()},  // the oldest events beyond the record's limit
        {"userDefaults", userDefaultsDump()},
        {"tree", std::move(tree)},
    };
}

}  // namespace host
