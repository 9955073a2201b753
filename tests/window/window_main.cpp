// The window tests need a virtual X display. Without xvfb-run every test
// exits with 77, which CTest reports as skipped, never as passed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!testing::GTEST_FLAG(list_tests) && std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        std::printf("SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth)\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}
