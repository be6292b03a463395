// The video layer on SDL's dummy driver: modes, frame pacing on a test clock,
// keys and mouse through SDL's event queue, handlers, quitting, and the
// drawing shortcuts.
#include <cstdlib>
#include <cstring>

#include "GraphicsTestSupport.h"
#include "Logger.h"

namespace {

uint32_t FakeNow = 0;
std::vector<uint32_t> Sleeps;
std::vector<int> Halts;

uint32_t FakeTicks() { return FakeNow; }
void FakeDelay(uint32_t ms) {
    Sleeps.push_back(ms);
    FakeNow += ms;
}
void RecordHalt(int code) { Halts.push_back(code); }

class VideoTest : public GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        FakeNow = 1000;
        Sleeps.clear();
        Halts.clear();
        VideoGetTicks = FakeTicks;
        VideoDelay = FakeDelay;
        VideoHalt = RecordHalt;
        FramePacing = true;
    }
    void TearDown() override {
        if (ScreenImage) Finalize();
        GraphicsFixture::TearDown();
    }
    static void Open(uint32_t flags = VIDEO_BACKSURFACE, int w = 64, int h = 48) {
        InitVideo(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 32, flags);
        ASSERT_NE(ScreenImage, nullptr);
    }
    static void PushKey(int sym, bool down, int mod = 0) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = static_cast<SDLKey>(sym);
        e.key.keysym.mod = static_cast<SDLMod>(mod);
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
    static void PushMotion(int x, int y) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
    static void PushType(uint8_t type) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
    static uint32_t BackPixel(int x, int y) { return BackImage->GetPixel(x, y) & 0xFFFFFF; }
};

TEST_F(VideoTest, OpensWindowWithBackSurface) {
    Open();
    EXPECT_NE(BackImage, nullptr);
    EXPECT_EQ(DrawingTarget(), BackImage);
    EXPECT_EQ(BackImage->Width(), 64);
    EXPECT_EQ(ScreenWidth, 64u);
    EXPECT_EQ(ScreenHeight, 48u);
    EXPECT_EQ(ScreenBPP, 32u);
    EXPECT_EQ(ImageDepth, 32);
    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    EXPECT_STREQ(title, "QVANTOR SDL Application");
    SetCaption("Pebblewick");
    SDL_WM_GetCaption(&title, nullptr);
    EXPECT_STREQ(title, "Pebblewick");
    TLogCapture cap;
    Finalize();
    EXPECT_EQ(ScreenImage, nullptr);
    EXPECT_FALSE(cap.ContainsPart("Average ms remaining"));  // no frame flipped
}

TEST_F(VideoTest, WithoutBackSurfaceTheScreenIsTheTarget) {
    Open(0);
    EXPECT_EQ(BackImage, nullptr);
    EXPECT_EQ(DrawingTarget(), ScreenImage);
    FillBox(0, 0, 3, 3, 0, 255, 0);
    EXPECT_EQ(ScreenImage->GetPixel(3, 3) & 0xFFFFFF, 0x00FF00u);
    Flip();
}

TEST_F(VideoTest, FullScreenOpensAWindowFirst) {
    TLogCapture cap;
    Open(VIDEO_BACKSURFACE | SDL_FULLSCREEN);
    EXPECT_NE(BackImage, nullptr);
    EXPECT_FALSE(cap.ContainsPart("Average ms remaining"));
    EXPECT_TRUE(Halts.empty());
}

TEST_F(VideoTest, FailingStartEndsWithCodeOne) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    TLogCapture cap;
    InitVideo(64, 48, 32, VIDEO_BACKSURFACE);
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    EXPECT_EQ(Halts, std::vector<int>{1});
    EXPECT_TRUE(cap.ContainsPart("{QV_SDL, Initialize} Could not initialize SDL : ") ||
                cap.ContainsPart("{QV_SDL, Initialize} Couldn't set 64x48x32 video mode : "))
        << (cap.Lines().empty() ? "" : cap.Lines().back());
}

