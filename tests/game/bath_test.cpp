// The bath: its layout, and washing the kitty the way a child does it: soap
// on the body, shampoo on the head, the shower, the towel; the heart each
// step gives, the wishes it answers, the voices, and touches that end oddly.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DesignSpace.h"
#include "Phase2_BathView.h"
#include "Thinking_Popup.h"
#include "overlay_fixture.h"

using namespace overlay_test;
using eng::Vec2;

namespace {

constexpr float kEps = 1e-3f;

const char* const kSoapVoice = "bath2_apply some soap.mp3";
const char* const kShampooVoice = "bath2_apply shampoo on kitty's body .mp3";
const char* const kShowerVoice = "bath2_aww it's shower time.mp3";
const char* const kTowelVoice = "bath2_wipe properly with towel.mp3";
const char* const kTapSound = "bath2_tap button.mp3";
const char* const kSparkle = "1.sparkle for dress.mp3";

Vec2 centreOf(const std::vector<eng::Sprite*>& spots) {
    Vec2 sum;
    for (eng::Sprite* s : spots) sum += s->getPosition();
    return sum * (1.0f / float(spots.size()));
}

bool isPlaying(const std::string& file) {
    const auto& playing = eng::AudioEngine::instance().playingEffects();
    return std::any_of(playing.begin(), playing.end(), [&](const auto& p) { return p.file == file; });
}

}  // namespace

class BathTest : public BareScene {
protected:
    Phase2_BathView* b = nullptr;
    Vec2 last_;

    // Opens the bath for a kitty. Unless `wish` sets another, a toy wish is
    // pending: no new wish comes, and no washing step answers it. The curtain
    // is closed and touch handling has come on.
    Phase2_BathView* openBath(int kitty = 1, const std::function<void()>& wish = {}, bool settle = true) {
        bareScene();
        clearWishState();
        check_which_item = 4, Think_Item = 5, toy[5] = 1;
        if (wish) wish();
        If_from_LevelScreen = 1;
        Level_Choose_Character = kitty;
        progress_bar = 0;
        eng::Director::getInstance()->replaceScene(Phase2_BathView::scene());
        h.frames(1);
        b = dynamic_cast<Phase2_BathView*>(h.scene()->getChildren().at(0));
        if (!settle) return b;
        const Vec2 close = b->convertToWorldSpace(designPoint(900, 680));
        h.tap(close.x, close.y);
        h.wait(3.0);
        return b;
    }

    const Phase2_BathView::WashState& wash() const { return b->washState(); }
    float heart() const { return b->overlay()->heartPercentage(); }
    // Where a node of the bath shows, in engine points.
    Vec2 shown(const eng::Node* n) const { return b->convertToWorldSpace(n->getPosition()); }

    // The finger that puts a tool's hit box at layer point q. The soap, the
    // bottle and the shower follow the touch location itself; the towel
    // follows it moved left by I5_Height.
    static Vec2 soapFinger(Vec2 q) { return {q.x, q.y - 80 * POSY()}; }
    static Vec2 mouthFinger(Vec2 q) { return {q.x - 45 * POSX(), q.y - 54 * POSY()}; }
    static Vec2 sprayFinger(Vec2 q) { return {q.x + 190 * POSX(), q.y + 10 * POSY()}; }
    static Vec2 towelFinger(Vec2 q) { return {q.x + I5_Height, q.y}; }

    void press(Vec2 p) { h.down(1, p.x, p.y), last_ = p; }
    void drag(Vec2 p) { h.move(1, p.x, p.y), last_ = p; }
    void lift() {
        h.up(1, last_.x, last_.y);
        h.wait(0.3);  // the tools are home again
    }
    // A tool picked up where it shows, moved over each point, and let go.
    void stroke(eng::Node* tool, const std::vector<Vec2>& fingers) {
        press(shown(tool));
        for (Vec2 f : fingers) drag(f);
        lift();
    }
    // A finger wiggling on one point: one move a frame.
    static std::vector<Vec2> wiggle(Vec2 finger, int moves) {
        std::vector<Vec2> out;
        for (int k = 0; k < moves; ++k) out.push_back(finger + Vec2(float(k % 2), 0));
        return out;
    }

    std::vector<eng::Sprite*> group(eng::Sprite* (Phase2_BathView::*spot)(int) const, int count) const {
        std::vector<eng::Sprite*> out;
        for (int n = 1; n <= count; ++n) out.push_back((b->*spot)(n));
        return out;
    }
    std::vector<eng::Sprite*> headDirt() const { return group(&Phase2_BathView::headDirt, 5); }
    std::vector<eng::Sprite*> bodyDirt() const { return group(&Phase2_BathView::bodyDirt, 5); }
    std::vector<eng::Sprite*> soapFoam() const { return group(&Phase2_BathView::soapFoam, 13); }
    std::vector<eng::Sprite*> blobs() const { return group(&Phase2_BathView::shampooFoam, 31); }
    std::vector<eng::Sprite*> drops() const { return group(&Phase2_BathView::drop, 15); }
    static bool allAt(const std::vector<eng::Sprite*>& spots, int opacity) {
        return std::all_of(spots.begin(), spots.end(), [=](eng::Sprite* s) { return s->getOpacity() == opacity; });
    }

public:
    // The washing steps of a child (public: test tables hold them).
    void soapSpots(int first, int last) {
        std::vector<Vec2> f;
        for (int n = first; n <= last; ++n) f.push_back(soapFinger(b->soapFoam(n)->getPosition()));
        stroke(b->homeSoap(), f);
    }
    void soapAll() { soapSpots(1, 13); }
    void shampooBlobs(int first, int last) {
        std::vector<Vec2> f;
        for (int n = first; n <= last; ++n) f.push_back(mouthFinger(b->shampooFoam(n)->getPosition()));
        stroke(b->bottle(), f);
    }
    void shampooAll() { shampooBlobs(1, 31); }
    void rinse(Vec2 over, int moves = 30) { stroke(b->homeShower(), wiggle(sprayFinger(over), moves)); }
    void rinseBody() { rinse(centreOf(bodyDirt())); }
    void rinseHead() { rinse(centreOf(headDirt())); }
    // The towel over every drop that shows, a few times each.
    void dry() {
        press(shown(b->towelPickArea()));
        for (eng::Sprite* d : drops())
            for (int k = 0; k < 4 && d->getOpacity() > 0; ++k) drag(towelFinger(d->getPosition()));
        lift();
    }
};

