#include "PicturesAhead.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <unordered_set>

#include "GameGlobals.h"

namespace {

// Which scenes may follow which, most likely first. The activities go round
// in the activity bar's order, and the heart may fill in any of them (the
// closing screen); the bar and the wish may jump to any other activity, and
// the settings' back goes to the kitty selection.
struct FollowRow {
    const char* scene;
    std::vector<const char*> next;
};
const FollowRow kFollowers[] = {
    {"Main_Screen", {"Character_Selection"}},
    {"Character_Selection", {"Phase2_BathView", "Main_Screen"}},
    {"Phase2_BathView", {"DressUp", "LastView", "FoodView", "Phase4_ToyView", "CameraView", "Character_Selection"}},
    {"DressUp", {"FoodView", "LastView", "Phase4_ToyView", "CameraView", "Phase2_BathView", "Character_Selection"}},
    {"FoodView", {"Phase4_ToyView", "LastView", "CameraView", "Phase2_BathView", "DressUp", "Character_Selection"}},
    {"Phase4_ToyView", {"CameraView", "LastView", "Phase2_BathView", "DressUp", "FoodView", "Character_Selection"}},
    {"CameraView", {"LastView", "Character_Selection", "Phase2_BathView", "DressUp", "FoodView", "Phase4_ToyView"}},
    {"LastView", {"Character_Selection"}},
};

// The heart at which the closing screen is the likeliest next scene (it
// opens at 95).
constexpr float kHeartNearlyFull = 90;

// The built-in rows, made from the autoplay (see the file's header).
const char kBuiltInTable[] =
#include "ScenePicturesTable.inc"
    ;

// "LAYOUT KITTY SCENE" -> the names in the order first asked for.
struct NameList {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    void add(const std::string& name) {
        if (seen.insert(name).second) names.push_back(name);
    }
};
using Table = std::map<std::string, NameList>;

Table parseTable(const std::string& text) {
    Table table;
    NameList* row = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("  ", 0) == 0) {
            if (row && line.size() > 2) row->add(line.substr(2));
        } else {
            row = &table[line];
        }
    }
    return table;
}

const Table& builtInTable() {
    static const Table table = parseTable(kBuiltInTable);
    return table;
}

struct State {
    Table learned;                              // this run's rows, by rowKey
    std::map<eng::Scene*, NameList> building;   // scenes built, not started yet
    int buildDepth = 0;
    NameList current;                           // names asked for while building
};
State& state() {
    static State s;
    return s;
}

std::string rowKey(const std::string& scene) {
    return pictureLayoutKey() + " " + std::to_string(Level_Choose_Character) + " " + scene;
}

std::string classOf(const eng::Scene* scene) {
    const char* cls = scene ? scene->gameClass() : nullptr;
    return cls ? cls : "";
}

// Only the art counts: a file the game wrote (the photo) is asked for by its
// full path.
bool isArt(const std::string& name) { return !name.empty() && name[0] != '/'; }

void heardAsk(const std::string& name) {
    if (!isArt(name)) return;
    State& s = state();
    if (s.buildDepth > 0) {
        s.current.add(name);
        return;
    }
    const std::string scene = classOf(eng::Director::getInstance()->getRunningScene());
    if (!scene.empty()) s.learned[rowKey(scene)].add(name);
}

void sceneStarted(eng::Scene* scene) {
    State& s = state();
    const std::string cls = classOf(scene);
    if (auto built = s.building.find(scene); built != s.building.end() && !cls.empty()) {
        NameList& row = s.learned[rowKey(cls)];
        for (const std::string& name : built->second.names) row.add(name);
    }
    s.building.clear();  // the others were built but never shown
    queuePicturesAhead();
}

}  // namespace

void startPicturesAhead() {
    State& s = state();
    s = State{};
    eng::TextureCache::instance().setAskListener(heardAsk);
    eng::Director::getInstance()->setSceneStartedListener(sceneStarted);
}

void beginSceneBuild() {
    State& s = state();
    if (s.buildDepth++ == 0) s.current = NameList{};
}

void endSceneBuild(eng::Scene* scene) {
    State& s = state();
    if (s.buildDepth == 0 || --s.buildDepth > 0) return;
    if (scene) s.building[scene] = std::move(s.current);
    s.current = NameList{};
}

std::string pictureLayoutKey() {
    return std::to_string(int(My_ScreenSize.width)) + "x" + std::to_string(int(My_ScreenSize.height)) +
           (isIphone5 ? "-wide" : "");
}

std::vector<std::string> scenePictures(const std::string& scene) {
    const std::string key = rowKey(scene);
    if (auto learned = state().learned.find(key); learned != state().learned.end()) return learned->second.names;
    if (auto row = builtInTable().find(key); row != builtInTable().end()) return row->second.names;
    return {};
}

std::vector<std::string> followersOf(const std::string& scene) {
    for (const FollowRow& row : kFollowers)
        if (scene == row.scene) return {row.next.begin(), row.next.end()};
    return {};
}

void queuePicturesAhead() {
    const std::string running = classOf(eng::Director::getInstance()->getRunningScene());
    std::vector<std::string> next = followersOf(running);
    // A heart carried in nearly full ends the play-through in this activity.
    if (auto ending = std::find(next.begin(), next.end(), "LastView");
        ending != next.end() && Running_View != 0 && progress_bar >= kHeartNearlyFull)
        std::rotate(next.begin(), ending, ending + 1);
    NameList queue;
    for (const std::string& scene : next)
        for (const std::string& name : scenePictures(scene)) queue.add(name);
    eng::TextureCache::instance().setPrepareQueue(std::move(queue.names));
}

std::string learnedPicturesTable(const std::string& base) {
    Table table = parseTable(base);
    for (const auto& [key, row] : state().learned)
        for (const std::string& name : row.names) table[key].add(name);
    std::string text;
    for (const auto& [key, row] : table) {
        text += key + "\n";
        for (const std::string& name : row.names) text += "  " + name + "\n";
    }
    return text;
}

std::string picturesMissingFromBuiltInTable() {
    std::string missing;
    for (const auto& [key, row] : state().learned) {
        auto builtIn = builtInTable().find(key);
        for (const std::string& name : row.names)
            if (builtIn == builtInTable().end() || !builtIn->second.seen.count(name))
                missing += key + ": " + name + "\n";
    }
    return missing;
}
