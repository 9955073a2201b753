// The bath: the kitty sits in its tub with dirt on its head and body; the
// player rubs soap on the body, puts shampoo on the head, rinses with the
// shower and dries with the towel.
//
// The player is guided, not forced: body dirt washes off under the spray only
// after the soap has touched the body, head dirt only after the shampoo has
// made foam, and the towel can be picked up only once the spray has touched
// the soap foam and shown water drops. Each finished step adds 3 to the heart
// (15 for a whole wash); the step that answers a pending bath wish fulfils it
// instead.
//
// The scene stands on the activity frame (ActivityScene): the frame adds the
// settings panel, the curtain and the overlay, shows the pending wish again
// and pulses the wished tool; this class builds the bath and plays it.
//
// Hit tests compare bounding boxes in the layer's space, so transparent and
// hidden sprites (the soap stand, the soap box, the spray box, the head
// area) serve as hit areas. Dirt, foam and drops keep their state in their
// opacity: 0 gone (or not yet there), 255 fully there.
#pragma once

#include <array>

#include "ActivityScene.h"

template <class Owner>
struct PictureRow;

class Phase2_BathView : public ActivityScene {
public:
    Phase2_BathView() : ActivityScene(kActivityBath) {}
    static eng::Scene* scene();
    const char* className() const override { return "Phase2_BathView"; }

    // The washing state. Everything starts clear with each new visit.
    struct WashState {
        bool touchLock = false;  // a touch is being handled; another touch-begin is ignored
        bool soapHeld = false, shampooHeld = false, showerHeld = false, towelHeld = false;
        bool sprayMade = false;       // the shower's spray exists
        bool soapApplied = false;     // the soap has touched a soap-foam spot
        bool shampooApplied = false;  // the shampoo has shown a foam blob
        bool showered = false;        // the spray touched soap foam since the last towel completion
        bool wet = false;             // the spray showed drops since the soap or bottle was dragged
        bool soapCovered = false;     // all soap foam showed since the last towel completion
        bool bodyDone = false, headDone = false;
        bool towelDone = false;       // the towel completion came during this touch
        bool soapPrompt = false, shampooPrompt = false, showerPrompt = false;  // a voice is due at touch end
        bool soundBusy = false;       // a drag sound plays and may not start again yet
        int shampooFoamCount = 0;     // blobs shown by the shampoo (100 once the 31st added its 3)
    };
    const WashState& washState() const { return wash_; }

    static constexpr int kHeadDirt = 5, kBodyDirt = 5, kSoapFoam = 13, kShampooFoam = 31, kDrops = 15;

    // ---- timers and call-backs --------------------------------------------
    void sceduleEnableTouchBath();  // touch handling on
    void soundTrueFalse();          // a drag sound may start again
    void sampooAction();            // the bottle's attention loop
    void particleCompleteTask();    // the burst and sparkle of a finished step
    void soundItsAmazing();         // a random cheer
    void randomExpressionCat();     // a random face, every 5 s once the kitty is clean
    // Voice prompts, each at most once a visit.
    void soundApplyingSoap();
    void soundApplyingShmpoo();
    void soundApplyShower();
    void soundWipeTowel();

    // ---- touches ------------------------------------------------------------
    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;
    // A touch the platform cancels ends like a lifted one, so the bath never
    // stays locked.
    void ccTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) override;

    // ---- parts, for the tests ---------------------------------------------
    eng::SkeletonAnimation* kitty() const { return kitty_; }
    eng::Sprite* background() const { return background_; }
    eng::Sprite* soapStand() const { return soapStand_; }
    eng::Sprite* sponge() const { return sponge_; }
    eng::Sprite* homeSoap() const { return homeSoap_; }
    eng::Sprite* draggedSoap() const { return draggedSoap_; }
    eng::Sprite* homeTowel() const { return homeTowel_; }
    eng::Sprite* towelPickArea() const { return towelPickArea_; }
    eng::Sprite* bigTowel() const { return bigTowel_; }
    eng::Sprite* homeShower() const { return homeShower_; }
    eng::Sprite* bigShower() const { return bigShower_; }
    eng::Sprite* bottle() const { return bottle_; }
    eng::Sprite* bottleMouth() const { return bottleMouth_; }
    eng::Sprite* sprayBox() const { return sprayBox_; }
    eng::Sprite* soapBox() const { return soapBox_; }
    eng::Sprite* headArea() const { return headArea_; }
    eng::ParticleSystem* spray() const { return spray_; }
    eng::Sprite* hand(int n) const;  // 1 bottle, 2 soap, 3 shower and towel
    // Spots numbered from 1; null outside the group.
    eng::Sprite* headDirt(int n) const { return spot(headDirt_, n); }
    eng::Sprite* bodyDirt(int n) const { return spot(bodyDirt_, n); }
    eng::Sprite* soapFoam(int n) const { return spot(soapFoam_, n); }
    eng::Sprite* shampooFoam(int n) const { return spot(shampooFoam_, n); }
    eng::Sprite* drop(int n) const { return spot(drops_, n); }