// ---- layout ------------------------------------------------------------------------

TEST_F(BathTest, ToolsAndHitAreasStandAsTheLayoutSays) {
    struct Row {
        const char* role;
        eng::Sprite* (Phase2_BathView::*part)() const;  // null: found by its picture
        const char* picture;
        Vec2 at;
        float sx, sy;  // times POSX, POSY
        int z, opacity;
        bool visible;
        float rotation;
        Vec2 anchor;
    };
    using B = Phase2_BathView;
    const Vec2 c{0.5f, 0.5f};
    const Row rows[] = {
        {"soap stand", &B::soapStand, "bath2_soap-stand.png", {323, 634}, 1, 1, 0, 255, false, 0, c},
        {"sponge", &B::sponge, "bath2_Spunch.png", {230, 634}, 1, 1, 0, 255, true, 0, c},
        {"tub back", nullptr, "bath2_06bath-back.png", {527, 280}, 1, 1, 0, 255, true, 0, c},
        {"water", nullptr, "bath2_05water.png", {518, 282}, 1, 1, 0, 255, true, 0, c},
        {"foam back", nullptr, "bath2_04bathFoamBack.png", {514, 282}, 1, 1, 0, 255, true, 0, c},
        {"water front", nullptr, "bath2_03waterFront.png", {484, 280}, 1, 1, 0, 255, true, 0, c},
        {"foam front", nullptr, "bath2_02bathFoamFront1.png", {516, 284}, 1, 1, 0, 255, true, 0, c},
        {"tub front", nullptr, "bath2_01bath-front.png", {526, 281}, 1, 1, 0, 255, true, 0, c},
        {"home soap", &B::homeSoap, "bath2_soap.png", {740, 243}, 1, 1, 0, 255, true, 0, c},
        {"home towel", &B::homeTowel, "bath2_towel.png", {589, 188}, 1, 1, 0, 150, true, 0, c},
        {"towel pick area", &B::towelPickArea, "bath2_towel.png", {586, 188}, 1, 1.5f, 0, 0, true, 0, c},
        {"home shower", &B::homeShower, "bath2_shower.png", {389, 202}, 1, 1, 0, 255, true, 0, c},
        {"bottle", &B::bottle, "bath2_bottle.png", {274, 282}, 1, 1, 0, 255, true, 0, c},
        {"bottle mouth", &B::bottleMouth, "bath2_sampoo-bottle-ani01.png", {276, 329}, 1, 1, 0, 255, false, 0, c},
        {"dragged soap", &B::draggedSoap, "bath2_soap.png", {740, 243}, 1, 1, 0, 0, true, 0, c},
        {"big towel", &B::bigTowel, "bath2_towel_big.png", {589, 188}, 1, 1, 0, 0, true, 0, c},
        {"big shower", &B::bigShower, "bath2_big_shower.png", {389, 202}, 1, 1, 0, 0, true, 0, {0.17f, 0.65f}},
        {"spray box", &B::sprayBox, "hiddenbox1.png", {389, 202}, 1, 1, 0, 0, true, 40, c},
        {"soap box", &B::soapBox, "hiddenbox.png", {389, 202}, 1, 1, 0, 0, true, 0, c},
        {"head area", &B::headArea, "hiddenbox.png", {500, 600}, 13, 8, 0, 0, true, 0, c},
    };
    boot();
    openBath(1, {}, false);  // before the bottle's attention loop starts
    for (const Row& r : rows) {
        SCOPED_TRACE(r.role);
        eng::Sprite* s = r.part ? (b->*r.part)() : dynamic_cast<eng::Sprite*>(findPicture(b, r.picture));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), b);
        EXPECT_EQ(s->getPictureName(), r.picture);
        EXPECT_NEAR(s->getPositionX(), designPoint(r.at).x, kEps);
        EXPECT_NEAR(s->getPositionY(), designPoint(r.at).y, kEps);
        EXPECT_NEAR(s->getScaleX(), r.sx * POSX(), kEps);
        EXPECT_NEAR(s->getScaleY(), r.sy * POSY(), kEps);
        EXPECT_EQ(s->getZOrder(), r.z);
        EXPECT_EQ(s->getOpacity(), r.opacity);
        EXPECT_EQ(s->isVisible(), r.visible);
        EXPECT_FLOAT_EQ(s->getRotation(), r.rotation);
        EXPECT_EQ(s->getAnchorPoint(), r.anchor);
    }
    // The pointing hands: hidden over everything, turned, moving to and fro.
    const Vec2 hands[] = {{251, 573}, {326, 417}, {285, 512}};
    for (int n = 1; n <= 3; ++n) {
        eng::Sprite* hand = b->hand(n);
        EXPECT_EQ(hand->getPictureName(), "Indication_Hand.png");
        EXPECT_FALSE(hand->isVisible());
        EXPECT_EQ(hand->getZOrder(), 100);
        EXPECT_FLOAT_EQ(hand->getRotation(), 150);
        EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);
        EXPECT_NEAR(hand->getPositionY(), designPoint(hands[n - 1]).y, kEps);
    }
    // The kitty sits between the foam back and the water front.
    eng::SkeletonAnimation* kitty = b->kitty();
    ASSERT_NE(kitty, nullptr);
    EXPECT_EQ(kitty->getFile(), "Cat_1.json");
    EXPECT_EQ(kitty->getPosition(), designPoint(480, 190));
    EXPECT_FLOAT_EQ(kitty->getTimeScale(), 0.3f);
    EXPECT_EQ(kitty->currentAnimation(1), "idle_eye_blink");
    EXPECT_TRUE(kitty->currentLoops(1));
    EXPECT_LT(findPicture(b, "bath2_04bathFoamBack.png")->arrivalOrder(), kitty->arrivalOrder());
    EXPECT_LT(kitty->arrivalOrder(), findPicture(b, "bath2_03waterFront.png")->arrivalOrder());
    // Drawing order of the tub, front to back, as built.
    const char* order[] = {"bath2_06bath-back.png", "bath2_05water.png", "bath2_04bathFoamBack.png",
                           "bath2_03waterFront.png", "bath2_02bathFoamFront1.png", "bath2_01bath-front.png"};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(findPicture(b, order[i - 1])->arrivalOrder(), findPicture(b, order[i])->arrivalOrder()) << order[i];
}