// Flip sleeps to the end of the frame period; a late frame waits a whole period.
TEST_F(VideoTest, FlipPacesFramesBySleeping) {
    Open();
    SetFrameRate(60);
    EXPECT_EQ(FrameTime, 16u);
    Flip();  // the first period is over before it started: late
    EXPECT_EQ(Sleeps, std::vector<uint32_t>{16});
    EXPECT_EQ(FakeNow, 1016u);
    FakeNow += 5;  // 5 ms of work: 11 left
    Flip();
    EXPECT_EQ(Sleeps, (std::vector<uint32_t>{16, 11}));
    EXPECT_EQ(FakeNow, 1032u);
    EXPECT_EQ(SpareTimeTotal, 11u);
    FakeNow += 40;  // late again
    Flip();
    EXPECT_EQ(Sleeps.back(), 16u);
    EXPECT_EQ(SpareTimeTotal, 11u);
    EXPECT_EQ(FramesFlipped, 3u);
    FakeNow += 3;
    EXPECT_EQ(FrameTimeLeft(), 13u);

    FramePacing = false;
    Sleeps.clear();
    Flip();
    EXPECT_TRUE(Sleeps.empty());
    TLogCapture cap;
    Finalize();
    EXPECT_TRUE(cap.Contains("(QV_SDL, Finalize) QV_SDL: Average ms remaining in each frame: 6"));
}

TEST_F(VideoTest, FlipShowsTheBackSurface) {
    Open();
    ClearScreen(0, 0, 255);
    FillBox(2, 3, 2, 3, 255, 0, 0);
    Flip();
    EXPECT_EQ(ScreenImage->GetPixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(ScreenImage->GetPixel(2, 3) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(VideoTest, KeysReachTheTableAndTheBuffer) {
    Open();
    PushKey(SDLK_a, true, KMOD_LSHIFT);
    PushKey(SDLK_b, true);
    PushKey(SDLK_1, true, KMOD_RSHIFT);
    PushKey(SDLK_UP, true);
    PushKey(SDLK_DELETE, true);
    PushKey(SDLK_RETURN, true);
    PushKey(SDLK_b, false);
    PumpEvents();
    EXPECT_EQ(KeyStates[SDLK_a], 1);
    EXPECT_EQ(KeyStates[SDLK_b], 0);
    EXPECT_EQ(KeyStates[SDLK_UP], 1);
    EXPECT_EQ(KeyStates[SDLK_DELETE], 1);
    std::string typed;
    for (uint8_t c; (c = ReadKey(false)) != NO_KEY;) typed += static_cast<char>(c);
    EXPECT_EQ(typed, "Ab1\r");
    ClearKeyStates();
    EXPECT_EQ(KeyStates[SDLK_a], 0);
    PushKey(SDLK_x, true);
    PumpEvents();
    ClearKeyBuffer();
    EXPECT_EQ(ReadKey(false), NO_KEY);
    PushKey(SDLK_SPACE, true);
    EXPECT_EQ(ReadKey(true), ' ');  // waits by pumping until a character is there
}

TEST_F(VideoTest, KeyBufferKeepsTheLast254) {
    Open();
    for (int i = 0; i < 255; ++i) {
        PushKey(SDLK_a + i % 26, true);
        if (i % 50 == 49) PumpEvents();  // SDL's queue is smaller than 255 events
    }
    PumpEvents();
    for (int i = 1; i < 255; ++i) EXPECT_EQ(ReadKey(false), 'a' + i % 26) << i;
    EXPECT_EQ(ReadKey(false), NO_KEY);
}

TEST_F(VideoTest, HandlersSeeEventsFirst) {
    Open();
    std::vector<std::string> calls;
    AddEventHandler([&](SDL_Event* e, bool) {
        calls.push_back("first");
        return e->type == SDL_QUIT || e->type == SDL_MOUSEMOTION ||
               (e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_q);
    });
    AddEventHandler([&](SDL_Event*, bool p2x2) {
        calls.push_back(p2x2 ? "second 2x2" : "second");
        return false;
    });
    PushKey(SDLK_q, true);
    PushMotion(10, 10);
    PushType(SDL_QUIT);
    PushKey(SDLK_w, true);
    PumpEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "first", "first", "second"}));
    EXPECT_EQ(KeyStates[SDLK_q], 0);
    EXPECT_EQ(MouseX, 0);
    EXPECT_TRUE(Halts.empty());  // the quit was taken: the program goes on
    EXPECT_EQ(KeyStates[SDLK_w], 1);
    EXPECT_EQ(ReadKey(false), 'w');
}

