/*
 * Answers the picture rows' conditions from the globals at call time.
 */
#include "LayoutTable.h"

#include "GameGlobals.h"

bool onWidePhone() { return isIphone5 != 0; }
bool withSoundOff() { return sound_flag != 1; }