TEST_F(BathTest, DirtFoamAndDropsFollowTheChosenKitty) {
    struct KittyCase {
        int kitty;
        const char* skeleton;
        Vec2 head1, head5;   // head dirt spots 1 and 5
        Vec2 blob1, blob31;  // shampoo blobs as placed
        Vec2 drop2, drop8;
        std::vector<std::pair<int, float>> turns;   // blob, rotation
        std::vector<int> flippedUp, flippedAcross;  // blobs flipped vertically, horizontally
    };
    const KittyCase cases[] = {
        {1, "Cat_1.json", {448, 634}, {433, 495}, {534, 665}, {528, 551}, {397, 552}, {570, 561},
         {{1, 90}, {6, 90}, {7, 60}, {8, -30}, {9, 0}, {29, 0}, {30, -30}, {31, -30}},
         {28, 29, 30, 31}, {}},
        {2, "Cat_11.json", {406, 665}, {448, 513}, {519, 665}, {513, 551}, {377, 581}, {550, 709},
         {{1, 90}, {6, 90}, {7, 60}, {8, -30}, {27, 0}, {28, -30}, {29, -30}, {30, 0}, {31, -60}},
         {26, 27, 28, 29, 30, 31}, {6}},
    };
    boot();
    for (const KittyCase& k : cases) {
        SCOPED_TRACE(k.kitty);
        openBath(k.kitty);
        EXPECT_EQ(b->kitty()->getFile(), k.skeleton);
        EXPECT_EQ(b->headDirt(1)->getPosition(), designPoint(k.head1));
        EXPECT_EQ(b->headDirt(5)->getPosition(), designPoint(k.head5));
        EXPECT_EQ(b->bodyDirt(4)->getPosition(), designPoint(565, 421));  // the same for both
        EXPECT_EQ(b->soapFoam(10)->getPosition(), designPoint(700, 350));
        EXPECT_EQ(b->shampooFoam(1)->getPosition(), designPoint(k.blob1));
        EXPECT_EQ(b->shampooFoam(31)->getPosition(), designPoint(k.blob31));
        EXPECT_NEAR(b->drop(2)->getPositionX(), designPoint(k.drop2).x, kEps);  // drops slide down in y
        EXPECT_NEAR(b->drop(8)->getPositionX(), designPoint(k.drop8).x, kEps);
        EXPECT_NEAR(b->drop(1)->getPositionX(), designPoint(-1416, 569).x, kEps);  // off the screen
        for (auto [blob, degrees] : k.turns) EXPECT_FLOAT_EQ(b->shampooFoam(blob)->getRotation(), degrees) << blob;
        for (int n = 1; n <= 31; ++n) {
            const bool up = std::count(k.flippedUp.begin(), k.flippedUp.end(), n) > 0;
            const bool across = std::count(k.flippedAcross.begin(), k.flippedAcross.end(), n) > 0;
            EXPECT_EQ(b->shampooFoam(n)->isFlipY(), up) << n;
            EXPECT_EQ(b->shampooFoam(n)->isFlipX(), across) << n;
        }
    }

    // Pictures, scales, layers and the loops, the same for both kitties.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(b->headDirt(n)->getPictureName(), "bath2_dust0" + std::to_string(n) + "_h.png");
        EXPECT_EQ(b->bodyDirt(n)->getPictureName(), "bath2_dust0" + std::to_string(n) + "_f.png");
        for (eng::Sprite* dirt : {b->headDirt(n), b->bodyDirt(n)}) {
            EXPECT_NEAR(dirt->getScaleX(), 0.85f * POSX(), kEps);
            EXPECT_EQ(dirt->getOpacity(), 255);
            EXPECT_EQ(dirt->getZOrder(), 0);
        }
    }
    for (int n = 1; n <= 13; ++n) {
        EXPECT_EQ(b->soapFoam(n)->getPictureName(), "bath2_soap-foam_0" + std::to_string(n <= 8 ? n : 2) + ".png");
        EXPECT_EQ(b->soapFoam(n)->getOpacity(), 0);
        EXPECT_EQ(b->soapFoam(n)->getZOrder(), 1);
    }
    for (int n = 1; n <= 31; ++n) {
        eng::Sprite* blob = b->shampooFoam(n);
        EXPECT_EQ(blob->getPictureName(), "bath2_foam03.png");
        EXPECT_EQ(blob->getTag(), 10);
        EXPECT_EQ(blob->getZOrder(), 1);
        EXPECT_EQ(blob->getOpacity(), 0);
        EXPECT_EQ(blob->getNumberOfRunningActions(), 1u);  // breathing
    }
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(b->drop(n)->getPictureName(), "bath2_shower-partical.png");
        EXPECT_EQ(b->drop(n)->getOpacity(), 0);
        EXPECT_EQ(b->drop(n)->getNumberOfRunningActions(), 1u);
    }
    // Blob 1 breathes at once, blob 2 half a second later.
    openBath(1, {}, false);
    h.wait(0.5);
    EXPECT_NEAR(b->shampooFoam(1)->getScaleX(), 0.9f * POSX(), 1e-2f);
    EXPECT_NEAR(b->shampooFoam(2)->getScaleX(), POSX(), 1e-2f);
    h.wait(0.5);
    EXPECT_NEAR(b->shampooFoam(2)->getScaleX(), 0.9f * POSX(), 1e-2f);
}

