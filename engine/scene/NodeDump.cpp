// The node entry of the state dump: what the player sees of each node.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "scene/Node.h"

namespace eng {

namespace {
using nlohmann::json;

// Computed geometry is rounded to 1/10000 of a point, so that float noise
// (99.99999) does not show in the dump.
double clean(float v) {
    double r = std::round(double(v) * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r;  // no "-0"
}

json pair(float x, float y) { return json::array({double(x), double(y)}); }
json rectOf(const Rect& r) {
    return json::array({clean(r.origin.x), clean(r.origin.y), clean(r.size.width), clean(r.size.height)});
}

// Children in drawing order: z, then order of arrival.
std::vector<const Node*> drawingOrder(const Node& node) {
    std::vector<const Node*> kids(node.getChildren().begin(), node.getChildren().end());
    std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) {
        return a->getZOrder() != b->getZOrder() ? a->getZOrder() < b->getZOrder()
                                                : a->arrivalOrder() < b->arrivalOrder();
    });
    return kids;
}
}  // namespace

void dumpTree(const Node* node, json& out) {
    out = json::object();
    if (!node) return;
    const char* cls = node->className();
    AffineTransform toWorld = node->nodeToWorldTransform();
    Size size = node->getContentSize();
    Vec2 world = toWorld.apply(node->getAnchorPointInPoints());

    out["type"] = node->typeName();
    out["class"] = cls ? json(cls) : json(nullptr);
    out["picture"] = nullptr;
    out["tag"] = node->getTag();
    out["z"] = node->getZOrder();
    out["pos"] = pair(node->getPositionX(), node->getPositionY());
    out["anchor"] = pair(node->getAnchorPoint().x, node->getAnchorPoint().y);
    out["size"] = pair(size.width, size.height);
    out["scale"] = pair(node->getScaleX(), node->getScaleY());
    out["rotation"] = double(node->getRotation());
    out["opacity"] = int(node->getOpacity());
    out["visible"] = node->isVisible();
    out["flipX"] = false;
    out["box"] = rectOf(node->getBoundingBox());
    out["world"] = json::array({clean(world.x), clean(world.y)});
    // The bounding box carried into engine coordinates. Nodes whose box is not
    // their content rectangle (a skeleton covers its attachments) report the
    // box they are hit-tested with.
    const Node* parent = node->getParent();
    out["worldBox"] = parent ? rectOf(parent->nodeToWorldTransform().apply(node->getBoundingBox()))
                             : rectOf(toWorld.apply(Rect{0, 0, size.width, size.height}));
    out["actions"] = node->getNumberOfRunningActions();
    json children = json::array();
    for (const Node* child : drawingOrder(*node)) {
        json entry;
        dumpTree(child, entry);
        children.push_back(std::move(entry));
    }
    out["children"] = std::move(children);
    node->describe(out);  // per-type fields: picture, flipX, touch, ...
}

}  // namespace eng
