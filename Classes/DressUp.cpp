#include "DressUp.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CCBeganMenu.h"
#include "Characters.h"
#include "DesignSpace.h"
#include "GameGlobals.h"
#include "LayoutTable.h"
#include "Thinking_Popup.h"

namespace {

using Handler = void (DressUp::*)(eng::Ref*);

// The five categories: button, thumbnails, what the kitty wears and where the
// wish for an item is kept (dressup[wish base + item]).
struct CategoryRow {
    const char* button;
    const char* buttonGlow;
    int buttonTag;
    eng::Vec2 buttonAt;  // design point
    int buttonZ;
    const char* thumbnail;  // %d: item number 1..8
    int itemBase;           // item tag = base + item number
    const char* wornPicture;  // %d: item number; 9 shows nothing (taken off)
    int* chosen;              // the chosen-clothes global
    int preValueEntry;
    int wishBase;
    Handler onThumbnail;
};

const CategoryRow kCategories[DressUp::kCategoryCount] = {
    // button           glow                   tag   at          z   thumbnail                base  worn picture                   chosen           pre wish  handler
    {"cloth.png",      "cloth-glow.png",      1001, {184, 575}, 13, "DownCloth0%d.png",      1000, "Character_Cloth0%d.png",      &Cloth_Var,      1, 20, &DressUp::Cloth_Thumb_Panel_Touch},
    {"glass.png",      "glass-glow.png",      1002, {347, 624},  3, "DownGlass0%d.png",      2000, "Character_Glass0%d.png",      &Glass_Var,      2, 40, &DressUp::Glass_Thumb_Panel_Touch},
    {"shoes.png",      "shoes-glow.png",      1003, {190, 458},  3, "DownShoes0%d.png",      3000, "Character_Shoes0%d.png",      &Shoes_Var,      3, 50, &DressUp::Shoes_Thumb_Panel_Touch},
    {"decoartion.png", "decoartion-glow.png", 1004, {352, 519},  3, "DownDecoration0%d.png", 4000, "Character_Decoration0%d.png", &Decoration_Var, 4, 30, &DressUp::Decoration_Thumb_Panel_Touch},
    {"cap.png",        "cap-glow.png",        1005, {195, 342},  3, "DownCap0%d.png",        5000, "Character_Cap0%d.png",        &Cap_Var,        5, 10, &DressUp::Cap_Thumb_Panel_Touch},
};

// The shelves: content width, where the thumbnails start and where they slide
// to (x of item i = x + step * (i - 1), design points, at y 60).
struct ShelfRow {
    float contentWidth;
    float startX, startStep;
    float endX, endStep;
    float slideSeconds;
};

const ShelfRow kShelves[DressUp::kCategoryCount] = {
    //  W     start  step  end  step  slide
    {2000, -1000, 200, 100, 220, 0.5f},  // cloth
    {2300, -1000, 250, 120, 250, 1.0f},  // glasses
    {2300, -1000, 250, 130, 250, 1.0f},  // shoes
    {1900, -1000, 200, 100, 200, 1.0f},  // decoration
    {1900, -1000, 200, 100, 200, 1.0f},  // cap
};

constexpr eng::Vec2 kShelfAt{-88, 110};
constexpr float kShelfViewWidth = 1050;
constexpr float kShelfHeight = 200;
constexpr float kThumbnailY = 60;
constexpr int kShelfZ = 40;
constexpr int kItemsPerShelf = 8;

// What a category says and shows when it is used.
struct DressingRow {
    const char* hint;     // the first button tap of a visit
    const char* sparkleSound;
    eng::Vec2 sparkleAt;  // design point
};

const DressingRow kDressing[DressUp::kCategoryCount] = {
    {"choose the dress for kitty .mp3", "1.sparkle for dress.mp3", {590, 360}},
    {"select the glares for kitty .mp3", "3.sparkle for goggle.mp3", {600, 600}},
    {"now pick the matching pairs for shoes for kitty .mp3", "4.sparkle for shoes.mp3", {620, 260}},
    {"select the scraf for kitty .mp3", "5.sparkle for decoration.mp3", {600, 440}},
    {"pick matching hat for kitty .mp3", "2. sparkle for cap.mp3", {600, 650}},
};

// A put-on draws r = rand() % 15; r below 10 says one of these.
const char* const kCompliments[] = {
    "amazing .mp3",    "awesome .mp3",     "aww so lovely .mp3", "aww so nice of you .mp3", "beautiful .mp3",
    "great .mp3",      "great choice .mp3", "great color .mp3",  "it's amazing .mp3",       "it's beautiful .mp3",
};
constexpr int kComplimentDraw = 15;

const char* const kTapSound = "tap button.mp3";
const char* const kSparkleParticles = "hairparticle.plist";
constexpr int kSparkleZ = 20;
constexpr int kTakenOffPicture = 9;

// The worn items. Cloth, shoes and scarf hang on the kitty's body picture at
// its pixel coordinates; the body is drawn mirrored, so cloth and shoes are
// mirrored back. Glasses and cap stand in the room at design points.
enum class WornOn { Body, Room };
enum class WornScale { Fixed, Mean, Stretched };

struct WornRow {
    WornOn on;
    eng::Vec2 at;
    int ownKitty;  // 0: none; this kitty stands the item at ownAt instead
    eng::Vec2 ownAt;
    WornScale scale;
    eng::Vec2 fixedScale;
    int z;  // in the body sprite or in the room
};

const WornRow kWorn[DressUp::kCategoryCount] = {
    {WornOn::Body, {165, 195}, 1, {256, 188}, WornScale::Fixed, {-1.25f, 1.25f}, 12},  // cloth
    {WornOn::Room, {602, 618}, 2, {601, 615}, WornScale::Mean, {}, 16},                // glasses
    {WornOn::Body, {176, 34}, 1, {256, 44}, WornScale::Fixed, {-1.2f, 1.2f}, 11},      // shoes
    {WornOn::Body, {250, 460}, 0, {}, WornScale::Fixed, {1.25f, 1.25f}, 18},           // decoration
    {WornOn::Room, {608, 713}, 0, {}, WornScale::Stretched, {}, 100},                  // cap
};

// Where a worn scarf hangs on the body picture: scarves 3 and 6 sit higher.
struct DecorationPlace {
    int kitty;
    eng::Vec2 highAt;   // scarf 3 or 6
    eng::Vec2 otherAt;  // every other scarf
};

const DecorationPlace kDecorationPlaces[] = {
    {1, {290, 265}, {300, 220}},
    {2, {250, 265}, {220, 210}},
};

constexpr int kKittyZ = 6;
constexpr float kKittyScale = 0.9f;
constexpr eng::Vec2 kKittyAt{180, 163};

std::string numbered(const char* pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

void playEffect(const char* file) { eng::AudioEngine::instance().playEffect(file); }

int dressCodeOf(DressUp::Category c) { return kCategories[c].wishBase / 10 + 10; }

}  // namespace

eng::Scene* DressUp::scene() { return makeScene<DressUp>(); }

// The settings panel exists already; the curtain and the overlay come after.
void DressUp::buildLayout() {
    // On wide phones a picture with a wide version shows it at its natural
    // size; elsewhere pictures are stretched, the wide ones widened across to
    // make up for the room's squeeze.
    using D = DressUp;
    static const PictureRow<D> kBackground = {
        .field = &D::background_, .picture = "bg-ipad.png", .at = {512, 384}, .z = 2,
        .useOther = onWidePhone, .otherPicture = "bg-iphone.png", .stretch = {1.2f, 1}};
    static const PictureRow<D> kFurniture[] = {
        {.field = &D::bottomPanel_, .picture = "cameraView_down-panel.png", .at = {515, 57}, .z = 3,
         .useOther = onWidePhone, .otherPicture = "cameraView_down-panel_iphone.png",
         .otherAt = eng::Vec2{515, 100}, .stretch = {1.2f, 1}},
        {.field = &D::stand_,       .picture = "stand.png",       .at = {638, 202}, .z = 2},
        {.field = &D::cupboard_,    .picture = "cupboard.png",    .at = {243, 453}, .z = 2},
        {.field = &D::hangerHook_,  .picture = "hanger-hook.png", .at = {186, 575}, .z = 4},
    };
    addPicture(this, kBackground);
    addKitty();
    addWornItems();
    addPictures<D>(this, kFurniture);
    addButtons();
}

void DressUp::addKitty() {
    kitty_ = Characters::create();
    addChild(kitty_, kKittyZ);
    kitty_->setScale(kKittyScale);
    kitty_->Character_Create(Level_Choose_Character);
    kitty_->setPosition(designPoint(kKittyAt));
}

// The kitty comes in wearing what she wore last time. preValue follows what
// she wears: after a bath she wears nothing, so the first tap on her old
// cloth puts it on again rather than taking off what is not there.
void DressUp::addWornItems() {
    const int kitty = kitty_->kittyNumber();
    for (int c = 0; c < kCategoryCount; ++c) {
        const CategoryRow& cat = kCategories[c];
        const WornRow& row = kWorn[c];
        eng::Sprite* sprite = eng::Sprite::create(numbered(cat.wornPicture, 1));
        const eng::Vec2 at = row.ownKitty == kitty ? row.ownAt : row.at;
        switch (row.scale) {
            case WornScale::Fixed: sprite->setScale(row.fixedScale.x, row.fixedScale.y); break;
            case WornScale::Mean: applyScale(sprite, ScaleKind::Mean); break;
            case WornScale::Stretched: applyScale(sprite, ScaleKind::Stretched); break;
        }
        if (row.on == WornOn::Body) {
            sprite->setPosition(at);
            kitty_->body()->addChild(sprite, row.z);
        } else {
            sprite->setPosition(designPoint(at));
            addChild(sprite, row.z);
        }
        worn_[c] = sprite;

        const int n = *cat.chosen;
        preValue[cat.preValueEntry] = n;
        if (n == 0) {
            sprite->setVisible(false);
            continue;
        }
        sprite->setVisible(true);
        sprite->setTexture(numbered(cat.wornPicture, n));
        if (c == Decoration) placeDecoration(n);
    }
}

void DressUp::addButtons() {
    for (int c = 0; c < kCategoryCount; ++c) {
        const CategoryRow& cat = kCategories[c];
        eng::MenuItemImage* item =
            eng::MenuItemImage::create(cat.button, cat.buttonGlow, this, &DressUp::Thumb_Panel_Touch);
        applyScale(item, ScaleKind::Mean);
        item->setTag(cat.buttonTag);
        CCBeganMenu* menu = CCBeganMenu::create(item, nullptr);
        menu->setPosition(designPoint(cat.buttonAt));
        addChild(menu, cat.buttonZ);
        buttons_[c] = {item, menu};
    }
}

void DressUp::Create_All_Scrollview() {
    for (int c = 0; c < kCategoryCount; ++c) buildShelf(Category(c), c == Cloth);
}

// Eight thumbnails, each alone in a drag-tolerant menu, start off to the left
// and slide into their places.
void DressUp::buildShelf(Category c, bool visible) {
    const CategoryRow& cat = kCategories[c];
    const ShelfRow& row = kShelves[c];
    Shelf& shelf = shelves_[c];

    shelf.view = eng::ScrollView::create({kShelfViewWidth * POSX() + 2 * float(I5_Height), kShelfHeight * POSY()});
    shelf.view->setPosition(designPoint(kShelfAt));
    shelf.view->setContentSize({row.contentWidth * POSX(), kShelfHeight * POSY()});
    shelf.view->setDirection(eng::ScrollDirection::Horizontal);
    addChild(shelf.view, kShelfZ);
    shelf.view->setVisible(visible);

    for (int i = 1; i <= kItemsPerShelf; ++i) {
        eng::MenuItemImage* item = eng::MenuItemImage::create(numbered(cat.thumbnail, i), "", this, cat.onThumbnail);
        applyScale(item, ScaleKind::Mean);
        item->setTag(cat.itemBase + i);
        CCBeganMenu* menu = CCBeganMenu::create(item, nullptr);
        menu->setPosition(designPoint(row.startX + row.startStep * float(i - 1), kThumbnailY));
        shelf.view->addChild(menu);
        shelf.items[i] = item;
        shelf.menus[i] = menu;
    }
    for (int i = 1; i <= kItemsPerShelf; ++i)
        shelf.menus[i]->runAction(
            eng::MoveTo::create(row.slideSeconds, designPoint(row.endX + row.endStep * float(i - 1), kThumbnailY)));
}

eng::MenuItemImage* DressUp::thumbnail(Category c, int n) const {
    return n >= 1 && n <= kItemsPerShelf ? shelves_[c].items[n] : nullptr;
}

CCBeganMenu* DressUp::thumbnailMenu(Category c, int n) const {
    return n >= 1 && n <= kItemsPerShelf ? shelves_[c].menus[n] : nullptr;
}

eng::Node* DressUp::wishItem(int item) {
    for (int c = 0; c < kCategoryCount; ++c)
        if (dressCodeOf(Category(c)) == Think_Dress) return thumbnail(Category(c), item);
    return nullptr;
}

// ---- the category buttons ---------------------------------------------------

void DressUp::Thumb_Panel_Touch(eng::Ref* button) {
    int found = -1;
    for (int c = 0; c < kCategoryCount && found < 0; ++c)
        if (buttons_[c].item == button) found = c;
    if (found < 0) return;
    const Category c = Category(found);

    auto& audio = eng::AudioEngine::instance();
    audio.stopAllEffects();
    audio.playEffect(kTapSound);
    if (firstVisit_[c] == 0) {
        playEffect(kDressing[c].hint);
        firstVisit_[c] = 1;
    }
    for (int other = 0; other < kCategoryCount; ++other)
        if (other != c && shelves_[other].view) shelves_[other].view->setVisible(false);

    // A wish on this shelf that pulsed before pulses again on the new thumbnail.
    rearmWish(Think_Item, dressCodeOf(c));

    // Built again from its start, also when it is the shelf already shown.
    if (shelves_[c].view) shelves_[c].view->removeFromParent();
    shelves_[c] = Shelf{};
    buildShelf(c, true);
}

// ---- putting on and taking off ------------------------------------------------

void DressUp::Cloth_Thumb_Panel_Touch(eng::Ref* item) { dress(Cloth, item); }
void DressUp::Glass_Thumb_Panel_Touch(eng::Ref* item) { dress(Glasses, item); }
void DressUp::Shoes_Thumb_Panel_Touch(eng::Ref* item) { dress(Shoes, item); }
void DressUp::Decoration_Thumb_Panel_Touch(eng::Ref* item) { dress(Decoration, item); }
void DressUp::Cap_Thumb_Panel_Touch(eng::Ref* item) { dress(Cap, item); }

void DressUp::dress(Category c, eng::Ref* sender) {
    const CategoryRow& cat = kCategories[c];
    auto* tapped = dynamic_cast<eng::Node*>(sender);
    if (!tapped) return;
    const int n = tapped->getTag() - cat.itemBase;
    eng::MenuItemImage* thumb = thumbnail(c, n);
    if (!thumb) return;

    // The thumbnail bobs (which also ends a wish pulse on it) and keeps POSX.
    thumb->stopAllActions();
    thumb->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 0.6f * POSX()),
                                           eng::ScaleTo::create(0.2f, POSX()), nullptr));

    const bool puttingOn = preValue[cat.preValueEntry] != n;
    if (puttingOn) {
        eng::AudioEngine::instance().stopAllEffects();
        const int r = std::rand() % kComplimentDraw;
        if (r < int(std::size(kCompliments))) playEffect(kCompliments[r]);
    }
    playEffect(kDressing[c].sparkleSound);
    *cat.chosen = n;
    if (c == Decoration) placeDecoration(n);

    if (puttingOn) putOn(c, n);
    else takeOff(c);
}

