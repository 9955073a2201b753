/*
 * Checks how nodes are placed, owned, drawn and described. The transform tests build nodes without
 * a scene and compare boxes and points with values worked out by hand, so they drain the
 * autorelease pool themselves. The other tests add nodes to the fixture's scene and use frame() to
 * let the pool drop its references, after which a watched node's flag tells whether anything still
 * owns it. Drawing order is read from a list that marker nodes fill as they are visited, and the
 * dump is checked as JSON built from a small tree.
 */
#include <nlohmann/json.hpp>

#include "scene_fixture.h"

using namespace eng;
using scenetest::SceneTest;

namespace {

// The tolerance absorbs float error from scaling and turning; exact comparison would fail on
// values that are right.
void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

void expectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-3) << what;
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-3) << what;
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3) << what;
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3) << what;
}

// A 40 x 20 node; where its box lands and where two of its own points go.
struct TransformCase {
    const char* name;
    Vec2 pos, anchor;
    float sx, sy, rotation;
    bool ignoreAnchor;
    // The box is upright and its size stays positive even when the node is mirrored: with scale x
    // of -1 at (100, 50) it starts at x 60, though the node's own origin stays at 100.
    Rect box;
    Vec2 origin;       // node point (0, 0) in the parent
    Vec2 rightCorner;  // node point (40, 0) in the parent
};

// The anchor point lands on the position, so with anchor (1, 1) and scale 2 the origin is (100 -
// 80, 50 - 40) = (20, 10). When the anchor is ignored, the position places the unscaled
// bottom-left corner, but scale and rotation still pivot on the anchor: the centre is (120, 60),
// and doubling about it puts the origin at (80, 40).
const TransformCase kTransformCases[] = {
    {"centre anchor", {100, 50}, {0.5f, 0.5f}, 1, 1, 0, false, {80, 40, 40, 20}, {80, 40}, {120, 40}},
    {"bottom-left anchor", {100, 50}, {0, 0}, 1, 1, 0, false, {100, 50, 40, 20}, {100, 50}, {140, 50}},
    {"top-right anchor, doubled", {100, 50}, {1, 1}, 2, 2, 0, false, {20, 10, 80, 40}, {20, 10}, {100, 10}},
    {"mirrored in x", {100, 50}, {0, 0}, -1, 1, 0, false, {60, 50, 40, 20}, {100, 50}, {60, 50}},
    {"wide and flipped in y", {100, 50}, {0.5f, 0.5f}, 2, -0.5f, 0, false, {60, 45, 80, 10}, {60, 55}, {140, 55}},
    {"quarter turn clockwise", {100, 50}, {0, 0}, 1, 1, 90, false, {100, 10, 20, 40}, {100, 50}, {100, 10}},
    {"half turn about the centre", {100, 50}, {0.5f, 0.5f}, 1, 1, 180, false, {80, 40, 40, 20}, {120, 60}, {80, 60}},
    {"ignored anchor", {100, 50}, {0.5f, 0.5f}, 1, 1, 0, true, {100, 50, 40, 20}, {100, 50}, {140, 50}},
    {"ignored anchor, doubled about it", {100, 50}, {0.5f, 0.5f}, 2, 2, 0, true, {80, 40, 80, 40}, {80, 40}, {160, 40}},
    {"ignored anchor, turned about it", {100, 50}, {0.5f, 0.5f}, 1, 1, 90, true, {110, 40, 20, 40}, {110, 80}, {110, 40}},
    {"ignored anchor at a corner, mirrored", {100, 50}, {1, 1}, -1, 1, 0, true, {140, 50, 40, 20}, {180, 50}, {140, 50}},
};

}  // namespace

TEST(NodeTransform, BoundingBoxAndPointsFollowAnchorScaleRotation) {
    for (const auto& c : kTransformCases) {
        Node* n = Node::create();
        n->setContentSize({40, 20});
        n->setPosition(c.pos);
        n->setAnchorPoint(c.anchor);
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotation(c.rotation);
        n->ignoreAnchorPointForPosition(c.ignoreAnchor);

        expectRect(n->getBoundingBox(), c.box, c.name);
        // The box alone can't tell a half turn from no turn, since both give {80, 40, 40, 20}. Two
        // transformed points settle which way the node faces.
        AffineTransform t = n->nodeToParentTransform();
        expectNear(t.apply(Vec2{0, 0}), c.origin, c.name);
        expectNear(t.apply(Vec2{40, 0}), c.rightCorner, c.name);
        // The way back lands where it started.
        expectNear(n->parentToNodeTransform().apply(c.rightCorner), {40, 0}, c.name);
        // Neither visibility nor opacity moves the box.
        n->setVisible(false);
        n->setOpacity(0);
        expectRect(n->getBoundingBox(), c.box, c.name);
    }
    // No frame runs in this test, so the pool has to be emptied by hand to release the nodes.
    AutoreleasePool::current().drain();
}

