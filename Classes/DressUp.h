// The dress-up room: a cupboard with a hanger hook on the left, the
// part-built kitty on her stand on the right, a panel along the bottom, five
// category buttons (cloth, glasses, shoes, scarf, cap) and, one category at a
// time, a shelf of eight thumbnails that slides in along the bottom.
//
// A tap on a thumbnail puts that item on the kitty, with a sparkle, its sound,
// often a compliment, and 3 points on the heart, or the kitty's wish if the
// item is the one she is thinking of. A tap on the item she already wears in
// that category takes it off. A tap on a category button switches the shelf
// and, the first time in a visit, says what to pick.
//
// What the kitty wears lives in the chosen-clothes globals (Cloth_Var ...
// Cap_Var) and preValue, so she is dressed the same when the room opens again.
// The whole room is drawn squeezed to 0.85 across; the settings panel and the
// overlay stand 88 points further out to make up for it.
#pragma once

#include "ActivityScene.h"

class CCBeganMenu;
class Characters;

class DressUp : public ActivityScene {
public:
    // The five categories, in the order their worn items, buttons and shelves
    // are built.
    enum Category { Cloth, Glasses, Shoes, Decoration, Cap, kCategoryCount };

    DressUp() : ActivityScene(kActivityDressUp) {}
    static eng::Scene* scene();
    const char* className() const override { return "DressUp"; }

    // Builds the five shelves; only the cloth shelf shows.
    void Create_All_Scrollview();

    // A category button: the tap sound (and the category's hint once a visit),
    // the other shelves hidden, this shelf built again from its start.
    void Thumb_Panel_Touch(eng::Ref* button);
    // The thumbnails of each shelf: put the item on, or take it off when it is
    // the one worn.
    void Cloth_Thumb_Panel_Touch(eng::Ref* item);
    void Glass_Thumb_Panel_Touch(eng::Ref* item);
    void Shoes_Thumb_Panel_Touch(eng::Ref* item);
    void Decoration_Thumb_Panel_Touch(eng::Ref* item);
    void Cap_Thumb_Panel_Touch(eng::Ref* item);

    // The room's own touches only remember where the finger is.
    void ccTouchesBegan(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesMoved(const eng::TouchSet& touches, eng::Event* event) override;
    void ccTouchesEnded(const eng::TouchSet& touches, eng::Event* event) override;

    // ---- what the room shows (tests, the shared picture) -------------------
    Characters* kitty() const { return kitty_; }
    eng::Sprite* worn(Category c) const { return worn_[c]; }
    eng::MenuItemImage* button(Category c) const { return buttons_[c].item; }
    eng::ScrollView* shelf(Category c) const { return shelves_[c].view; }
    // Thumbnail n (1..8) of a shelf and its menu; null outside 1..8.
    eng::MenuItemImage* thumbnail(Category c, int n) const;
    CCBeganMenu* thumbnailMenu(Category c, int n) const;
    // The last sparkle of a category; null before the first.
    eng::ParticleSystem* sparkle(Category c) const { return sparkles_[c]; }
    bool hintPlayed(Category c) const { return firstVisit_[c] != 0; }
    eng::Vec2 touchPoint() const { return touchPoint_; }
    eng::Sprite* background() const { return background_; }
    eng::Sprite* bottomPanel() const { return bottomPanel_; }

protected:
    void buildLayout() override;
    void afterWishShown() override { Create_All_Scrollview(); }
    // Thumbnail n of the shelf of the wished sub-category.
    eng::Node* wishItem(int item) override;
    eng::Node* shareHiddenShelf() const override { return shelves_[Cloth].view; }

private:
    struct Button {
        eng::MenuItemImage* item = nullptr;
        CCBeganMenu* menu = nullptr;
    };
    struct Shelf {
        eng::ScrollView* view = nullptr;
        eng::MenuItemImage* items[50] = {};  // by item number, 1..8 used
        CCBeganMenu* menus[50] = {};
    };

    eng::Sprite* background_ = nullptr;
    eng::Sprite* bottomPanel_ = nullptr;
    eng::Sprite* stand_ = nullptr;
    eng::Sprite* cupboard_ = nullptr;
    eng::Sprite* hangerHook_ = nullptr;
    eng::Sprite* worn_[kCategoryCount] = {};
    Characters* kitty_ = nullptr;
    int firstVisit_[kCategoryCount] = {};
    Button buttons_[kCategoryCount];
    Shelf shelves_[kCategoryCount];
    eng::ParticleSystem* sparkles_[kCategoryCount] = {};
    eng::Vec2 touchPoint_;

    void addKitty();
    void addWornItems();
    void addButtons();
    void buildShelf(Category c, bool visible);
    void dress(Category c, eng::Ref* item);
    void putOn(Category c, int n);
    void takeOff(Category c);
    void placeDecoration(int n);
    void rememberTouch(const eng::TouchSet& touches);
};
