// A booted game for the start-up, front screen and bridge tests, with small
// readers of the event record and a tap on a node.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameGlobals.h"
#include "HeadlessHost.h"
#include "test_boot.h"
#include "engine/engine.h"

namespace front_test {

using nlohmann::json;

class Game : public ::testing::Test {
protected:
    host::HeadlessHost h;

    void boot(int width = 1024, int height = 768, bool draw = false) { bootForTest(h, width, height, draw); }

    // Replaces the running scene and runs the frame that swaps it in.
    void open(eng::Scene* scene) {
        eng::Director::getInstance()->replaceScene(scene);
        h.frames(1);
    }

    // Events of one kind, optionally only those whose `field` equals `value`.
    static std::vector<json> events(const std::string& kind, const std::string& field = "",
                                    const json& value = nullptr) {
        std::vector<json> out;
        for (const json& e : eng::events::all()) {
            if (e.value("kind", "") != kind) continue;
            if (!field.empty() && (!e.contains(field) || e[field] != value)) continue;
            out.push_back(e);
        }
        return out;
    }
    // Sound events of one operation on one file ("" for any file).
    static std::vector<json> sounds(const std::string& op, const std::string& file = "") {
        std::vector<json> out;
        for (const json& e : events("sound", "op", op))
            if (file.empty() || e.value("file", "") == file) out.push_back(e);
        return out;
    }
    static std::vector<std::string> hostCalls() {
        std::vector<std::string> out;
        for (const json& e : events("host")) out.push_back(e.value("call", ""));
        return out;
    }
    // Index of the last event matching, or -1.
    static int lastIndex(const std::string& kind, const std::string& field, const json& value) {
        const json& all = eng::events::all();
        for (int i = int(all.size()) - 1; i >= 0; --i)
            if (all[i].value("kind", "") == kind && all[i].contains(field) && all[i][field] == value) return i;
        return -1;
    }

    // The centre of a node's bounding box in engine coordinates.
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Rect box = node->getBoundingBox();
        const eng::Vec2 local{box.getMidX(), box.getMidY()};
        return node->getParent() ? node->getParent()->convertToWorldSpace(local) : local;
    }
    void tapNode(const eng::Node* node) {
        const eng::Vec2 p = centreOf(node);
        h.tap(p.x, p.y);
    }

    static eng::Node* sceneLayer() {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren()[0] : nullptr;
    }
};

}  // namespace front_test
