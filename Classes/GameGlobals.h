// The game's shared state: everything that outlives a scene.
//
// Scenes are rebuilt from scratch at every switch, so the activity showing,
// the current wish and the per-item wish states, the heart percentage, the
// chosen kitty, the clothes worn and sound on/off live here, read and
// written directly by the scenes. Nothing is saved between launches.
// Each launch value is written once, in the global's row of gameGlobals();
// resetGameGlobals() walks that table (at start-up and at every boot).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine.h"

class SettingPanel;

// --- screen profile (written once at launch) ---------------------------------
extern eng::Size My_ScreenSize;   // layout size every position derives from
extern uint8_t isIphone;          // 480 x 320 class (recorded only)
extern uint8_t isIphone5;         // wide-phone class: layers shift kWidePhoneShift right
extern uint8_t isIphone6;         // 1334 x 750 / 2208 x 1242 class (recorded only)
extern int I5_Height;             // the wide-phone shift: kWidePhoneShift when isIphone5, else 0

// The wide-phone shift in points. A wide phone lays out 480 x 320 inside a
// 568 x 320 frame, which leaves (568 - 480) / 2 on each side: the scenes move
// their layer this far right, and I5_Height carries it to everything that
// adds the shift to its own x. The one place the number is written.
constexpr int kWidePhoneShift = (568 - 480) / 2;
// Sets I5_Height to the shift on a wide phone (leaves it alone elsewhere):
// the bath and the toy room do at set-up, after the screen profile wrote it
// at launch (recordScreenProfile).
void recordWidePhoneShift();

// --- play-through ----------------------------------------------------------------
extern int Level_Choose_Character;  // chosen kitty, 1 or 2 (starts at 2)
extern int Running_View;            // 1 bath, 2 dress-up, 3 food, 4 toy, 5 camera
extern float progress_bar;          // heart percentage carried between scenes (may exceed 100)
extern int sound_flag;              // 1 sound on, 0 off
extern int If_from_LevelScreen;     // 0 until the bath was set up after the last kitty selection

// --- the current wish ----------------------------------------------------------
extern int check_which_item;  // 1 dress, 2 bath, 3 camera, 4 toy, 5 food; 0 no wish
extern int Think_Item;        // item number inside its category
extern int Think_Dress;       // dress sub-category: 11 cap, 12 cloth, 13 decoration, 14 glass, 15 shoes

// Wish state per item: 0 not wished, 1 wished, 2 pulsing in the running scene.
extern int food[20];
extern int toy[20];
extern int bath[10];
extern int camera[10];
extern int dressup[100];  // 10 * (Think_Dress - 10) + item

// --- chosen clothes ------------------------------------------------------------------
extern int Cloth_Var, Glass_Var, Shoes_Var, Decoration_Var, Cap_Var;
extern int preValue[20];  // 1 cloth, 2 glass, 3 shoes, 4 decoration, 5 cap

// --- modal flags -----------------------------------------------------------------------
extern uint8_t isPlayerPopupShow;     // a modal popup of an activity is open
extern uint8_t isVexoPromotionExist;  // a host promotion overlay shows (never set here)

// --- scene references (valid only while their scene runs) --------------------------------
extern SettingPanel* camerasetting_obj;
extern SettingPanel* toysetting_obj;
extern SettingPanel* SettingPanelobj;

// Every global back to its launch value.
void resetGameGlobals();

// Reads an entry of a wish-state array; an index outside it reads as 0.
int wishEntry(const int* array, int length, int index);
template <int N>
int wishEntry(const int (&array)[N], int index) { return wishEntry(array, N, index); }
// Writes an entry; an index outside the array is ignored.
void setWishEntry(int* array, int length, int index, int value);
template <int N>
void setWishEntry(int (&array)[N], int index, int value) { setWishEntry(array, N, index, value); }

// The globals by name, with their launch values, for the reset, the headless
// driver's `set` command and the state dump.
struct GlobalVar {
    enum class Kind { Int, Float, Flag, Size, IntArray, Pointer };
    const char* name;
    Kind kind;
    void* address;
    int length;         // entries of an array, 1 otherwise
    double launch = 0;  // launch value (of every entry of an array, both sides of a size)
};
const std::vector<GlobalVar>& gameGlobals();
