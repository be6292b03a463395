// The player's controls: keys of the play actions, buffered taps, the game
// controller, the settings they are kept in, and the options screen that
// changes them and saves them when it closes.
#include <filesystem>
#include <fstream>

#include "Menu.h"
#include "PWControls.h"
#include "PWOptions.h"
#include "PWPlay1Map.h"
#include "PWSettings.h"
#include "ScreensFixture.h"

namespace {
namespace fs = std::filesystem;

class ControlsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        fs::remove(SettingsFileName);
        SettingsUnitStart();
        Controls = DefaultControls();
        ResetHeldKeys();
    }
    void TearDown() override {
        delete Settings;  // without the save of SettingsUnitEnd
        Settings = nullptr;
        Controls = DefaultControls();
        ScreensTest::TearDown();
    }
    static void Tap(int key) {
        KeyTaps[key] |= TAP_KEYBOARD;  // went down and up again since the last tick
    }
};

bool Same(const TPlayerKeys& a, const TPlayerKeys& b) {
    return a.Up == b.Up && a.Down == b.Down && a.Left == b.Left && a.Right == b.Right;
}

TEST_F(ControlsTest, TickKeysTakeHeldKeysAndBufferedTapsOnce) {
    struct Case {
        const char* Name;
        bool Buffered;
        std::function<void()> Input;
        TPlayerKeys Expected;
    };
    const Case cases[] = {
        {"held arrow", true, [] { KeyStates[SDLK_RIGHT] = 1; }, {false, false, false, true}},
        {"held arrow, classic", false, [] { KeyStates[SDLK_RIGHT] = 1; }, {false, false, false, true}},
        {"held WASD", true, [] { KeyStates[SDLK_w] = KeyStates[SDLK_a] = 1; }, {true, false, true, false}},
        {"tap", true, [] { Tap(SDLK_DOWN); }, {false, true, false, false}},
        {"tap, classic", false, [] { Tap(SDLK_DOWN); }, {}},
        {"tap of a key of no action", true, [] { Tap(SDLK_q); }, {}},
        {"controller stick", false, [] { PadHeld[SDLK_LEFT] = KeyStates[SDLK_LEFT] = 1; }, {false, false, true, false}},
        {"controller tap", true, [] { KeyTaps[SDLK_UP] = TAP_PAD; }, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearKeyStates();
        Controls.BufferedTaps = c.Buffered;
        c.Input();
        EXPECT_TRUE(Same(TickKeys(), c.Expected));
        // The taps are used up by the tick; held keys stay.
        PadHeld[SDLK_LEFT] = 0;
        std::fill(std::begin(KeyStates), std::end(KeyStates), 0);
        EXPECT_TRUE(Same(TickKeys(), TPlayerKeys{}));
    }
}

TEST_F(ControlsTest, RemappedKeysPlayAndTheControllerStillMovesTheHero) {
    AssignKey(Controls, TAction::Right, SDLK_l);  // the new key first, the old first key second
    EXPECT_EQ(Controls.Keys[3], (std::vector<int>{SDLK_l, SDLK_RIGHT}));
    AssignKey(Controls, TAction::Left, SDLK_RIGHT);  // the arrow leaves Right
    EXPECT_EQ(Controls.Keys[3], (std::vector<int>{SDLK_l}));
    EXPECT_EQ(Controls.Keys[2], (std::vector<int>{SDLK_RIGHT, SDLK_LEFT}));
    ClearKeyStates();
    KeyStates[SDLK_RIGHT] = 1;
    EXPECT_TRUE(Same(TickKeys(), TPlayerKeys{false, false, true, false}));
    // The controller's right is right, whatever the keyboard's arrow does.
    ClearKeyStates();
    KeyStates[SDLK_RIGHT] = PadHeld[SDLK_RIGHT] = 1;
    EXPECT_TRUE(Same(TickKeys(), TPlayerKeys{false, false, false, true}));
    AssignKey(Controls, TAction::Restart, SDLK_r);
    ClearKeyStates();
    KeyStates[SDLK_ESCAPE] = 1;
    EXPECT_TRUE(ActionHeld(TAction::Restart));  // Escape is still its second key
    ClearKeyStates();
    KeyStates[SDLK_r] = 1;
    EXPECT_TRUE(ActionHeld(TAction::Restart));
    EXPECT_FALSE(ActionHeld(TAction::Leave));
}

TEST_F(ControlsTest, SettingsAreReadTolerantlyAndWrittenBack) {
    TLogCapture log;
    Settings->Parse("Key.Up=i UP nosuchkey\nKey.Down=i\nKey.Left=\nKeyTaps=Classic\nWindowScale=3\nRewind=On\n");
    LoadControls();
    EXPECT_EQ(Controls.Keys[0], (std::vector<int>{SDLK_i, SDLK_UP}));
    EXPECT_EQ(Controls.Keys[1], DefaultControls().Keys[1]);  // i plays Up already
    EXPECT_EQ(Controls.Keys[2], DefaultControls().Keys[2]);  // no key at all
    EXPECT_FALSE(Controls.BufferedTaps);
    EXPECT_EQ(Controls.WindowScale, 3);
    EXPECT_TRUE(log.ContainsPart("Key.Up: no key is called 'nosuchkey'"));
    EXPECT_TRUE(log.ContainsPart("Key.Down: I already plays Up"));
    EXPECT_TRUE(log.ContainsPart("Key.Left: no usable key"));
    StoreControls();
    EXPECT_EQ(Settings->Get("Key.Up"), "I UP");
    EXPECT_EQ(Settings->Get("Key.Left"), "LEFT A");
    EXPECT_EQ(Settings->Get("KeyTaps"), "Classic");
    EXPECT_EQ(Settings->Get("WindowScale"), "3");
    EXPECT_EQ(Settings->Get("Rewind"), "On");
}

// Rewind and Movement: On and Smooth unless the settings say otherwise; a
// value the game does not know gives the default.
TEST_F(ControlsTest, RewindAndMovementSettings) {
    struct Case {
        std::string Text;
        bool Rewind, Smooth;
    };
    for (const Case& c : {Case{"", true, true}, Case{"Rewind=Off\nMovement=Classic\n", false, false},
                          Case{"Rewind=On\nMovement=Smooth\n", true, true}, Case{"Rewind=maybe\nMovement=\n", true, true}}) {
        SCOPED_TRACE(c.Text);
        TLogCapture quiet;
        Settings->Parse(c.Text);
        LoadControls();
        EXPECT_EQ(Controls.Rewind, c.Rewind);
        EXPECT_EQ(Controls.SmoothMovement, c.Smooth);
        StoreControls();
        EXPECT_EQ(Settings->Get("Rewind"), c.Rewind ? "On" : "Off");
        EXPECT_EQ(Settings->Get("Movement"), c.Smooth ? "Smooth" : "Classic");
    }
}

// The key repeat delay: 150 ms unless the settings say otherwise; a value
// outside 0..300 or no number gives the default; one between the menu's
// steps is kept as it is.
TEST_F(ControlsTest, KeyRepeatDelaySetting) {
    struct Case {
        std::string Text;
        int Delay;
    };
    for (const Case& c : {Case{"", 150}, Case{"KeyRepeatDelay=0\n", 0}, Case{"KeyRepeatDelay=300\n", 300},
                          Case{"KeyRepeatDelay=75\n", 75}, Case{"KeyRepeatDelay=301\n", 150},
                          Case{"KeyRepeatDelay=-1\n", 150}, Case{"KeyRepeatDelay=soon\n", 150}}) {
        SCOPED_TRACE(c.Text);
        TLogCapture quiet;
        Settings->Parse(c.Text);
        LoadControls();
        EXPECT_EQ(Controls.KeyRepeatDelay, c.Delay);
        StoreControls();
        EXPECT_EQ(Settings->Get("KeyRepeatDelay"), std::to_string(c.Delay));
    }
    // The options menu shows a delay between its steps as the step below and
    // leaves it alone until another step is chosen.
    TOptions options;
    Controls.KeyRepeatDelay = 75;
    ShowControls(*options.Menu);
    EXPECT_EQ(options.Menu->GetOptionValue("KR"), "50");
    ApplyControlOptions(*options.Menu);
    EXPECT_EQ(Controls.KeyRepeatDelay, 75);
}

// The options screen: Window size, Key taps, Key repeat delay and a new key
// for Up, chosen with the menu's keys; the settings file is written when the
// screen closes.
TEST_F(ControlsTest, OptionsChangeTheControlsAndSaveThemWhenTheyClose) {
    TOptions options;
    uint32_t keysBoxTop = 0, topBoxTop = 0;
    // Rows: Back, Music, Effects, Window size, Key taps, Key repeat delay, Keys.
    const std::vector<std::pair<int, int>> steps = {
        {2, SDLK_DOWN},    {4, SDLK_DOWN},    {6, SDLK_DOWN}, {8, SDLK_DOWN},    {10, SDLK_RIGHT},  // Key taps: Classic
        {12, SDLK_DOWN},   {14, SDLK_LEFT},                                                           // 100 ms
        {16, SDLK_DOWN},   {18, SDLK_RETURN},                                                         // into Keys
        {20, SDLK_RETURN}, {24, SDLK_k},                                                              // Up: K
        {28, SDLK_ESCAPE}, {30, SDLK_DOWN},   {32, SDLK_RETURN},                                      // into Play
        {36, SDLK_ESCAPE}, {38, SDLK_ESCAPE}};
    OnFrame = [&](int frame) {
        for (const auto& [at, key] : steps)
            if (frame == at) {
                SDL_Event e{};
                e.type = SDL_KEYDOWN;
                e.key.keysym.sym = static_cast<SDLKey>(key);
                SDL_PushEvent(&e);
                e.type = SDL_KEYUP;  // up in the same frame: a quick tap
                SDL_PushEvent(&e);
            }
        if (frame == 26) keysBoxTop = BackImage->GetPixel(60, 240 - 9 * 36 / 2) & 0xFFFFFF;
        if (frame == 35) topBoxTop = BackImage->GetPixel(60, 240 - 9 * 36 / 2) & 0xFFFFFF;
        if (frame > 100) KeyStates[SDLK_ESCAPE] = 1;  // never hang
    };
    options.Show();
    EXPECT_LT(Frame, 100);
    // The nine rows of the keys (and of the top level) had a taller box; in
    // the four rows of "Play" its frame is gone again.
    EXPECT_EQ(keysBoxTop, 0x707070u);
    EXPECT_NE(topBoxTop, 0x707070u);
    EXPECT_FALSE(Controls.BufferedTaps);
    EXPECT_EQ(Controls.KeyRepeatDelay, 100);
    EXPECT_EQ(Controls.Keys[0], (std::vector<int>{SDLK_k, SDLK_UP}));
    std::ifstream in(SettingsFileName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("KeyTaps=Classic\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("KeyRepeatDelay=100\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Key.Up=K UP\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WindowScale=Auto\r\n"), std::string::npos) << text;
}
}  // namespace
