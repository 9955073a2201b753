// rand() and srand() of the browser build: glibc's generator (GlibcRandom.h),
// so that std::rand() draws in the page what it draws on the desktop. These
// take the place of the C library's own (musl's) at link time.
#include "GlibcRandom.h"

namespace {
web::GlibcRandom& generator() {
    static web::GlibcRandom g;
    return g;
}
}  // namespace

extern "C" {
int rand() { return generator().next(); }
void srand(unsigned seed) { generator().reseed(seed); }
}
