// The feeding scene. Twelve foods slide in along a shelf at the bottom; a
// tapped food lands on the table in front of the kitty, the child carries it
// to the kitty's mouth and holds it there while the kitty eats it bite by
// bite. When the last bite is taken the food is gone, the heart gains the use
// bonus (or the kitty's food wish comes true) and the kitty says something
// nice. A food the kitty has tasted can go to the bird on the right instead.
//
// The shelf opens 2 s after the scene does; a bite cycle or the bird's meal
// closes it until they are over.
#pragma once

#include "ActivityScene.h"

class FoodView : public ActivityScene {
public:
    FoodView() : ActivityScene(kActivityFood) {}
    ~FoodView() override;
    static eng::Scene* scene();
    const char* className() const override { return "FoodView"; }

    // Where a food is.
    enum FoodState {
        kNothingChosen = 0,
        kOnTable = 1,
        kInHand = 2,   // being dragged
        kFinished = 3, // eaten, or given to the bird
    };
    // The kitty's mouth.
    enum MouthState { kMouthIdle = 0, kMouthReady = 1, kMouthEating = 2 };

    static constexpr int kFoods = 12;
    static constexpr int kShelfTagBase = 1000;  // shelf item N has tag 1000 + N
    static constexpr int kFoodTagBase = 500;    // the food on the table has tag N + 500

    // The action of every shelf item.
    void clickOnFood(eng::Ref* sender);

    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesCancelled(const eng::TouchSet& touches, eng::Event* event) override;

    // ---- timers -------------------------------------------------------------
    // Finishes the food on the table (use bonus or wish, a voice line) and
    // opens the shelf.
    void setAllowtouch();
    // One bite: the food shows its next stage.
    void eatingAction();
    // The kitty's happy face after the last bite, the idle face 1.5 s later.
    void hideAfterEating();
    void setNormalExp();
    void birdSnd();
    // One of the kitty's six thank-you lines, at random.
    void randomSnd();

    // ---- what the player sees (tests, the driver) ---------------------------
    int foodOnTable() const { return foodOnTable_; }
    int tappedFood() const { return tappedFood_; }
    int foodState() const { return foodState_; }
    int mouthState() const { return mouthState_; }
    bool tasted() const { return tasted_; }
    int biteCounter() const { return biteCounter_; }
    bool shelfEnabled() const { return shelfEnabled_; }
    // The food on the table or in the hand; null when there is none.
    eng::Sprite* foodSprite() const;
    eng::MenuItemImage* shelfItem(int n) const;
    eng::ScrollView* shelf() const { return shelf_; }
    eng::SkeletonAnimation* kitty() const { return kitty_; }
    eng::Sprite* bird() const { return bird_; }
    // The crumbs of the latest bite cycle; null before the first.
    eng::ParticleSystem* crumbs() const { return crumbs_; }

protected:
    void buildLayout() override;
    eng::Node* wishItem(int item) override;
    // The shelf opens through setAllowtouch, 2 s after the scene opens.
    void delayedTouchOn() override { setAllowtouch(); }
    eng::Node* shareHiddenShelf() const override { return shelf_; }

private:
    eng::Sprite* background_ = nullptr;
    eng::Sprite* bird_ = nullptr;
    eng::Sprite* chair_ = nullptr;
    eng::Sprite* table_ = nullptr;
    eng::Sprite* dish_ = nullptr;
    eng::Sprite* bowl_ = nullptr;
    eng::Sprite* bottomPanel_ = nullptr;
    eng::SkeletonAnimation* kitty_ = nullptr;
    eng::ScrollView* shelf_ = nullptr;
    eng::MenuItemImage* shelfItems_[kFoods + 1] = {};
    eng::ParticleSystem* crumbs_ = nullptr;  // retained: it leaves the scene when done
    eng::Vec2 touchPoint_;

    int foodOnTable_ = 0;
    int tappedFood_ = 0;
    int foodState_ = kNothingChosen;
    int mouthState_ = kMouthIdle;
    bool tasted_ = false;
    int biteCounter_ = 0;  // 1 whole, 2 and 3 after one and two bites; set by every shelf tap
    bool shelfEnabled_ = false;
    bool birdHinting_ = false;

    void buildShelf();
    void buildPictures();
    void putFoodOnTable(int n);
    void startBiteCycle();
    void pullAway();
    void giveToBird(eng::Sprite* food);
    void releaseFood();
    void stopCycleTimers();
    void startBirdHint();
    void stopBird();
    eng::Vec2 touchInLayer(const eng::TouchSet& touches) const;
};