TEST(NodeTransform, WorldSpaceGoesThroughEveryAncestor) {
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->setPosition(10, 0);
    parent->setPosition(200, 100);
    parent->setScale(2);
    parent->setRotation(90);
    child->setPosition(10, 5);
    child->setContentSize({4, 4});
    root->addChild(parent);
    parent->addChild(child);

    // The child's box stays in its parent's space.
    expectRect(child->getBoundingBox(), {10, 5, 4, 4}, "box");
    // (0, 0) of the child: (10, 5) doubled (20, 10), turned clockwise (10, -20),
    // then moved by the parent and the root.
    expectNear(child->convertToWorldSpace({0, 0}), {220, 80}, "world");
    // The inverse has to undo root, parent and child in the opposite order to get back to the
    // child's origin.
    expectNear(child->convertToNodeSpace({220, 80}), {0, 0}, "back");
    child->setAnchorPoint({0.5f, 0.5f});
    // The child is 4 x 4 with its anchor in the middle, so its point (2, 2) is the anchor itself
    // and reads as (0, 0). Moving the anchor also moves the child, but both conversions use the
    // same new transform.
    expectNear(child->convertToNodeSpaceAR(child->convertToWorldSpace({2, 2})), {0, 0}, "anchor-relative");
    AutoreleasePool::current().drain();
}

// --- the tree -----------------------------------------------------------------

TEST_F(SceneTest, ChildrenEnterAndLeaveWithTheScene) {
    bool dead = false;
    Node* a = scenetest::createWatched<Node>(&dead);
    Node* b = Node::create();
    // The arguments after the node are z order and tag. The subtree is built before it joins the
    // scene, so neither node is running yet.
    a->addChild(b, 0, 7);
    EXPECT_FALSE(a->isRunning());
    scene->addChild(a, 3, 42);
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    EXPECT_EQ(scene->getChildByTag(42), a);
    EXPECT_EQ(a->getChildByTag(7), b);
    EXPECT_EQ(a->getZOrder(), 3);
    EXPECT_EQ(b->getParent(), a);

    // A node that already has a parent is not taken by another.
    Node* other = Node::create();
    // The refusal must leave both sides untouched: b keeps its parent, and other gains no child.
    other->addChild(b);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(other->getChildrenCount(), 0u);

    frame();  // the pool lets go: the scene's reference keeps a alive
    EXPECT_FALSE(dead);
    // After the frame the scene holds the last reference, so the removal destroys a at once,
    // without waiting for another drain.
    scene->removeChildByTag(42);
    EXPECT_TRUE(dead);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SceneTest, RemovingWithoutCleanupKeepsTimersForLater) {
    Node* n = Node::create();
    // The test's own reference keeps n alive while it is out of the scene, so its state can be
    // read between removals.
    n->retain();
    scene->addChild(n);
    n->scheduleUpdate();
    // Passing false stops the node from running but leaves its update timer registered, so adding
    // it back resumes with the timer in place.
    scene->removeChild(n, false);
    EXPECT_FALSE(n->isRunning());
    EXPECT_TRUE(n->isScheduledKeyed(TimerKey::update()));
    // This works because removal cleared the parent; a node that still had one would be refused.
    scene->addChild(n);
    scene->removeChild(n, true);
    EXPECT_FALSE(n->isScheduledKeyed(TimerKey::update()));
    EXPECT_EQ(n->getParent(), nullptr);
    // Balances the retain above.
    n->release();
}

TEST_F(SceneTest, RemoveAllChildrenRunsTheirExitAndCleanup) {
    bool deadA = false, deadB = false;
    Node* a = scenetest::createWatched<Node>(&deadA);
    Node* b = scenetest::createWatched<Node>(&deadB);
    scene->addChild(a);
    scene->addChild(b);
    // Drains the pool, leaving the scene as the sole owner of both nodes. Without it, a would
    // outlive removeAllChildren and deadA would still be false.
    frame();
    // The extra reference lets b survive the removal, so its exit and cleanup can be inspected
    // before the release destroys it.
    b->retain();
    b->scheduleUpdate();
    scene->removeAllChildren();
    EXPECT_TRUE(deadA);
    EXPECT_FALSE(deadB);
    EXPECT_FALSE(b->isRunning());
    EXPECT_FALSE(b->isScheduledKeyed(TimerKey::update()));
    EXPECT_EQ(b->getParent(), nullptr);
    b->release();
    EXPECT_TRUE(deadB);
}

