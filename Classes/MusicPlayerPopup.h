// The music player's window in the toy room: a picture with eight discs (each
// with its cover over its lower part) and a close button. It waits off screen
// to the left of the room; open() slides it in over a dimming picture and
// close() sends it back. The window only knows its own pictures: the room
// asks which disc or button lies under a finger and decides what happens
// (Phase4_ToyView's showPlayerPopup, hidePlayerPopup and its touch began).
//
// Places inside the window are design offsets from the window's origin,
// which stands at the room's centre while the window is open.
#pragma once

#include <vector>

#include "engine/engine.h"

class MusicPlayerPopup : public eng::LayerColor {
public:
    static constexpr int kDiscs = 8;
    static constexpr int kWindowZ = 20001;  // in the room
    static constexpr int kDimmerZ = 20000;

    static MusicPlayerPopup* create() { return eng::createAndInit<MusicPlayerPopup>(); }
    bool init() override;

    // Adds the window and its dimming picture to the room, both off screen.
    void addTo(eng::Node* room);
    // Slides in to the room's centre over 0.8 s (easing back out); the dimmer
    // covers the room at once.
    void open();
    // Slides back off screen over 0.3 s; the dimmer goes at once.
    void close();

    // Discs 1..8 whose picture or cover holds the point (engine coordinates),
    // in order; every one of them, not only the first.
    std::vector<int> discsAt(eng::Vec2 world) const;
    bool closeButtonAt(eng::Vec2 world) const;
    // Disc i hops twice on the spot over 1 s.
    void hopDisc(int i);
    // The close button is pressed in and bounces back.
    void pressCloseButton();

    // The music of a disc by its index 0..7 ("toy4_Disc 1.mp3" ...); null for
    // any other index.
    static const char* discMusic(int index);

    // ---- what the player sees (tests) --------------------------------------
    eng::Sprite* picture() const { return picture_; }
    eng::Sprite* closeButton() const { return closeButton_; }
    eng::Sprite* disc(int i) const { return i >= 1 && i <= kDiscs ? discs_[i] : nullptr; }
    eng::Sprite* cover(int i) const { return i >= 1 && i <= kDiscs ? covers_[i] : nullptr; }
    eng::Sprite* dimmer() const { return dimmer_; }

    const char* className() const override { return "MusicPlayerPopup"; }

private:
    eng::Sprite* picture_ = nullptr;
    eng::Sprite* closeButton_ = nullptr;
    eng::Sprite* discs_[kDiscs + 1] = {};
    eng::Sprite* covers_[kDiscs + 1] = {};
    eng::Sprite* dimmer_ = nullptr;  // a child of the room, not of the window

    bool holds(const eng::Sprite* sprite, eng::Vec2 world) const;
};
