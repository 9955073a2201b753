// The toy room. The kitty sits on its stand on the left; a shelf of eleven
// toys slides in along the bottom; tapping a thumbnail sets that one toy out
// on the right of the room (the one out before is put away), and a touch on
// it plays with it: the ball bounces about the room, the bird and the
// helicopter fly across the sky, the car drives off and comes back, the dish
// dances, the duck and the teddy wobble, the water gun blows bubbles while
// the finger is down, the radio plays and stops, and the music player opens
// its window of discs. A play gives the use bonus of 3 or makes the kitty's
// toy wish come true; the water gun only fulfils its wish, and the music
// player counts through its discs.
//
// Every toy waits far off screen (the parking point) until it is set out, so
// only the one out can be touched; a toy that is still moving does not react.
// The room's touch is off for its first 6 s; the ball's run and a chosen disc
// switch it off while they play. While the disc window is open the shelf and
// the toys, and the wish and heart overlay, take no taps.
#pragma once

#include "ActivityScene.h"

class MusicPlayerPopup;

class Phase4_ToyView : public ActivityScene {
public:
    Phase4_ToyView() : ActivityScene(kActivityToy) {}
    static eng::Scene* scene();
    const char* className() const override { return "Phase4_ToyView"; }

    // The toys by their numbers: the shelf order, the toy wish entries and
    // the wish pictures use the same ones.
    enum ToyNumber {
        kNoToy = 0, kBall, kBasketball, kBird, kCar, kDish, kDuck, kHelicopter, kWaterGun, kMusicPlayer,
        kRadio, kTeddy,
    };
    static constexpr int kToys = 11;
    static constexpr int kShelfTagBase = 1000;  // shelf item n has tag 1000 + n

    // ---- the shelf ----------------------------------------------------------------
    void create_Toy_scrollview();
    // The action of every shelf item: sets that toy out.
    void set_Toy(eng::Ref* item);
    // Every toy back to the parking point, still; the radio and the notes off.
    void resetAllToys();
    // The sparkle where a toy is set out.
    void particleToySelect();
    // One random face of the kitty, then its idle blink (every 10 s until the
    // dish is played).
    void randomExpressionCat4();
    void sceduleEnableTouchToy();

    // ---- playing --------------------------------------------------------------------
    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) override;
    void runActionToBlueBall();
    void runActionToBasketBall();
    void soundBlueBall();
    void hideBlueBallshadow();
    void manageHelicoptersound();
    // One water-gun bubble; again every 0.5 s while the finger is down.
    void pichkariBubble();
    void pichkariBubbleSchedule();  // the finger is up: no more bubbles

    // ---- the music player's window --------------------------------------------
    void showPlayerPopup();
    void hidePlayerPopup();
    void soundPlayerSelected();

    // ---- what the player sees (tests, the driver) ---------------------------
    int currentToy() const { return currentToy_; }
    bool radioOn() const { return radioOn_ != 0; }
    bool notesShown() const { return notesShown_ != 0; }
    int selectedDisc() const { return selectedDisc_; }
    // The sprite a touch plays toy n with (ball, ..., player part 3, radio, teddy).
    eng::Sprite* toySprite(int n) const;
    eng::MenuItemImage* shelfItem(int n) const { return n >= 1 && n <= kToys ? shelfItems_[n] : nullptr; }
    eng::ScrollView* shelf() const { return shelf_; }
    eng::SkeletonAnimation* kitty() const { return kitty_; }
    eng::Sprite* hand() const { return hand_; }
    eng::Sprite* ballShadow() const { return ballShadow_; }
    eng::Sprite* playerPart2() const { return playerPart2_; }
    eng::ParticleSystem* radioNotes() const { return radioNotes_; }
    eng::ParticleSystem* playerNotes() const { return playerNotes_; }
    MusicPlayerPopup* player() const { return player_; }

protected:
    void buildLayout() override;
    eng::Node* wishItem(int item) override { return shelfItem(item); }
    void delayedTouchOn() override { sceduleEnableTouchToy(); }
    eng::Node* shareHiddenShelf() const override { return shelf_; }
    void onExit() override;

private:
    enum class HeartRule { WishOr3, WishOnly, None };
    struct Placement;
    struct ToyRow;
    static const ToyRow kToyRows[kToys];
    static const ToyRow* rowOf(int n);

    // the room
    eng::Sprite* background_ = nullptr;
    eng::Sprite* sun_ = nullptr;
    eng::Sprite* stand_ = nullptr;
    eng::Sprite* bottomPanel_ = nullptr;
    eng::SkeletonAnimation* kitty_ = nullptr;
    eng::Sprite* hand_ = nullptr;
    eng::ScrollView* shelf_ = nullptr;
    eng::MenuItemImage* shelfItems_[kToys + 1] = {};

    // the toys
    eng::Sprite* ballShadow_ = nullptr;
    eng::Sprite* ball_ = nullptr;
    eng::Sprite* basketballShadow_ = nullptr;
    eng::Sprite* basketball_ = nullptr;
    eng::Sprite* bird_ = nullptr;
    eng::Sprite* carShadow_ = nullptr;
    eng::Sprite* car_ = nullptr;
    eng::Sprite* tyre1_ = nullptr;
    eng::Sprite* tyre2_ = nullptr;
    eng::Sprite* dishShadow_ = nullptr;
    eng::Sprite* dish_ = nullptr;
    eng::Sprite* duckShadow_ = nullptr;
    eng::Sprite* duck_ = nullptr;
    eng::Sprite* rotorBack_ = nullptr;
    eng::Sprite* helicopter_ = nullptr;
    eng::Sprite* rotorTop_ = nullptr;
    eng::Sprite* waterGun_ = nullptr;
    eng::Sprite* radioShadow_ = nullptr;
    eng::Sprite* radio_ = nullptr;
    eng::Sprite* teddy_ = nullptr;
    eng::Sprite* playerPart3_ = nullptr;
    eng::Sprite* playerPart2_ = nullptr;
    eng::ParticleSystem* radioNotes_ = nullptr;
    eng::ParticleSystem* playerNotes_ = nullptr;
    MusicPlayerPopup* player_ = nullptr;

    eng::Vec2 touchPoint_;
    int currentToy_ = kNoToy;
    int radioOn_ = 0;
    int notesShown_ = 0;
    int selectedDisc_ = 0;
    bool voicePlayed_[kToys + 1] = {};
    bool windowOpen_ = false;  // this room set isPlayerPopupShow

    void buildRoom();
    void buildNotes();
    void buildHand();
    void setOut(const ToyRow& row);
    void play(const ToyRow& row);
    void tapPlayerWindow(eng::Vec2 world);
    void chooseDisc(int disc);
    void closePlayerWindow();

    // One reaction a toy.
    void playBall();
    void playBasketball();
    void playBird();
    void playCar();
    void playDish();
    void playDuck();
    void playHelicopter();
    void playWaterGun();
    void playMusicPlayer();
    void playRadio();
    void playTeddy();
};
