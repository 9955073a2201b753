// The browser build's rand() (platform/web/GlibcRandom.h) draws what the
// desktop's C library draws for the same seed, so that a seed plays the same
// game on both (which compliment the kitty gets is std::rand()'s choice).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/web/GlibcRandom.h"

TEST(GlibcRandom, DrawsWhatTheDesktopsCLibraryDraws) {
    // 0 stands for 1 in glibc; the largest seeds wrap into its 32-bit state.
    for (unsigned seed : {0u, 1u, 2u, 42u, 20261225u, 2147483647u, 2147483648u, 4294967295u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        web::GlibcRandom ours(seed);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.next(), std::rand()) << "draw " << i;
    }
    // Seeding again starts the sequence again.
    web::GlibcRandom again(7);
    const int first = again.next();
    again.next();
    again.reseed(7);
    EXPECT_EQ(again.next(), first);
}