TEST_F(VideoTest, QuitEventEndsTheProgram) {
    Open();
    PushType(SDL_QUIT);
    PumpEvents();
    EXPECT_EQ(Halts, std::vector<int>{2});
    // SDL has been shut down already: only the images are left to free.
    delete ScreenImage;
    delete BackImage;
    ScreenImage = BackImage = nullptr;
}

TEST_F(VideoTest, QuitEventExitsWithCodeTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            VideoHalt = [](int code) { std::_Exit(code); };
            InitVideo(64, 48, 32, VIDEO_BACKSURFACE);
            SDL_Event e;
            std::memset(&e, 0, sizeof e);
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            PumpEvents();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(2), "");
}

TEST_F(VideoTest, MouseInTwoByTwoMode) {
    Open(VIDEO_BACKSURFACE | VIDEO_2X2, 128, 96);
    EXPECT_EQ(ScreenWidth, 64u);
    EXPECT_EQ(BackImage->Width(), 64);
    PushMotion(101, 51);
    PushType(SDL_MOUSEBUTTONDOWN);
    PumpEvents();
    EXPECT_EQ(MouseX, 50);
    EXPECT_EQ(MouseY, 25);
    EXPECT_TRUE(MouseDown);
    PushType(SDL_MOUSEBUTTONUP);
    PumpEvents();
    EXPECT_FALSE(MouseDown);
    // Flip shows each back pixel as a 2 x 2 block.
    FillBox(3, 4, 3, 4, 255, 255, 0);
    Flip();
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(ScreenImage->GetPixel(6 + dx, 8 + dy) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(ScreenImage->GetPixel(8, 8) & 0xFFFFFF, 0u);
}

TEST_F(VideoTest, ZoomEveryPixelWidth) {
    for (int bpp : {8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        SDL_Surface* src = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, bpp, 0, 0, 0, 0);
        SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 2, bpp, 0, 0, 0, 0);
        SDL_Surface* small = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, bpp, 0, 0, 0, 0);
        TImage s, d, sm;
        s.SetSurface(src);
        d.SetSurface(dst);
        sm.SetSurface(small);
        s.FillRectValue(0, 0, 1, 1, 0x010203 & ((bpp == 32) ? 0xFFFFFFFF : (1u << bpp) - 1));
        s.FillRectValue(1, 0, 1, 1, 0x050607 & ((bpp == 32) ? 0xFFFFFFFF : (1u << bpp) - 1));
        Zoom2x2(src, dst);
        Zoom2x2(src, small);
        Zoom2x2(nullptr, dst);
        EXPECT_EQ(d.GetPixel(1, 1), s.GetPixel(0, 0));
        EXPECT_EQ(d.GetPixel(2, 0), s.GetPixel(1, 0));
        EXPECT_EQ(d.GetPixel(3, 1), s.GetPixel(1, 0));
        EXPECT_NE(s.GetPixel(1, 0), 0u);
        EXPECT_EQ(sm.GetPixel(0, 0), 0u);
    }
}