TEST_F(SceneTest, TheCountOfNodesCoversTheSubtree) {
    Node* a = Node::create();
    a->addChild(Node::create());
    a->addChild(Node::create());
    a->getChildren()[0]->addChild(Node::create());
    scene->addChild(a);
    // The count includes the node itself: a, its two children and one grandchild make 4, and the
    // scene on top makes 5.
    EXPECT_EQ(a->countNodes(), 4u);
    EXPECT_EQ(scene->countNodes(), 5u);
}

// --- autorelease ------------------------------------------------------------------

TEST_F(SceneTest, AnUnkeptObjectDiesAtTheDrainAndAKeptOneSurvives) {
    bool unkeptDead = false, keptDead = false, retainedDead = false;
    // Nobody keeps the result, so the pool's reference is the one thing holding this node.
    scenetest::createWatched<Node>(&unkeptDead);
    scene->addChild(scenetest::createWatched<Node>(&keptDead));
    Node* retained = scenetest::createWatched<Node>(&retainedDead);
    retained->retain();
    EXPECT_FALSE(unkeptDead);  // alive until the frame ends
    frame();
    EXPECT_TRUE(unkeptDead);
    EXPECT_FALSE(keptDead);
    EXPECT_FALSE(retainedDead);
    // The pool's reference went with the frame, leaving the one the test took, so the release
    // below destroys the node.
    EXPECT_EQ(retained->getReferenceCount(), 1u);
    retained->release();
    EXPECT_TRUE(retainedDead);
}

// --- drawing order -------------------------------------------------------------------

namespace {
// A node that writes its name into a list when it draws.
class Marker : public Node {
public:
    // A borrowed pointer: the list must outlive any drawing of this node. draw() uses it without a
    // null check, so markers should come from make().
    std::vector<std::string>* out = nullptr;
    std::string name;
    static Marker* make(std::vector<std::string>* out, std::string name) {
        auto* m = new Marker();
        m->out = out;
        m->name = std::move(name);
        m->autorelease();
        return m;
    }
    void draw(Renderer&, const AffineTransform&) override { out->push_back(name); }
};
}  // namespace

TEST_F(SceneTest, ChildrenDrawByZThenArrivalAndHiddenOnesNotAtAll) {
    std::vector<std::string> drawn;
    scenetest::RecordingRenderer r;
    Marker* parent = Marker::make(&drawn, "parent");
    scene->addChild(parent);
    struct Row { const char* name; int z; bool visible; };
    // The digit in each name is its z, and the row order is the order of arrival. Children below 0
    // draw before the parent itself, those at 0 and above after it, and equal z keeps arrival
    // order, so a0 comes before c0. The hidden node takes its kid out of the drawing too.
    const Row rows[] = {
        {"a0", 0, true}, {"b-1", -1, true}, {"c0", 0, true}, {"d2", 2, true},
        {"e-1", -1, true}, {"hidden", 1, false}, {"f1", 1, true},
    };
    for (const auto& row : rows) {
        Marker* m = Marker::make(&drawn, row.name);
        m->setVisible(row.visible);
        m->addChild(Marker::make(&drawn, std::string(row.name) + "/kid"));
        parent->addChild(m, row.z);
    }
    // Visiting the parent directly, rather than running a frame, records this subtree exactly
    // once.
    parent->visit(r, AffineTransform::identity());
    const std::vector<std::string> expected = {"b-1", "b-1/kid", "e-1", "e-1/kid", "parent", "a0",
                                               "a0/kid", "c0", "c0/kid", "f1", "f1/kid", "d2", "d2/kid"};
    EXPECT_EQ(drawn, expected);

    // A reordered child comes after the children already at its new z.
    Node* a0 = nullptr;
    for (Node* n : parent->getChildren())
        if (static_cast<Marker*>(n)->name == "a0") a0 = n;
    ASSERT_NE(a0, nullptr);
    // Markers append to the list, so without this the second pass would be added to the first.
    drawn.clear();
    // Although a0 arrived before f1, moving to z 1 counts as a new arrival there, so it now draws
    // after f1.
    a0->setZOrder(1);
    parent->visit(r, AffineTransform::identity());
    const std::vector<std::string> reordered = {"b-1", "b-1/kid", "e-1", "e-1/kid", "parent", "c0",
                                                "c0/kid", "f1", "f1/kid", "a0", "a0/kid", "d2", "d2/kid"};
    EXPECT_EQ(drawn, reordered);

    // A hidden parent hides the lot.
    drawn.clear();
    parent->setVisible(false);
    parent->visit(r, AffineTransform::identity());
    EXPECT_TRUE(drawn.empty());
}