// The kitty's wish if this is the pulsing, wished thumbnail, else 3 points; a
// sparkle at the item, and the item on the kitty.
void DressUp::putOn(Category c, int n) {
    const CategoryRow& cat = kCategories[c];
    wishUsed(n, dressCodeOf(c));

    if (eng::ParticleSystem* sparkle = eng::ParticleSystem::create(kSparkleParticles)) {
        applyScale(sparkle, ScaleKind::Mean);
        sparkle->setPosition(designPoint(kDressing[c].sparkleAt));
        addChild(sparkle, kSparkleZ);
        sparkles_[c] = sparkle;
    }
    worn_[c]->setVisible(true);
    worn_[c]->setTexture(numbered(cat.wornPicture, n));
    preValue[cat.preValueEntry] = n;
}

// No points, no sparkle, and a pending wish stays pending.
void DressUp::takeOff(Category c) {
    const CategoryRow& cat = kCategories[c];
    worn_[c]->setVisible(true);
    worn_[c]->setTexture(numbered(cat.wornPicture, kTakenOffPicture));
    *cat.chosen = 0;
    preValue[cat.preValueEntry] = 0;
}

// Another kitty number keeps the scarf where it is.
void DressUp::placeDecoration(int n) {
    const int kitty = kitty_ ? kitty_->kittyNumber() : Level_Choose_Character;
    for (const DecorationPlace& place : kDecorationPlaces)
        if (place.kitty == kitty) worn_[Decoration]->setPosition(n == 3 || n == 6 ? place.highAt : place.otherAt);
}

// ---- the room's own touches ---------------------------------------------------

void DressUp::rememberTouch(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    touchPoint_ = convertToNodeSpace(eng::Director::getInstance()->convertToGL(touches[0]->getLocationInView()));
}

void DressUp::ccTouchesBegan(const eng::TouchSet& touches, eng::Event*) { rememberTouch(touches); }
void DressUp::ccTouchesMoved(const eng::TouchSet& touches, eng::Event*) { rememberTouch(touches); }
void DressUp::ccTouchesEnded(const eng::TouchSet& touches, eng::Event*) { rememberTouch(touches); }