TEST_F(VideoTest, DrawingShortcuts) {
    Open();
    TImage pic(4, 4);
    for (int x = 0; x < 4; ++x) pic.FillRect(x, 0, 1, 4, static_cast<uint8_t>(50 * (x + 1)), 0, 0);
    DrawImagePart(10, 10, 2, 0, 2, 3, &pic);  // one column
    EXPECT_EQ(BackPixel(10, 10), 0x960000u);
    EXPECT_EQ(BackPixel(10, 13), 0x960000u);
    EXPECT_EQ(BackPixel(11, 10), 0u);
    DrawImage(20, 0, &pic);
    EXPECT_EQ(BackPixel(23, 3), 0xC80000u);
    DrawImageRect(0, 20, 1, 1, 2, 2, &pic);
    EXPECT_EQ(BackPixel(1, 21), 0x960000u);
    EXPECT_EQ(BackPixel(2, 21), 0u);
    HorizontalLine(30, 30, 32, 0, 0, 255);
    EXPECT_EQ(BackPixel(32, 30), 0x0000FFu);
    EXPECT_EQ(BackPixel(33, 30), 0u);
    FillBoxValue(40, 40, 41, 41, BackImage->MapRGB(1, 2, 3));
    EXPECT_EQ(BackPixel(41, 41), 0x010203u);
    FillRectangle(50, 0, 2, 2, 9, 9, 9);
    EXPECT_EQ(BackPixel(51, 1), 0x090909u);
    FrameRectangle(0, 40, 5, 5, 0, 99, 0);
    EXPECT_EQ(BackPixel(4, 44), 0x006300u);
    EXPECT_EQ(BackPixel(2, 42), 0u);
    TImage grab(2, 2);
    GrabScreen(40, 40, &grab);
    EXPECT_EQ(grab.GetPixel(1, 1) & 0xFFFFFF, 0x010203u);
    WriteFile("shot.tga", Tga24(SampleRef(2, 2), true));
    DrawImageFile(60, 46, "shot.tga");
    EXPECT_EQ(BackPixel(61, 47), SampleRef(2, 2).At(1, 1));
    DrawImageFile(0, 0, "absent.tga");  // nothing to draw, no crash
    ClearScreen(7, 7, 7);
    EXPECT_EQ(BackPixel(63, 47), 0x070707u);
}

}  // namespace

