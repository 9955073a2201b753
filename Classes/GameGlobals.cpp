// The game's shared state, defined once with its launch values.
#include "GameGlobals.h"

#include <cstring>

// --- screen profile ------------------------------------------------------------
eng::Size My_ScreenSize{0, 0};
uint8_t isIphone = 0;
uint8_t isIphone5 = 0;
uint8_t isIphone6 = 0;
int I5_Height = 0;

// --- play-through ----------------------------------------------------------------
int Level_Choose_Character = 2;
int Running_View = 1;
float progress_bar = 0;
int sound_flag = 1;
int If_from_LevelScreen = 0;

// --- the current wish: a cap-1 dress wish is pending when the game starts ---------
int check_which_item = 1;
int Think_Item = 1;
int Think_Dress = 11;

int food[20] = {};
int toy[20] = {};
int bath[10] = {};
int camera[10] = {};
int dressup[100] = {};

// --- chosen clothes ----------------------------------------------------------------
int Cloth_Var = 0, Glass_Var = 0, Shoes_Var = 0, Decoration_Var = 0, Cap_Var = 0;
int preValue[20] = {};

// --- modal flags ---------------------------------------------------------------------
uint8_t isPlayerPopupShow = 0;
uint8_t isVexoPromotionExist = 0;

// --- scene references ------------------------------------------------------------------
SettingPanel* camerasetting_obj = nullptr;
SettingPanel* toysetting_obj = nullptr;
SettingPanel* SettingPanelobj = nullptr;

void resetGameGlobals() {
    My_ScreenSize = eng::Size{0, 0};
    isIphone = isIphone5 = isIphone6 = 0;
    I5_Height = 0;

    Level_Choose_Character = 2;
    Running_View = 1;
    progress_bar = 0;
    sound_flag = 1;
    If_from_LevelScreen = 0;

    check_which_item = 1;
    Think_Item = 1;
    Think_Dress = 11;
    std::memset(food, 0, sizeof food);
    std::memset(toy, 0, sizeof toy);
    std::memset(bath, 0, sizeof bath);
    std::memset(camera, 0, sizeof camera);
    std::memset(dressup, 0, sizeof dressup);

    Cloth_Var = Glass_Var = Shoes_Var = Decoration_Var = Cap_Var = 0;
    std::memset(preValue, 0, sizeof preValue);

    isPlayerPopupShow = 0;
    isVexoPromotionExist = 0;

    camerasetting_obj = toysetting_obj = SettingPanelobj = nullptr;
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
        {"Level_Choose_Character", K::Int, &Level_Choose_Character, 1},
        {"Running_View", K::Int, &Running_View, 1},
        {"progress_bar", K::Float, &progress_bar, 1},
        {"sound_flag", K::Int, &sound_flag, 1},
        {"If_from_LevelScreen", K::Int, &If_from_LevelScreen, 1},
        {"check_which_item", K::Int, &check_which_item, 1},
        {"Think_Item", K::Int, &Think_Item, 1},
        {"Think_Dress", K::Int, &Think_Dress, 1},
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
