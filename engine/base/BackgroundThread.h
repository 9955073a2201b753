// A thread that works for the game without holding up its frames.
#pragma once

namespace eng {

// The calling thread gives way to the game's: on Linux and Android it takes
// the nice value of Android's background threads (10), for itself alone;
// elsewhere nothing changes. A worker that nothing waits on but a call that
// sleeps meanwhile (render/PictureWriter.h) then runs in the time the frames
// leave, even on one core.
void becomeBackgroundThread();

}  // namespace eng
