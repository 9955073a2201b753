// The game's shared state and its name table, which holds each launch value.
#include "GameGlobals.h"


// Defined without a value: each global's launch value is in its row of
// gameGlobals() below, and resetGameGlobals() writes it, once when the program
// starts (the last definition of this file) and again at every boot.

// --- screen profile ------------------------------------------------------------
eng::Size My_ScreenSize;
uint8_t isIphone;
uint8_t isIphone5;
uint8_t isIphone6;
int I5_Height;

// --- play-through ----------------------------------------------------------------
int Level_Choose_Character;
int Running_View;
float progress_bar;
int sound_flag;
int If_from_LevelScreen;

// --- the current wish ---------------------------------------------------------------
int check_which_item;
int Think_Item;
int Think_Dress;

int food[20];
int toy[20];
int bath[10];
int camera[10];
int dressup[100];

// --- chosen clothes ----------------------------------------------------------------
int Cloth_Var, Glass_Var, Shoes_Var, Decoration_Var, Cap_Var;
int preValue[20];

// --- modal flags ---------------------------------------------------------------------
uint8_t isPlayerPopupShow;
uint8_t isVexoPromotionExist;

// --- scene references ------------------------------------------------------------------
SettingPanel* camerasetting_obj;
SettingPanel* toysetting_obj;
SettingPanel* SettingPanelobj;

namespace {

// Writes a global's launch value: every entry of an array, both sides of a
// size; a scene reference always starts null.
void writeLaunchValue(const GlobalVar& g) {
    using K = GlobalVar::Kind;
    switch (g.kind) {
        case K::Int: *static_cast<int*>(g.address) = int(g.launch); break;
        case K::Float: *static_cast<float*>(g.address) = float(g.launch); break;
        case K::Flag: *static_cast<uint8_t*>(g.address) = uint8_t(g.launch); break;
        case K::Size: *static_cast<eng::Size*>(g.address) = {float(g.launch), float(g.launch)}; break;
        case K::IntArray:
            for (int i = 0; i < g.length; ++i) static_cast<int*>(g.address)[i] = int(g.launch);
            break;
        case K::Pointer: *static_cast<void**>(g.address) = nullptr; break;
    }
}

}  // namespace

void recordWidePhoneShift() {
    if (isIphone5) I5_Height = kWidePhoneShift;
}

void resetGameGlobals() {
    for (const GlobalVar& g : gameGlobals()) writeLaunchValue(g);
}

int wishEntry(const int* array, int length, int index) {
    if (!array || index < 0 || index >= length) return 0;
    return array[index];
}

void setWishEntry(int* array, int length, int index, int value) {
    if (!array || index < 0 || index >= length) return;
    array[index] = value;
}

const std::vector<GlobalVar>& gameGlobals() {
    using K = GlobalVar::Kind;
    static const std::vector<GlobalVar> table = {
        {"My_ScreenSize", K::Size, &My_ScreenSize, 1},
        {"isIphone", K::Flag, &isIphone, 1},
        {"isIphone5", K::Flag, &isIphone5, 1},
        {"isIphone6", K::Flag, &isIphone6, 1},
        {"I5_Height", K::Int, &I5_Height, 1},
        {"Level_Choose_Character", K::Int, &Level_Choose_Character, 1, 2},
        {"Running_View", K::Int, &Running_View, 1, 1},
        {"progress_bar", K::Float, &progress_bar, 1},
        {"sound_flag", K::Int, &sound_flag, 1, 1},
        {"If_from_LevelScreen", K::Int, &If_from_LevelScreen, 1},
        // A cap-1 dress wish is pending when the game starts.
        {"check_which_item", K::Int, &check_which_item, 1, 1},
        {"Think_Item", K::Int, &Think_Item, 1, 1},
        {"Think_Dress", K::Int, &Think_Dress, 1, 11},
        {"food", K::IntArray, food, 20},
        {"toy", K::IntArray, toy, 20},
        {"bath", K::IntArray, bath, 10},
        {"camera", K::IntArray, camera, 10},
        {"dressup", K::IntArray, dressup, 100},
        {"Cloth_Var", K::Int, &Cloth_Var, 1},
        {"Glass_Var", K::Int, &Glass_Var, 1},
        {"Shoes_Var", K::Int, &Shoes_Var, 1},
        {"Decoration_Var", K::Int, &Decoration_Var, 1},
        {"Cap_Var", K::Int, &Cap_Var, 1},
        {"preValue", K::IntArray, preValue, 20},
        {"isPlayerPopupShow", K::Flag, &isPlayerPopupShow, 1},
        {"isVexoPromotionExist", K::Flag, &isVexoPromotionExist, 1},
        {"camerasetting_obj", K::Pointer, &camerasetting_obj, 1},
        {"toysetting_obj", K::Pointer, &toysetting_obj, 1},
        {"SettingPanelobj", K::Pointer, &SettingPanelobj, 1},
    };
    return table;
}

// The launch values are in place before main() runs.
[[maybe_unused]] static const bool gLaunchValuesWritten = (resetGameGlobals(), true);