protected:
    void buildLayout() override;
    eng::Node* wishItem(int item) override;
    void delayedTouchOn() override { sceduleEnableTouchBath(); }

private:
    eng::Sprite* background_ = nullptr;
    eng::Sprite* soapStand_ = nullptr;
    eng::Sprite* sponge_ = nullptr;
    eng::Sprite* tubBack_ = nullptr;
    eng::Sprite* water_ = nullptr;
    eng::Sprite* foamBack_ = nullptr;
    eng::SkeletonAnimation* kitty_ = nullptr;
    eng::Sprite* waterFront_ = nullptr;
    eng::Sprite* foamFront_ = nullptr;
    eng::Sprite* tubFront_ = nullptr;
    eng::Sprite* homeSoap_ = nullptr;
    eng::Sprite* homeTowel_ = nullptr;
    eng::Sprite* towelPickArea_ = nullptr;
    eng::Sprite* homeShower_ = nullptr;
    eng::Sprite* bottle_ = nullptr;
    eng::Sprite* bottleMouth_ = nullptr;
    eng::Sprite* draggedSoap_ = nullptr;
    eng::Sprite* bigTowel_ = nullptr;
    eng::Sprite* bigShower_ = nullptr;
    eng::Sprite* sprayBox_ = nullptr;
    eng::Sprite* soapBox_ = nullptr;
    eng::Sprite* headArea_ = nullptr;
    eng::Sprite* hand1_ = nullptr;
    eng::Sprite* hand2_ = nullptr;
    eng::Sprite* hand3_ = nullptr;
    eng::ParticleSystem* spray_ = nullptr;  // one for the whole visit, reused at every pick-up

    std::array<eng::Sprite*, kHeadDirt> headDirt_{};
    std::array<eng::Sprite*, kBodyDirt> bodyDirt_{};
    std::array<eng::Sprite*, kSoapFoam> soapFoam_{};
    std::array<eng::Sprite*, kShampooFoam> shampooFoam_{};
    std::array<eng::Sprite*, kDrops> drops_{};

    WashState wash_;
    std::array<bool, 4> voicePlayed_{};  // soap, shampoo, shower, towel
    eng::Vec2 touchPoint_;

    template <size_t N>
    static eng::Sprite* spot(const std::array<eng::Sprite*, N>& group, int n) {
        return n >= 1 && n <= int(N) ? group[n - 1] : nullptr;
    }

    // Set-up.
    void setBackground();
    void setTools();
    void setSpots();
    void setHitAreas();
    void startLoops();
    // Pictures of the layout table; a row without a picture is the kitty.
    void addParts(const PictureRow<Phase2_BathView>* rows, size_t count);

    // Touch begin: the pick-ups.
    void bounceIfTapped(eng::Sprite* sprite, eng::Vec2 shifted);
    void pickUpShower();
    void pickUpTowel();
    void pickUpBottle();
    void pickUpSoap();
    // Touch move: one section per tool.
    void dragTowel(eng::Vec2 shifted);
    void dragShower(eng::Vec2 point);
    void dragSoap(eng::Vec2 point);
    void dragShampoo(eng::Vec2 point);
    // Completions.
    void towelCompleted();
    void bodyCompleted();
    void headCompleted();
    // Touch end: every tool goes home.
    void putToolsHome();

    void washStep(int bathItem);  // the wish test of a finished step
    void calmKitty();             // idle_eye_blink looping, no random faces
    void playVoiceOnce(int which, const char* file);
    eng::Vec2 touchLocation(const eng::TouchSet& touches) const;
};
