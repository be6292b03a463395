// The main() of every test program: tests run headless (SDL's dummy drivers, Qt's
// offscreen platform) and find the built programs and the source tree through
// PW_BIN_DIR and PW_SOURCE_DIR, whoever starts them.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("PW_BIN_DIR", PW_BIN_DIR, 0);
    setenv("PW_SOURCE_DIR", PW_SOURCE_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