TEST_F(VideoTest, WholeFactorsForWindowAndFullScreen) {
    struct Case {
        int Width, Height, Window, Full;
    };
    // The window keeps a band of the desktop's height free for title bar and panels.
    const Case cases[] = {{1920, 1080, 2, 2}, {1366, 768, 1, 1}, {1280, 1024, 2, 2}, {2560, 1440, 2, 3},
                          {3840, 2160, 4, 4}, {800, 600, 1, 1},  {640, 480, 1, 1},   {0, 0, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(AutoWindowScale(c.Width, c.Height, 640, 480), c.Window) << c.Width << "x" << c.Height;
        EXPECT_EQ(FullScreenScale(c.Width, c.Height, 640, 480), c.Full) << c.Width << "x" << c.Height;
    }
}

// FlipPart compares and shows only its rectangle (clipped to the picture),
// paces like Flip, and shows everything once the window lost its picture.
TEST_F(VideoTest, FlipPartShowsOnlyItsRectangleUntilTheWindowLosesThePicture) {
    ScaleRequest = 2;
    Open(VIDEO_BACKSURFACE, 64, 48);
    const auto shown = [](int x, int y) { return ScreenImage->GetPixel(2 * x, 2 * y) & 0xFFFFFF; };
    Flip();
    FillBox(40, 30, 40, 30, 255, 0, 0);  // inside the part
    FillBox(20, 5, 20, 5, 0, 255, 0);    // outside it (and its 16-pixel tiles)
    const uint32_t frames = FramesFlipped;
    const size_t sleeps = Sleeps.size();
    FlipPart(32, 16, 100, 100);
    EXPECT_EQ(shown(40, 30), 0xFF0000u);
    EXPECT_EQ(shown(20, 5), 0u);
    EXPECT_EQ(FramesFlipped, frames + 1);
    EXPECT_GT(Sleeps.size(), sleeps);  // paced like any frame
    FlipPart(-10, -10, 12, 12);        // off the picture's corner: only its first tile is compared
    EXPECT_EQ(shown(20, 5), 0u);
    FlipPart(0, 0, 0, 0);
    EXPECT_EQ(shown(20, 5), 0u);
    Flip();
    EXPECT_EQ(shown(20, 5), 0x00FF00u);

    FillBox(6, 6, 6, 6, 0, 0, 255);
    PushType(SDL_VIDEOEXPOSE);
    PumpEvents();
    FlipPart(0, 0, 0, 0);
    EXPECT_EQ(shown(6, 6), 0x0000FFu);
}

TEST_F(VideoTest, ScaledWindowShowsSharpBlocksAndMapsTheMouseBack) {
    ScaleRequest = 3;
    Open(VIDEO_BACKSURFACE, 64, 48);
    EXPECT_EQ(ScreenSurface->w, 192);
    EXPECT_EQ(ScreenSurface->h, 144);
    EXPECT_EQ(ScreenWidth, 64u);  // the drawing target keeps its size
    EXPECT_EQ(BackImage->Width(), 64);
    FillBox(5, 7, 5, 7, 255, 0, 0);
    Flip();
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) EXPECT_EQ(ScreenImage->GetPixel(15 + dx, 21 + dy) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ScreenImage->GetPixel(18, 21) & 0xFFFFFF, 0u);
    EXPECT_EQ(ScreenImage->GetPixel(14, 20) & 0xFFFFFF, 0u);
    // Later frames bring only what changed to the screen, and all of it.
    FillBox(40, 30, 63, 47, 0, 0, 255);
    FillBox(5, 7, 5, 7, 0, 255, 0);
    Flip();
    EXPECT_EQ(ScreenImage->GetPixel(17, 23) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(ScreenImage->GetPixel(120, 90) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(ScreenImage->GetPixel(191, 143) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(ScreenImage->GetPixel(119, 89) & 0xFFFFFF, 0u);
    Flip();  // nothing changed
    EXPECT_EQ(ScreenImage->GetPixel(120, 90) & 0xFFFFFF, 0x0000FFu);
    FillBox(40, 30, 63, 47, 0, 0, 0);
    FillBox(5, 7, 5, 7, 255, 0, 0);

    // Handlers and the layer see drawing-target pixels.
    int seenX = -1;
    AddEventHandler([&](SDL_Event* e, bool) {
        if (e->type == SDL_MOUSEMOTION) seenX = e->motion.x;
        return false;
    });
    PushMotion(101, 50);
    PumpEvents();
    EXPECT_EQ(seenX, 33);
    EXPECT_EQ(MouseX, 33);
    EXPECT_EQ(MouseY, 16);

    // A change of scale while running re-opens the window at the new size.
    SetWindowScale(1);
    EXPECT_EQ(ScreenSurface->w, 64);
    EXPECT_EQ(ScreenImage->Surface, ScreenSurface);
    Flip();
    EXPECT_EQ(ScreenImage->GetPixel(5, 7) & 0xFFFFFF, 0xFF0000u);
    PushMotion(40, 30);
    PumpEvents();
    EXPECT_EQ(MouseX, 40);
}

TEST_F(VideoTest, FullScreenCentresTheLargestWholeFactorOnBlack) {
    Open(VIDEO_BACKSURFACE | SDL_FULLSCREEN, 64, 48);
    ASSERT_GT(DesktopWidth, 0);
    // The desktop's own resolution, never a mode of the picture's size.
    EXPECT_EQ(ScreenSurface->w, DesktopWidth);
    EXPECT_EQ(ScreenSurface->h, DesktopHeight);
    const int s = FullScreenScale(DesktopWidth, DesktopHeight, 64, 48);
    EXPECT_EQ(PictureScale, s);
    EXPECT_EQ(PictureX, (DesktopWidth - 64 * s) / 2);
    EXPECT_EQ(PictureY, (DesktopHeight - 48 * s) / 2);
    ClearScreen(255, 255, 255);
    Flip();
    EXPECT_EQ(ScreenImage->GetPixel(PictureX, PictureY) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(ScreenImage->GetPixel(PictureX + 64 * s - 1, PictureY + 48 * s - 1) & 0xFFFFFF, 0xFFFFFFu);
    if (PictureX > 0) {
        EXPECT_EQ(ScreenImage->GetPixel(PictureX - 1, PictureY) & 0xFFFFFF, 0u);
    }
    if (PictureY > 0) {
        EXPECT_EQ(ScreenImage->GetPixel(PictureX, PictureY - 1) & 0xFFFFFF, 0u);
    }
    PushMotion(PictureX + 10 * s + s - 1, PictureY + 5 * s);
    PumpEvents();
    EXPECT_EQ(MouseX, 10);
    EXPECT_EQ(MouseY, 5);
    PushMotion(0, 0);  // on the black border: the picture's edge
    PumpEvents();
    EXPECT_EQ(MouseX, 0);
    EXPECT_EQ(MouseY, 0);
}

TEST_F(VideoTest, TapsOutliveTheirReleaseUntilTaken) {
    Open();
    PushKey(SDLK_UP, true);
    PushKey(SDLK_UP, false);
    PumpEvents();
    EXPECT_EQ(KeyStates[SDLK_UP], 0);
    EXPECT_TRUE(KeyHeldOrTapped(SDLK_UP));
    EXPECT_EQ(TakeKeyTap(SDLK_UP), TAP_KEYBOARD);
    EXPECT_EQ(TakeKeyTap(SDLK_UP), 0);
    PushKey(SDLK_DOWN, true);
    PumpEvents();
    ClearKeyStates();
    EXPECT_FALSE(KeyHeldOrTapped(SDLK_DOWN));
}

TEST_F(VideoTest, GameControllerActsAsKeys) {
    Open();
    auto push = [](uint8_t type, int index, int value) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        if (type == SDL_JOYAXISMOTION) {
            e.jaxis.axis = static_cast<Uint8>(index);
            e.jaxis.value = static_cast<Sint16>(value);
        } else if (type == SDL_JOYHATMOTION) {
            e.jhat.value = static_cast<Uint8>(value);
        } else {
            e.jbutton.button = static_cast<Uint8>(index);
        }
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    };
    struct Button {
        int Number, Key;
    };
    for (const Button& b : {Button{0, SDLK_RETURN}, Button{1, SDLK_ESCAPE}, Button{4, SDLK_F10}, Button{6, SDLK_F12},
                            Button{11, SDLK_UP}, Button{12, SDLK_DOWN}, Button{13, SDLK_LEFT}, Button{14, SDLK_RIGHT}}) {
        SCOPED_TRACE(b.Number);
        ClearKeyStates();
        push(SDL_JOYBUTTONDOWN, b.Number, 0);
        PumpEvents();
        EXPECT_EQ(KeyStates[b.Key], 1);
        EXPECT_EQ(PadHeld[b.Key], 1);
        EXPECT_EQ(KeyTaps[b.Key], TAP_PAD);
        push(SDL_JOYBUTTONUP, b.Number, 0);
        PumpEvents();
        EXPECT_EQ(KeyStates[b.Key], 0);
        EXPECT_EQ(KeyTaps[b.Key], TAP_PAD);  // the tap stays until taken
    }
    ClearKeyBuffer();
    push(SDL_JOYBUTTONDOWN, 0, 0);
    EXPECT_EQ(ReadKey(false), 13);  // A types Return (ends an edit box)

    // The hat and the stick; one direction held by both is released by the last.
    ClearKeyStates();
    push(SDL_JOYHATMOTION, 0, SDL_HAT_UP | SDL_HAT_LEFT);
    push(SDL_JOYAXISMOTION, 0, -30000);
    PumpEvents();
    EXPECT_EQ(KeyStates[SDLK_UP], 1);
    EXPECT_EQ(KeyStates[SDLK_LEFT], 1);
    push(SDL_JOYHATMOTION, 0, SDL_HAT_CENTERED);
    PumpEvents();
    EXPECT_EQ(KeyStates[SDLK_UP], 0);
    EXPECT_EQ(KeyStates[SDLK_LEFT], 1);  // the stick still holds it
    // A control still held after the keys were cleared does not act again.
    ClearKeyStates();
    push(SDL_JOYAXISMOTION, 0, -31000);
    PumpEvents();
    EXPECT_EQ(KeyStates[SDLK_LEFT], 0);
    EXPECT_EQ(KeyTaps[SDLK_LEFT], 0);
    push(SDL_JOYAXISMOTION, 0, 2000);  // back in the middle
    push(SDL_JOYAXISMOTION, 1, 20000);  // down
    PumpEvents();
    EXPECT_EQ(KeyStates[SDLK_DOWN], 1);
    EXPECT_EQ(PadHeld[SDLK_LEFT], 0);
}

namespace {
// Sets (or, for null, removes) an environment variable for one scope.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const char* value) : Name(name) {
        const char* old = std::getenv(name);
        Had = old != nullptr;
        if (Had) Old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~TScopedEnv() {
        if (Had) setenv(Name.c_str(), Old.c_str(), 1);
        else unsetenv(Name.c_str());
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string Name, Old;
    bool Had = false;
};
}  // namespace

// With a display set and no driver chosen, only the display's own driver may
// show the game: Wayland first on a Wayland desktop, then X11 (XWayland).
TEST_F(VideoTest, TheDisplaysOwnDriverIsChosenUnlessTheUserChoseOne) {
    using TList = std::vector<std::string>;
    struct Case {
        const char *User, *Display, *Wayland;
        TList Drivers;
    };
    const Case cases[] = {
        {nullptr, ":0", nullptr, {"x11"}},
        {"", ":0", "", {"x11"}},
        {nullptr, nullptr, "wayland-0", {"wayland"}},
        {nullptr, ":0", "wayland-0", {"wayland", "x11"}},
        {"x11", ":0", "wayland-0", {}},  // the user's choice stays SDL's business
        {"dummy", ":0", nullptr, {}},
        {nullptr, nullptr, nullptr, {}},  // no display: SDL chooses as it always did
        {nullptr, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.User ? c.User : "-") + " " + (c.Display ? c.Display : "-") + " " +
                     (c.Wayland ? c.Wayland : "-"));
        EXPECT_EQ(VideoDriverChoices(c.User, c.Display, c.Wayland), c.Drivers);
    }
}

// A start on a display that cannot be reached ends with a message naming it,
// and never goes on with a driver that shows no window.
TEST_F(VideoTest, AnUnreachableDisplayStopsTheStartWithAMessage) {
    const TScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    const TScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const TScopedEnv display("DISPLAY", ":64999");
    TLogCapture cap;
    InitVideo(64, 48, 32, VIDEO_BACKSURFACE);
    EXPECT_EQ(Halts, std::vector<int>{1});
    EXPECT_EQ(ScreenSurface, nullptr);
    EXPECT_TRUE(cap.ContainsPart("No window can be opened on the X display :64999 (x11: "))
        << (cap.Lines().empty() ? "" : cap.Lines().back());
    EXPECT_EQ(std::getenv("SDL_VIDEODRIVER"), nullptr);  // the environment is left as it was
}

// A window scale larger than the desktop takes is shown at the largest that
// fits, said once; a change of scale keeps the events already on their way.
TEST_F(VideoTest, TooLargeScalesAreClampedAndAScaleChangeKeepsPendingKeys) {
    DesktopWidth = 1920;
    DesktopHeight = 1080;
    EXPECT_EQ(WindowScaleLimit(), 2);
    ScaleRequest = 3;
    {
        TLogCapture cap;
        Open(VIDEO_BACKSURFACE, 640, 480);
        EXPECT_EQ(PictureScale, 2);
        EXPECT_EQ(ScreenSurface->w, 1280);
        EXPECT_EQ(ScreenSurface->h, 960);
        int told = 0;
        for (const std::string& line : cap.Lines())
            if (line.find("Window scale 3 does not fit the 1920x1080 desktop; scale 2 is used") != std::string::npos)
                ++told;
        EXPECT_EQ(told, 1);
        SetWindowScale(4);  // still 2: the window stays as it is
        EXPECT_EQ(ScreenSurface->w, 1280);
        EXPECT_TRUE(cap.ContainsPart("Window scale 4 does not fit the 1920x1080 desktop; scale 2 is used"));
    }
    // Keys typed while the options change the size arrive, in their order.
    PushKey(SDLK_a, true);
    PushKey(SDLK_a, false);
    PushKey(SDLK_b, true);
    PushKey(SDLK_b, false);
    SetWindowScale(1);
    EXPECT_EQ(ScreenSurface->w, 640);
    PushKey(SDLK_c, true);
    EXPECT_EQ(ReadKey(false), 'a');
    EXPECT_EQ(ReadKey(false), 'b');
    EXPECT_EQ(ReadKey(false), 'c');
    EXPECT_EQ(ReadKey(false), NO_KEY);
    EXPECT_EQ(KeyTaps[SDLK_b], TAP_KEYBOARD);
}