// --- the dump ----------------------------------------------------------------------

namespace {
// A subclass that names itself lets the test tell the dump's type, which stays Layer, from its
// class, which becomes PetLayer.
class PetLayer : public Layer {
public:
    static PetLayer* create() { return createAndInit<PetLayer>(); }
    const char* className() const override { return "PetLayer"; }
};
}  // namespace

TEST_F(SceneTest, TheDumpDescribesEachNodeInDrawingOrder) {
    PetLayer* layer = PetLayer::create();
    layer->setTouchEnabled(true);
    layer->setPosition(10, 20);
    scene->addChild(layer);
    Sprite* cat = Sprite::createWithTexture(scenetest::makeTexture(40, 20, "cat.png"));
    cat->setPosition(100, 50);
    cat->setScale(2, 1);
    cat->setFlipX(true);
    cat->setTag(5);
    // The cat is added first but has the higher z, so the dump must list the missing picture
    // before it.
    layer->addChild(cat, 1);
    Sprite* missing = Sprite::create("no such picture.png");
    layer->addChild(missing, -1);

    nlohmann::json d;
    dumpTree(scene, d);
    EXPECT_EQ(d["type"], "Scene");
    // Reading an absent key of a non-const json yields null, so this holds whether the key is
    // missing or present with no value.
    EXPECT_TRUE(d["class"].is_null());
    EXPECT_EQ(d["size"], nlohmann::json::array({1024.0, 768.0}));
    EXPECT_FALSE(d.contains("touch"));
    ASSERT_EQ(d["children"].size(), 1u);

    const auto& l = d["children"][0];
    EXPECT_EQ(l["type"], "Layer");
    EXPECT_EQ(l["class"], "PetLayer");
    EXPECT_EQ(l["touch"], "on");
    EXPECT_EQ(l["anchor"], nlohmann::json::array({0.5, 0.5}));
    // The anchor is (0.5, 0.5), yet the box starts exactly at the position (10, 20), so a layer
    // ignores its anchor when placed.
    EXPECT_EQ(l["box"], nlohmann::json::array({10.0, 20.0, 1024.0, 768.0}));
    // This is the anchor point in world space: 10 + 1024 / 2 = 522 and 20 + 768 / 2 = 404.
    EXPECT_EQ(l["world"], nlohmann::json::array({522.0, 404.0}));
    ASSERT_EQ(l["children"].size(), 2u);

    const auto& m = l["children"][0];  // z -1 first
    // The requested name survives a failed load, so the dump shows which picture is missing, while
    // the size falls to zero.
    EXPECT_EQ(m["picture"], "no such picture.png");
    EXPECT_EQ(m["size"], nlohmann::json::array({0.0, 0.0}));

    const auto& c = l["children"][1];
    EXPECT_EQ(c["type"], "Sprite");
    EXPECT_EQ(c["picture"], "cat.png");
    EXPECT_EQ(c["flipX"], true);
    EXPECT_EQ(c["tag"], 5);
    EXPECT_EQ(c["z"], 1);
    EXPECT_EQ(c["scale"], nlohmann::json::array({2.0, 1.0}));
    // Scale (2, 1) makes the 40 x 20 picture 80 x 20, centred on (100, 50), hence the corner (60,
    // 40). The flip leaves the box alone.
    EXPECT_EQ(c["box"], nlohmann::json::array({60.0, 40.0, 80.0, 20.0}));
    EXPECT_EQ(c["world"], nlohmann::json::array({110.0, 70.0}));
    // The layer's offset of (10, 20) is added to the box corner (60, 40), giving (70, 60).
    EXPECT_EQ(c["worldBox"], nlohmann::json::array({70.0, 60.0, 80.0, 20.0}));
    EXPECT_EQ(c["visible"], true);
    EXPECT_EQ(c["opacity"], 255);
    EXPECT_EQ(c["actions"], 0);
    EXPECT_FALSE(c.contains("touch"));
    EXPECT_TRUE(c["children"].empty());

    cat->runAction(MoveBy::create(1, {10, 0}));
    // This fills d again with the cat at the top. The references l, m and c point into its former
    // contents and must not be read from here on.
    dumpTree(cat, d);
    EXPECT_EQ(d["actions"], 1);
}
