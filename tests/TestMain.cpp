// The main() of every test program: tests run headless (SDL's dummy drivers, Qt's
// offscreen platform) and find the built programs and the source tree through
// PW_BIN_DIR and PW_SOURCE_DIR, whoever starts them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("PW_BIN_DIR", PW_BIN_DIR, 0);
    setenv("PW_SOURCE_DIR", PW_SOURCE_DIR, 0);
    // A game started by a test in a folder without its files keeps them in the
    // player's data folder: here, never in the home of whoever runs the tests.
    setenv("XDG_DATA_HOME", PW_TEST_DATA_HOME, 1);
    // CTest runs each test on its own (--gtest_filter=Suite.Name), several at a
    // time: give each one a scratch folder of its own so fixture files never clash.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_filter=", 15) != 0) continue;
        std::string name = argv[i] + 15;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') c = '_';
        if (name.empty() || name.size() > 200) break;
        std::error_code ec;
        std::filesystem::create_directories(name, ec);
        if (!ec) std::filesystem::current_path(name, ec);
        break;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
