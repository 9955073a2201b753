// The GL tests need an OpenGL ES 2.0 context. Where EGL cannot make one every
// test exits with 77, which CTest reports as skipped (SKIP_RETURN_CODE), never
// as passed; listing the tests needs no context.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/render/gles2/egl/EglOffscreen.h"
#include "gl_fixture.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!testing::GTEST_FLAG(list_tests)) {
        std::string why;
        if (!eng::EglOffscreen::create(4, 4, why)) {
            std::printf("SKIPPED: no OpenGL ES 2.0 context here: %s\n", why.c_str());
            return gltest::kSkipped;
        }
    }
    return RUN_ALL_TESTS();
}