TEST_F(BathTest, SetUpTakesTheClothesOffAndTheBottleCallsAfterThreeSeconds) {
    boot();
    bareScene();
    Cloth_Var = 3, Cap_Var = 2, Decoration_Var = 4, Glass_Var = 1, Shoes_Var = 5, preValue[1] = 3;
    If_from_LevelScreen = 1;
    eng::Director::getInstance()->replaceScene(Phase2_BathView::scene());
    h.frames(1);
    b = dynamic_cast<Phase2_BathView*>(h.scene()->getChildren().at(0));
    EXPECT_EQ(Cloth_Var + Cap_Var + Decoration_Var + Glass_Var + Shoes_Var, 0);
    EXPECT_EQ(preValue[1], 3);  // the dress-up's memory stays
    h.wait(2.9);
    EXPECT_EQ(b->bottle()->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(b->isTouchEnabled());
    h.wait(0.2);
    EXPECT_EQ(b->bottle()->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(b->isTouchEnabled());
    h.wait(0.3);  // squashing: narrower than the mean scale
    EXPECT_LT(b->bottle()->getScaleX(), POSX() - 0.05f);
}

TEST_F(BathTest, WidePhoneShiftsTheBathAndTakesTheWidePicture) {
    struct ScreenCase {
        int w, h;
        bool wide;
        const char* background;
    };
    for (const ScreenCase& s : {ScreenCase{1024, 768, false, "bath2_bg-ipad.png"},
                                ScreenCase{1136, 640, true, "bath2_i5_bg.png"}}) {
        SCOPED_TRACE(s.background);
        boot(s.w, s.h);
        openBath();
        EXPECT_FLOAT_EQ(b->getPositionX(), s.wide ? 44 : 0);
        EXPECT_EQ(I5_Height, s.wide ? 44 : 0);
        eng::Sprite* bg = b->background();
        EXPECT_EQ(bg->getPictureName(), s.background);
        EXPECT_EQ(bg->getPosition(), designPoint(512, 382));
        EXPECT_FLOAT_EQ(bg->getScaleX(), s.wide ? 1 : POSX());
        EXPECT_FLOAT_EQ(bg->getScaleY(), s.wide ? 1 : POSY());
        // Tools are picked up where they show.
        struct Pick {
            eng::Sprite* (Phase2_BathView::*tool)() const;
            bool Phase2_BathView::WashState::*held;
        };
        for (Pick p : {Pick{&Phase2_BathView::homeSoap, &Phase2_BathView::WashState::soapHeld},
                       Pick{&Phase2_BathView::bottle, &Phase2_BathView::WashState::shampooHeld},
                       Pick{&Phase2_BathView::homeShower, &Phase2_BathView::WashState::showerHeld}}) {
            press(shown((b->*p.tool)()));
            EXPECT_TRUE(wash().*p.held);
            lift();
            EXPECT_FALSE(wash().*p.held);
        }
        const int taps = effectsPlayed(kTapSound);
        h.tap(shown(b->sponge()).x, shown(b->sponge()).y);
        EXPECT_EQ(effectsPlayed(kTapSound), taps + 1);
    }
}

// On a wide phone the layer stands I5_Height right of the screen's own
// points. The shower (like every tool but the towel) is tested with the
// touch point moved back into the layer, so it answers where it shows; the
// towel's pick area is tested with the touch point itself. Dragged, the towel
// stays under the finger while the shower stands I5_Height right of it.
TEST_F(BathTest, OnAWidePhoneOnlyTheTowelIsTestedUnshiftedAndOnlyTheTowelFollowsShifted) {
    boot(1136, 640);
    openBath();
    ASSERT_EQ(I5_Height, kWidePhoneShift);
    rinseBody();  // showered and wet: the towel may be taken
    ASSERT_TRUE(wash().showered && wash().wet);

    const eng::Rect towel = b->towelPickArea()->getBoundingBox();  // layer points
    const eng::Rect shower = b->homeShower()->getBoundingBox();
    const float shift = float(I5_Height);
    ASSERT_GT(towel.size.width, shift);
    ASSERT_GT(shower.size.width, shift);
    // On the towel's box but I5_Height or less right of its left end (and not
    // on the shower as it shows): the touch point holds it, the shifted one not.
    const float onTowelBoxOnly = (std::max(towel.getMinX(), shower.getMaxX() + shift) + towel.getMinX() + shift) / 2;
    ASSERT_LT(onTowelBoxOnly, towel.getMinX() + shift);
    ASSERT_GT(onTowelBoxOnly, shower.getMaxX() + shift);
    struct PickCase {
        const char* what;
        Vec2 finger;  // screen points
        bool towelHeld, showerHeld;
    };
    const PickCase cases[] = {
        {"the towel's box in the layer's own points", {onTowelBoxOnly, towel.getMidY()}, true, false},
        {"the right end of the towel as it shows", {towel.getMaxX() + shift - 1, towel.getMidY()}, false, false},
        {"the shower's box in the layer's own points", {shower.getMinX() + 1, shower.getMidY()}, false, false},
        {"the right end of the shower as it shows", {shower.getMaxX() + shift - 1, shower.getMidY()}, false, true},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.finger);
        EXPECT_EQ(wash().towelHeld, c.towelHeld);
        EXPECT_EQ(wash().showerHeld, c.showerHeld);
        const Vec2 to{600, 200};
        drag(to);
        if (c.towelHeld) { EXPECT_EQ(shown(b->bigTowel()), to); }
        if (c.showerHeld) { EXPECT_EQ(shown(b->bigShower()), (Vec2{to.x + shift, to.y})); }
        lift();
        rinseBody();  // wet again for the next case
    }
}

// ---- washing -----------------------------------------------------------------------------

TEST_F(BathTest, AFullWashGivesThreeForEachOfItsFiveSteps) {
    boot();
    openBath();
    struct Step {
        const char* name;
        std::function<void()> play;
        std::function<bool()> done;
    };
    const Step steps[] = {
        {"soap on all thirteen spots", [&] { soapAll(); }, [&] { return wash().soapCovered && allAt(soapFoam(), 255); }},
        {"shampoo on all 31 blobs", [&] { shampooAll(); },
         [&] { return wash().shampooFoamCount == 100 && allAt(blobs(), 255); }},
        {"body rinsed", [&] { rinseBody(); }, [&] { return wash().bodyDone && allAt(bodyDirt(), 0) && allAt(soapFoam(), 0); }},
        {"head rinsed", [&] { rinseHead(); },
         [&] { return wash().headDone && allAt(headDirt(), 0) && allAt(blobs(), 0) && wash().shampooFoamCount == 0; }},
        {"dried", [&] { dry(); }, [&] { return allAt(drops(), 0) && !wash().showered && !wash().soapCovered; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const float before = heart();
        s.play();
        EXPECT_TRUE(s.done());
        EXPECT_FLOAT_EQ(heart(), before + 3);
    }
    EXPECT_FLOAT_EQ(heart(), 15);
    EXPECT_FLOAT_EQ(progress_bar, 15);
    // The body, the head and the towel each cheer with a burst and a sparkle.
    EXPECT_EQ(effectsPlayed(kSparkle), 3);
    EXPECT_EQ(effectsPlayed("toy4_weldone .mp3") + effectsPlayed("toy4_it's amazing .mp3") +
                  effectsPlayed("toy4_doing good .mp3"),
              3);
    EXPECT_EQ(check_which_item, 4);  // the toy wish is still waiting
}

TEST_F(BathTest, DirtGoesOnlyAfterSoapOrShampooAndTheTowelOnlyAfterSprayAndDrops) {
    boot();
    openBath();
    // Nothing sprayed yet: the towel stays where it is.
    press(shown(b->towelPickArea()));
    EXPECT_FALSE(wash().towelHeld);
    EXPECT_EQ(b->bigTowel()->getOpacity(), 0);
    lift();

    // Spraying the bare kitty: the unseen foam spots and drops count, the dirt stays.
    rinseBody();
    rinseHead();
    EXPECT_TRUE(wash().showered);
    EXPECT_TRUE(wash().wet);
    EXPECT_TRUE(allAt(bodyDirt(), 255));
    EXPECT_TRUE(allAt(headDirt(), 255));
    EXPECT_EQ(b->drop(1)->getOpacity(), 0);  // off the screen, never wet
    EXPECT_GT(b->drop(13)->getOpacity(), 0);
    EXPECT_EQ(b->homeTowel()->getOpacity(), 255);  // bright: it may be taken
    EXPECT_FLOAT_EQ(heart(), 0);

    // Now the towel comes.
    press(shown(b->towelPickArea()));
    EXPECT_TRUE(wash().towelHeld);
    EXPECT_EQ(b->bigTowel()->getOpacity(), 255);
    EXPECT_EQ(b->homeTowel()->getOpacity(), 0);
    EXPECT_TRUE(b->hand(3)->isVisible());
    lift();

    // Soap first: the body washes off, the head waits for shampoo.
    soapSpots(1, 1);
    rinseBody();
    EXPECT_TRUE(wash().bodyDone);
    EXPECT_TRUE(allAt(bodyDirt(), 0));
    rinseHead();
    EXPECT_FALSE(wash().headDone);
    EXPECT_TRUE(allAt(headDirt(), 255));
    shampooBlobs(1, 1);
    rinseHead();
    EXPECT_TRUE(wash().headDone);
    EXPECT_TRUE(allAt(headDirt(), 0));
    // No towel step yet, so no random faces.
    EXPECT_FALSE(b->isScheduled(&Phase2_BathView::randomExpressionCat));
}

TEST_F(BathTest, SoapOrBottleAfterTheShowerDimsTheTowelAgain) {
    boot();
    for (bool soap : {true, false}) {
        SCOPED_TRACE(soap ? "soap" : "bottle");
        openBath();
        rinseBody();
        ASSERT_TRUE(wash().wet && wash().showered);
        press(shown(soap ? b->homeSoap() : b->bottle()));
        drag({150, 150});
        EXPECT_FALSE(wash().wet);
        EXPECT_EQ(b->homeTowel()->getOpacity(), 150);
        lift();
        EXPECT_EQ(b->homeTowel()->getOpacity(), 150);
        press(shown(b->towelPickArea()));
        EXPECT_FALSE(wash().towelHeld);
        lift();
        rinseBody();  // wet again
        press(shown(b->towelPickArea()));
        EXPECT_TRUE(wash().towelHeld);
        lift();
    }
}

// Opacity is the state of every spot: each pass of a tool takes its step off,
// and 15 or less is gone.
TEST_F(BathTest, EachPassFadesASpotByItsStep) {
    // From 255 down by the step while above 15; at 15 or less one pass clears it.
    auto steps = [](int step) {
        std::vector<int> out;
        for (int o = 255; o > 0;) out.push_back(o = o > 15 ? std::max(0, o - step) : 0);
        return out;
    };
    struct FadeCase {
        const char* name;
        std::function<void(BathTest&)> before;
        std::function<eng::Sprite*(Phase2_BathView*)> spot;
        bool towel;  // else the shower
        std::vector<int> opacities;
    };
    const FadeCase cases[] = {
        {"soap foam under the spray", [](BathTest& t) { t.soapAll(); }, [](Phase2_BathView* v) { return v->soapFoam(4); },
         false, {220, 185, 150, 115, 80, 45, 10, 0}},
        {"shampoo foam under the spray", [](BathTest& t) { t.shampooAll(); },
         [](Phase2_BathView* v) { return v->shampooFoam(21); }, false, {220, 185, 150, 115, 80, 45, 10, 0}},
        {"body dirt once the soap touched", [](BathTest& t) { t.soapSpots(1, 1); },
         [](Phase2_BathView* v) { return v->bodyDirt(1); }, false, steps(15)},
        {"head dirt once there is shampoo", [](BathTest& t) { t.shampooBlobs(1, 1); },
         [](Phase2_BathView* v) { return v->headDirt(2); }, false, steps(10)},
        {"a drop under the towel", [](BathTest& t) { t.rinseBody(); }, [](Phase2_BathView* v) { return v->drop(13); },
         true, {155, 55, 0}},
    };
    EXPECT_EQ(steps(15).size(), 17u);  // seventeen passes for the body dirt
    EXPECT_EQ(steps(10).size(), 25u);  // twenty-five for the head dirt
    boot();
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        openBath();
        c.before(*this);
        eng::Sprite* spot = c.spot(b);
        ASSERT_EQ(spot->getOpacity(), 255);
        press(shown(c.towel ? b->towelPickArea() : b->homeShower()));
        std::vector<int> seen;
        for (size_t k = 0; k < c.opacities.size(); ++k) {
            const Vec2 at = spot->getPosition() + Vec2(float(k % 2), 0);
            drag(c.towel ? towelFinger(at) : sprayFinger(at));
            seen.push_back(spot->getOpacity());
        }
        lift();
        EXPECT_EQ(seen, c.opacities);
    }
}

TEST_F(BathTest, The31stBlobAddsThreeOnceUntilTheHeadIsWashed) {
    boot();
    openBath();
    shampooBlobs(1, 12);
    ASSERT_LT(wash().shampooFoamCount, 31);
    EXPECT_GT(wash().shampooFoamCount, 0);
    EXPECT_FLOAT_EQ(heart(), 0);
    shampooBlobs(13, 31);  // the rest: the 31st blob shown adds 3
    EXPECT_EQ(wash().shampooFoamCount, 100);
    EXPECT_FLOAT_EQ(heart(), 3);
    // A blob rinsed away and shown again counts, but adds nothing more.
    rinse(b->shampooFoam(21)->getPosition(), 8);
    ASSERT_EQ(b->shampooFoam(21)->getOpacity(), 0);
    ASSERT_FALSE(wash().headDone);
    shampooBlobs(21, 21);
    EXPECT_GT(wash().shampooFoamCount, 100);
    EXPECT_FLOAT_EQ(heart(), 3);
    // The washed head starts the count again: 31 more blobs, 3 more.
    rinseHead();
    ASSERT_TRUE(wash().headDone);
    EXPECT_EQ(wash().shampooFoamCount, 0);
    EXPECT_FLOAT_EQ(heart(), 6);
    shampooAll();
    EXPECT_EQ(wash().shampooFoamCount, 100);
    EXPECT_FLOAT_EQ(heart(), 9);
}

TEST_F(BathTest, TheBottleAwayFromTheHeadSilencesEverySound) {
    boot();
    openBath();
    press(shown(b->bottle()));
    EXPECT_TRUE(isPlaying(kShampooVoice));
    EXPECT_TRUE(b->hand(1)->isVisible());
    const Vec2 onHead{500, 500};
    drag(onHead);
    EXPECT_TRUE(b->bottle()->getBoundingBox().intersectsRect(b->headArea()->getBoundingBox()));
    EXPECT_TRUE(isPlaying("bath2_shampoo.mp3"));
    EXPECT_TRUE(wash().soundBusy);
    const int stops = soundOps("stopAllEffects");
    drag({150, 150});
    EXPECT_FALSE(b->bottle()->getBoundingBox().intersectsRect(b->headArea()->getBoundingBox()));
    EXPECT_GT(soundOps("stopAllEffects"), stops);
    EXPECT_TRUE(eng::AudioEngine::instance().playingEffects().empty());  // the voice too
    EXPECT_FALSE(wash().soundBusy);
    drag(onHead);  // back on the head: the shampoo sound again
    EXPECT_TRUE(isPlaying("bath2_shampoo.mp3"));
    lift();
    EXPECT_EQ(effectsPlayed(kShampooVoice), 1);
}

TEST_F(BathTest, ASecondFingerPicksUpNothing) {
    boot();
    openBath();
    h.down(1, 150, 400);  // nothing there
    const Vec2 soap = shown(b->homeSoap());
    const int taps = effectsPlayed(kTapSound);
    h.down(2, soap.x, soap.y);
    EXPECT_FALSE(wash().soapHeld);
    EXPECT_EQ(b->draggedSoap()->getOpacity(), 0);
    EXPECT_EQ(b->homeSoap()->getOpacity(), 255);
    EXPECT_EQ(effectsPlayed(kTapSound), taps);
    h.up(2, soap.x, soap.y);
    h.up(1, 150, 400);
    h.wait(0.3);
    press(soap);
    EXPECT_TRUE(wash().soapHeld);
    lift();
}

TEST_F(BathTest, TappingTheHiddenSoapStandOrTheSpongeBounces) {
    boot();
    openBath();
    for (eng::Sprite* s : {b->soapStand(), b->sponge()}) {
        SCOPED_TRACE(s->getPictureName());
        const bool visible = s->isVisible();
        const int taps = effectsPlayed(kTapSound);
        h.tap(shown(s).x, shown(s).y);
        EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(effectsPlayed(kTapSound), taps + 1);
        h.wait(0.27);  // 0.3 s in: squashed
        EXPECT_NEAR(s->getScaleX(), 0.75f * POSX(), 0.02f);
        EXPECT_NEAR(s->getScaleY(), 0.9f * POSY(), 0.02f);
        h.tap(shown(s).x, shown(s).y);  // still bouncing: no second bounce
        EXPECT_EQ(effectsPlayed(kTapSound), taps + 1);
        h.wait(0.7);
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(s->getScaleX(), meanScale(), kEps);
        EXPECT_EQ(s->isVisible(), visible);
    }
    EXPECT_FALSE(b->soapStand()->isVisible());
}

// Left of x 250 the shower stops following, and its spray keeps washing where it is.
TEST_F(BathTest, TheShowerStaysBehindAtXTwoHundredFiftyOrLess) {
    boot();
    openBath();
    soapAll();
    const Vec2 spot = b->soapFoam(11)->getPosition();
    press(shown(b->homeShower()));
    const Vec2 right = sprayFinger(spot);
    drag(right);
    EXPECT_EQ(b->soapFoam(11)->getOpacity(), 220);
    const Vec2 boxAt = b->sprayBox()->getPosition();
    const Vec2 sprayAt = b->spray()->getPosition();
    for (float x : {250.0f, 120.0f}) {
        drag({x, 300});
        EXPECT_EQ(b->bigShower()->getPosition(), right);
        EXPECT_EQ(b->sprayBox()->getPosition(), boxAt);
        EXPECT_EQ(b->spray()->getPosition(), sprayAt);
    }
    EXPECT_EQ(b->soapFoam(11)->getOpacity(), 150);  // two more passes where it stands
    EXPECT_TRUE(b->spray()->isVisible());
    drag({251, 300});
    EXPECT_EQ(b->bigShower()->getPosition(), Vec2(251, 300));
    EXPECT_EQ(b->sprayBox()->getPosition(), Vec2(251 - 190 * POSX(), 300 - 10 * POSY()));
    EXPECT_EQ(b->spray()->getPosition(), Vec2(251 - 130 * POSX(), 300 + 40 * POSY()));
    lift();
    EXPECT_FALSE(b->spray()->isVisible());
}

// ---- wishes ----------------------------------------------------------------------------------

TEST_F(BathTest, AWashingStepAnswersTheBathWishOfItsTool) {
    struct WishCase {
        const char* name;
        int check, item;
        eng::Sprite* (Phase2_BathView::*tool)() const;  // pulses; null: nothing pulses
        std::function<void(BathTest&)> play;
        bool fulfils;
        int entryAfter;
    };
    using B = Phase2_BathView;
    const WishCase cases[] = {
        {"soap wish, soap all over", 2, 2, &B::homeSoap, [](BathTest& t) { t.soapAll(); }, true, 0},
        {"towel wish, dried", 2, 3, &B::homeTowel, [](BathTest& t) { t.rinseBody(), t.dry(); }, true, 0},
        {"shower wish, body rinsed", 2, 1, &B::homeShower, [](BathTest& t) { t.soapSpots(1, 1), t.rinseBody(); }, true,
         0},
        // An older soap wish left its entry at 1; the pending wish is for a toy.
        {"toy wish beside a stale soap entry", 4, 2, nullptr, [](BathTest& t) { t.soapAll(); }, false, 1},
    };
    boot();
    for (const WishCase& c : cases) {
        SCOPED_TRACE(c.name);
        openBath(1, [&] {
            check_which_item = c.check, Think_Item = c.item;
            bath[c.item] = 1;
        });
        if (c.tool) {
            EXPECT_EQ(bath[c.item], 2);
            EXPECT_EQ((b->*c.tool)()->getNumberOfRunningActions(), 1u);  // the pulse
        } else {
            EXPECT_EQ(bath[c.item], 1);
            for (eng::Sprite* t : {b->homeSoap(), b->homeShower(), b->homeTowel()})
                EXPECT_EQ(t->getNumberOfRunningActions(), 0u);
        }
        ASSERT_NE(b->overlay()->bubble(), nullptr);
        c.play(*this);
        h.wait(1.5);
        EXPECT_EQ(bath[c.item], c.entryAfter);
        EXPECT_EQ(check_which_item, c.fulfils ? 0 : c.check);
        EXPECT_EQ(b->overlay()->bubble()->isVisible(), !c.fulfils);
        EXPECT_FLOAT_EQ(heart(), c.fulfils ? 10 : 3);  // the flying heart, or the use bonus
    }
}

TEST_F(BathTest, PickingUpAPulsingToolEndsItsPulse) {
    boot();
    openBath(1, [] { check_which_item = 2, Think_Item = 2, bath[2] = 1; });
    ASSERT_EQ(b->homeSoap()->getNumberOfRunningActions(), 1u);
    press(shown(b->homeSoap()));
    EXPECT_EQ(b->homeSoap()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(bath[2], 2);  // still wished: using it will answer it
    lift();
}

// ---- voices, cheers and the kitty's faces ---------------------------------------------------

TEST_F(BathTest, EachVoicePromptPlaysOnceAVisit) {
    boot();
    openBath();
    press(shown(b->homeSoap()));
    EXPECT_EQ(effectsPlayed(kSoapVoice), 1);
    drag(soapFinger(b->soapFoam(1)->getPosition()));
    lift();  // soap touched the kitty: time for the shower, 1.5 s later
    h.wait(1.1);
    EXPECT_EQ(effectsPlayed(kShowerVoice), 0);
    h.wait(0.2);
    EXPECT_EQ(effectsPlayed(kShowerVoice), 1);

    rinseBody();  // the spray touched the foam: the towel, 0.7 s later
    EXPECT_EQ(effectsPlayed(kTowelVoice), 0);
    h.wait(0.5);
    EXPECT_EQ(effectsPlayed(kTowelVoice), 1);

    shampooBlobs(1, 1);
    h.wait(1.5);
    EXPECT_EQ(effectsPlayed(kShampooVoice), 1);
    // Again: no voice repeats in this visit.
    soapSpots(2, 2);
    shampooBlobs(2, 2);
    rinseBody();
    h.wait(2);
    for (const char* v : {kSoapVoice, kShampooVoice, kShowerVoice, kTowelVoice}) EXPECT_EQ(effectsPlayed(v), 1) << v;

    openBath();  // a new visit may say them all again
    soapSpots(1, 1);
    h.wait(1.5);
    EXPECT_EQ(effectsPlayed(kSoapVoice), 2);
    EXPECT_EQ(effectsPlayed(kShowerVoice), 2);
}

TEST_F(BathTest, TheCleanKittyPullsFacesUntilTheSoapOrBottleComes) {
    boot();
    openBath();
    soapAll();
    shampooAll();
    rinseBody();
    rinseHead();
    EXPECT_FALSE(b->isScheduled(&Phase2_BathView::randomExpressionCat));
    dry();
    EXPECT_TRUE(b->isScheduled(&Phase2_BathView::randomExpressionCat));
    const std::vector<std::string> faces = {"idle_eye_blink", "happy", "happy_eye_blink", "idel"};
    bool oneShot = false;
    for (int i = 0; i < 4; ++i) {
        h.wait(5.0);
        const std::string now = b->kitty()->currentAnimation(1);
        EXPECT_NE(std::find(faces.begin(), faces.end(), now), faces.end()) << now;
        oneShot |= !b->kitty()->currentLoops(1);
        h.tap(150, 400);  // keep the heart from draining
    }
    EXPECT_TRUE(oneShot);
    // Soap on the kitty calms it.
    soapSpots(1, 1);
    EXPECT_FALSE(b->isScheduled(&Phase2_BathView::randomExpressionCat));
    EXPECT_EQ(b->kitty()->currentAnimation(1), "idle_eye_blink");
    EXPECT_TRUE(b->kitty()->currentLoops(1));
    // So does taking the bottle, after another drying.
    rinseBody();
    dry();
    ASSERT_TRUE(b->isScheduled(&Phase2_BathView::randomExpressionCat));
    press(shown(b->bottle()));
    EXPECT_FALSE(b->isScheduled(&Phase2_BathView::randomExpressionCat));
    EXPECT_TRUE(b->kitty()->currentLoops(1));
    lift();
}

TEST_F(BathTest, AFinishedStepBurstsAndCheers) {
    boot();
    openBath();
    soapSpots(1, 1);
    rinseBody();
    h.wait(0.2);
    eng::ParticleSystem* burst = dynamic_cast<eng::ParticleSystem*>(findPicture(b, "handSuccess1.plist"));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getPosition(), designPoint(512, 500));
    EXPECT_EQ(burst->getZOrder(), 50);
    EXPECT_FLOAT_EQ(burst->getDuration(), 1.0f);
    EXPECT_FLOAT_EQ(burst->getScaleX(), POSX());
    EXPECT_EQ(effectsPlayed(kSparkle), 1);
    h.wait(5);  // a finished burst leaves the scene
    EXPECT_EQ(findPicture(b, "handSuccess1.plist"), nullptr);
}

// ---- touches that end -----------------------------------------------------------------------

TEST_F(BathTest, EveryTouchEndSendsEveryToolHome) {
    boot();
    openBath();
    rinseBody();
    press(shown(b->homeSoap()));
    drag({600, 600});
    h.up(1, 600, 600);
    h.wait(0.1);  // on the way home
    EXPECT_GT(b->draggedSoap()->getPositionX(), 600);
    EXPECT_LT(b->draggedSoap()->getPositionX(), designPoint(740, 243).x);
    h.wait(0.2);
    EXPECT_EQ(b->draggedSoap()->getPosition(), designPoint(740, 243));
    EXPECT_EQ(b->draggedSoap()->getOpacity(), 0);
    EXPECT_EQ(b->homeSoap()->getOpacity(), 255);

    // A touch that held nothing moves them all home, hides the spray and
    // sets the towel's brightness.
    rinseBody();
    h.tap(150, 400);
    for (eng::Sprite* s : {b->bigTowel(), b->homeTowel(), b->bigShower(), b->homeShower(), b->draggedSoap(),
                           b->homeSoap(), b->bottle()})
        EXPECT_GE(s->getNumberOfRunningActions(), 1u) << s->getPictureName();
    EXPECT_FALSE(b->spray()->isVisible());
    EXPECT_EQ(b->homeTowel()->getOpacity(), 255);
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(b->hand(n)->isVisible());
    EXPECT_FALSE(wash().touchLock);
}

TEST_F(BathTest, ACancelledTouchEndsLikeALiftedOne) {
    using B = Phase2_BathView;
    struct CancelCase {
        const char* name;
        eng::Sprite* (B::*tool)() const;
        bool B::WashState::*held;
        Vec2 home;
    };
    const CancelCase cases[] = {
        {"soap", &B::draggedSoap, &B::WashState::soapHeld, {740, 243}},
        {"bottle", &B::bottle, &B::WashState::shampooHeld, {274, 282}},
        {"shower", &B::bigShower, &B::WashState::showerHeld, {389, 202}},
    };
    boot();
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        openBath();
        press(shown((b->*c.tool)()));
        ASSERT_TRUE(wash().*c.held);
        drag({600, 500});
        const int stops = soundOps("stopAllEffects");
        h.cancel(1, 600, 500);
        EXPECT_FALSE(wash().touchLock);
        EXPECT_FALSE(wash().*c.held);
        EXPECT_GT(soundOps("stopAllEffects"), stops);
        h.wait(0.3);
        EXPECT_EQ((b->*c.tool)()->getPosition(), designPoint(c.home));
        press(shown((b->*c.tool)()));  // the bath still answers
        EXPECT_TRUE(wash().*c.held);
        lift();
    }
}

// Picking up the soap switches touch handling off for a frame. A touch that
// ends in that same frame never reaches the bath; the next touch ends it.
TEST_F(BathTest, ATouchEndLostWhileTouchWasOffDoesNotLockTheBath) {
    boot();
    openBath();
    eng::TouchDispatcher& touches = eng::Director::getInstance()->getTouchDispatcher();
    const Vec2 soap = eng::Director::getInstance()->convertToUI(shown(b->homeSoap()));
    touches.queue(eng::TouchDispatcher::Phase::Began, 1, soap);
    touches.queue(eng::TouchDispatcher::Phase::Ended, 1, soap);
    h.frames(1);
    ASSERT_TRUE(wash().touchLock);  // the end was lost
    press(shown(b->bottle()));
    EXPECT_TRUE(wash().shampooHeld);
    EXPECT_FALSE(wash().soapHeld);
    EXPECT_EQ(b->draggedSoap()->getOpacity(), 0);
    lift();
    EXPECT_FALSE(wash().touchLock);
}

// One spray for the whole visit, started afresh at each pick-up.
TEST_F(BathTest, EveryShowerPickUpReusesTheOneSpray) {
    boot();
    openBath();
    eng::ParticleSystem* first = nullptr;
    for (int i = 0; i < 6; ++i) {
        press(shown(b->homeShower()));
        ASSERT_NE(b->spray(), nullptr);
        if (!first) first = b->spray();
        EXPECT_EQ(b->spray(), first);
        EXPECT_FALSE(b->spray()->isVisible());
        EXPECT_EQ(b->spray()->getPosition(), designPoint(245, 242));
        EXPECT_EQ(b->spray()->getZOrder(), 1001);
        EXPECT_TRUE(b->spray()->isActive());
        EXPECT_EQ(b->bigShower()->getZOrder(), 1000);
        drag({600, 400 + 10.0f * i});
        EXPECT_TRUE(b->spray()->isVisible());
        lift();
        EXPECT_FALSE(b->spray()->isVisible());
        EXPECT_EQ(b->bigShower()->getZOrder(), 1);
    }
    EXPECT_EQ(countPicture(b, "vip_shower.plist"), 1);
    EXPECT_TRUE(wash().sprayMade);
}

// The hit boxes and the tools waiting off stage are drawn at opacity 0: they
// submit nothing, yet keep their boxes and take touches.
TEST_F(BathTest, InvisibleHitBoxesDrawNothingAndStillTakeTouches) {
    boot();
    openBath();
    soapSpots(1, 3);  // mid-wash: foam shows beside the faded spots
    const InvisibleDraws frame = drawAndCheckInvisible();
    for (eng::Sprite* s : {b->towelPickArea(), b->headArea(), b->soapBox(), b->sprayBox(), b->draggedSoap(),
                           b->bigTowel(), b->bigShower()}) {
        EXPECT_NE(std::find(frame.transparent.begin(), frame.transparent.end(), s), frame.transparent.end())
            << s->getPictureName();
        EXPECT_GT(s->getBoundingBox().size.width, 0) << s->getPictureName();
    }
    EXPECT_EQ(frame.submitted, 0);
    EXPECT_EQ(frame.clearBatches, 0);
    EXPECT_GT(frame.triangles, 0);

    rinseBody();
    press(shown(b->towelPickArea()));  // the towel is picked up by its invisible box
    EXPECT_TRUE(wash().towelHeld);
    lift();
}
