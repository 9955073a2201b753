// The photo booth. The kitty stands in a studio between two lamps, in front
// of a backdrop and the studio curtain; the camera stands on the left and a
// strip of five backdrop thumbnails runs along the bottom.
//
// Tapping a thumbnail changes the backdrop: stars burst, the praise sounds
// play and the heart gains the use bonus (or the kitty's photo wish for that
// backdrop comes true). The thumbnail of the backdrop showing does nothing;
// the count starts at 0 with every visit although backdrop 5 shows, so the
// first tap on thumbnail 5 is a change.
//
// Tapping the camera fires the flash and 1.2 s later slides in the photo
// window with the photo just taken: the scene without the camera, the lamps,
// the thumbnail strip and the overlay, saved as "Image_Save.png". From the
// window the photo goes to the host's share sheet (the share voice once per
// window) or the window closes. While the window is open the settings panel
// is hidden and the overlay takes no touch.
//
// Touches count from 7 s after the scene opens (and once the curtain is up).
#pragma once

#include "ActivityScene.h"

class CameraView : public ActivityScene {
public:
    CameraView() : ActivityScene(kActivityCamera) {}
    static eng::Scene* scene();
    const char* className() const override { return "CameraView"; }

    static constexpr int kBackdrops = 5;
    static constexpr const char* kPhotoFile = "Image_Save.png";

    // The scene's pictures, by role (one row each in the layout table).
    enum Part {
        kChair, kLamp1, kLamp2, kFlash1, kFlash2, kCamera, kBottomPanel,
        kThumbnail1, kThumbnail2, kThumbnail3, kThumbnail4, kThumbnail5,
        kPopupBackdrop,  // the dimming picture behind the photo window, on the scene layer
        kPopupFrame, kCloseButton, kShareButton, kSaveButton, kBoxBack, kBoxFront,  // in the window
        kBackdrop, kStudioCurtain,
        kPartCount,
    };

    // ---- set-up ---------------------------------------------------------------
    void setSprites();
    void setBackground();
    void setAllowtouch();     // touches count from now on
    void changebgVocal();     // "now choose a lovely background"
    // One random face of the kitty, then again every 3 s.
    void randomExpretion();

    // ---- playing ----------------------------------------------------------------
    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;
    // The backdrop of the current backdrop number.
    void changeBg();
    // The sparkle sounds and, now and then, a word of praise.
    void randomSnd();
    // Takes the photo, saves it and shows it in the window.
    void photoClick();

    void onExit() override;

    // ---- what the player sees (tests, the driver) ---------------------------
    eng::Sprite* part(Part p) const { return p >= 0 && p < kPartCount ? parts_[p] : nullptr; }
    eng::Sprite* thumbnail(int k) const {
        return k >= 1 && k <= kBackdrops ? parts_[kThumbnail1 + k - 1] : nullptr;
    }
    int currentBackdrop() const { return currentBackdrop_; }
    bool popupOpen() const { return popupOpen_; }
    bool shareVoicePlayed() const { return shareVoicePlayed_; }
    eng::Layer* popupLayer() const { return popupLayer_; }
    // The photo in the window; null before the first photo and when the last
    // one could not be saved or read back.
    eng::Sprite* photo() const { return photo_; }
    eng::SkeletonAnimation* kitty() const { return kitty_; }
    // The camera's tap area in the layer's space.
    eng::Rect cameraArea() const;

protected:
    void buildLayout() override;
    eng::Node* wishItem(int item) override { return thumbnail(item); }
    void delayedTouchOn() override { setAllowtouch(); }

private:
    eng::Sprite* parts_[kPartCount] = {};
    eng::Layer* popupLayer_ = nullptr;
    eng::Sprite* photo_ = nullptr;
    eng::SkeletonAnimation* kitty_ = nullptr;
    eng::Vec2 touchPoint_;
    int currentBackdrop_ = 0;
    bool popupOpen_ = false;
    bool shareVoicePlayed_ = false;

    eng::Vec2 touchInLayer(const eng::TouchSet& touches) const;
    void chooseBackdrop(int k);
    void takePhoto();
    void closePopup();
    void sharePhoto();
    void addBurst(const char* file, eng::Vec2 at, int z);  // at: in the layer's space
    std::vector<eng::Node*> partsLeftOutOfThePhoto() const;
    bool savePhoto();
    void showPhoto();
};
