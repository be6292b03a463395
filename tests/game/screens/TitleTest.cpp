// The title's "Press Space!" wait, the "How to play" page and the options
// screen keeping the volumes.
#include <cstring>
#include <fstream>
#include <iterator>

#include "PWConfig.h"
#include "PWHelp.h"
#include "PWMain.h"
#include "PWOptions.h"
#include "ScreensFixture.h"
#include "SetupCommand.h"

namespace {

// A clock that runs with SDL's but sleeps without taking time: every sleep
// of the video layer moves it on at once, and any other wait on the real
// clock shows in it too.
uint32_t SleptMs = 0;
uint32_t ClockTicks() { return SDL_GetTicks() + SleptMs; }
void ClockSleep(uint32_t ms) { SleptMs += ms; }

class TitleTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        SavedTicks = VideoGetTicks;
        SavedDelay = VideoDelay;
    }
    void TearDown() override {
        VideoGetTicks = SavedTicks;
        VideoDelay = SavedDelay;
        FramePacing = false;
        ScreensTest::TearDown();
    }
    uint32_t (*SavedTicks)() = nullptr;
    void (*SavedDelay)(uint32_t) = nullptr;
};

// Flip paces the title's frames; the prompt does not wait a second period.
TEST_F(TitleTest, ThePromptRunsAtSixtyFramesASecond) {
    SetFrameRate(60);
    FramePacing = true;
    SleptMs = 0;
    VideoGetTicks = ClockTicks;
    VideoDelay = ClockSleep;
    Flip();  // starts a frame period
    const uint32_t start = ClockTicks();
    OnFrame = [](int frame) {
        if (frame == 60) Press(SDLK_SPACE);
    };
    PressSpaceWait(nullptr);
    ASSERT_EQ(Frame, 60);
    // 16 ms a frame (a frame waiting twice would take 32).
    EXPECT_LT(ClockTicks() - start, 60u * 24) << "frames take " << (ClockTicks() - start) / 60 << " ms";
    EXPECT_GE(ClockTicks() - start, 59u * 16);
}

// H on the title shows the page; leaving it brings the prompt back, and
// only Space ends the wait.
TEST_F(TitleTest, HOnTheTitleShowsHowToPlay) {
    auto title = [](TImage* image) { FontCollection->OutTextOn(image, "\x01How to play", 320, 6, ALIGN_CENTER); };
    auto hint = [](TImage* image) { FontCollection->FontByName("Anti")->OutTextOn(image, HelpHintText, 320, 464, ALIGN_CENTER); };
    bool hintShown = false, pageShown = false, hintBack = false;
    OnFrame = [&](int frame) {
        if (frame == 1) {
            hintShown = ShowsText(0, 464, 639, 479, hint);
            Press(SDLK_h);
        }
        if (frame == 3) {
            pageShown = ShowsText(0, 0, 639, 40, title);
            Press(SDLK_RETURN);  // leaves the page, not the title
        }
        if (frame == 5) {
            hintBack = ShowsText(0, 464, 639, 479, hint);
            Press(SDLK_SPACE);
        }
    };
    PressSpaceWait(nullptr);
    EXPECT_EQ(Frame, 5);
    EXPECT_TRUE(hintShown);
    EXPECT_TRUE(pageShown);
    EXPECT_TRUE(hintBack);
}

// The page lists the keys as they are bound now, by readable names.
TEST_F(TitleTest, KeyNamesFollowTheControlsInUse) {
    const TControls saved = Controls;
    Controls = DefaultControls();
    const struct {
        TAction Action;
        const char* Name;
    } cases[] = {{TAction::Up, "Up or W"},         {TAction::Left, "Left or A"},
                 {TAction::Restart, "Escape"},     {TAction::Leave, "F10"}};
    for (const auto& c : cases) EXPECT_EQ(KeyName(c.Action), c.Name);
    AssignKey(Controls, TAction::Leave, SDLK_q);
    EXPECT_EQ(KeyName(TAction::Leave), "Q or F10");
    Controls.Keys[static_cast<size_t>(TAction::Restart)].clear();
    EXPECT_EQ(KeyName(TAction::Restart), "(no key)");
    EXPECT_EQ(KeyCapName(SDLK_RETURN), "Return");
    EXPECT_EQ(KeyCapName(300), "Numlock");
    EXPECT_EQ(KeyCapName(511), "Key 511");
    Controls = saved;
}

// The volumes are written when the options screen closes, not only at the
// end of the program.
TEST_F(TitleTest, TheOptionsScreenKeepsTheVolumesWhenItCloses) {
    std::remove("volumes.cfg");
    TConfig config("volumes.cfg");
    TConfig* saved = Config;
    Config = &config;
    {
        TOptions options;
        // Down to the music volume, Left once (100% to 90%), Escape.
        OnFrame = [](int frame) {
            if (frame == 2) Press(SDLK_DOWN);
            if (frame == 3) Release(SDLK_DOWN);
            if (frame == 5) Press(SDLK_LEFT);
            if (frame == 6) Release(SDLK_LEFT);
            if (frame == 8) Press(SDLK_ESCAPE);
        };
        options.Show();
        Release(SDLK_ESCAPE);
    }
    std::ifstream in("volumes.cfg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Config = saved;
    ASSERT_EQ(bytes.size(), 8u) << "not written when the screen closed";
    float music = 0, sound = 0;
    std::memcpy(&music, bytes.data(), 4);
    std::memcpy(&sound, bytes.data() + 4, 4);
    EXPECT_EQ(music, 0.9f);
    EXPECT_EQ(sound, 1.0f);
    config.FileName = "volumes-end.cfg";  // the destructor's write goes elsewhere
}

}  // namespace

// The page names every key of play and of the map selection, and each line
// fits its column (8-pixel characters; the arrows line spans both columns).
TEST_F(TitleTest, TheHelpPageListsEveryKeyWithinItsColumn) {
    const TControls saved = Controls;
    Controls = DefaultControls();
    std::string play, selection;
    const std::vector<THelpKey> keys = HelpKeys();
    for (const THelpKey& k : keys) {
        const size_t length = (k.Key + ": " + k.Action).size();
        if (&k == &keys.front()) EXPECT_LE(length * 8, 608u) << k.Key;
        else EXPECT_LE(length * 8, 312u) << k.Key;
        (k.InPlay ? play : selection) += k.Key + "|";
    }
    for (const char* key : {"Z|", "Backspace", "P|", "H|", "Escape|", "F10|", "F12|", "Space|"})
        EXPECT_NE(play.find(key), std::string::npos) << key;
    for (const char* key : {"Return|", "W|", "S|", "Space|", "Home", "F1, F2|"})
        EXPECT_NE(selection.find(key), std::string::npos) << key;
    Controls = saved;
}
