// A thread that works for the game without holding up its frames.
#pragma once

namespace eng {

// The calling thread gives way to the game's: on Linux and Android it takes
// the nice value of Android's background threads (10), for itself alone;
// elsewhere nothing changes. On a device with cores to spare it works beside
// the frames; on one core it gets a small share of the frames' time and the
// time the game lends it (render/PictureWriter.h, lendTime) or waits for it.
void becomeBackgroundThread();

// How many cores this process may run on (its affinity), at least 1.
int usableCores();

}  // namespace eng
