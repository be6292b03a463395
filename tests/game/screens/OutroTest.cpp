// The game-end outro: the stage, the script cut short by Space, the whole
// scene played through, and the speech bubbles.
#include <cstring>

#include "PWOutro.h"
#include "ScreensFixture.h"
#include "TileMap.h"

namespace {

struct Figure {
    const char* Name;
    int Size;
    uint8_t R, G, B;
};
const Figure kFigures[] = {
    {"Elf1", 32, 200, 0, 0},      {"Elf2", 32, 201, 0, 0},      {"Elf3", 32, 202, 0, 0},
    {"Elf4", 32, 203, 0, 0},      {"ElfBad1", 36, 0, 200, 0},   {"ElfBad2", 36, 0, 201, 0},
    {"ElfBad4", 36, 0, 202, 0},   {"ElfBoss1", 32, 0, 0, 200},  {"ElfBoss4", 32, 0, 0, 201},
    {"ElfMrs2", 32, 150, 150, 0}, {"ElfKidA2", 24, 151, 150, 0}, {"ElfKidB2", 24, 152, 150, 0},
    {"ElfKidC2", 24, 153, 150, 0}, {"ElfKidD2", 24, 154, 150, 0}, {"Grass", 32, 0, 90, 0},
    {"Wall", 32, 90, 90, 90},     {"Diam1", 16, 0, 250, 250},   {"Diam2", 16, 0, 251, 250},
    {"Diam3", 16, 0, 252, 250},   {"Diam4", 16, 0, 253, 250},
};

// The shipped stage's layout: a walled castle, the villain and two guards
// inside, two guards outside, grass around.
const char* const kStage =
    "MAPT\r\nWI20\r\nHE13\r\nAUus\r\nMNOutro\r\nGMPebblewick\r\n"
    "MP....................\r\n"
    "MP....................\r\n"
    "MP...#################\r\n"
    "MP   #               #\r\n"
    "MP   #     3 b 3     #\r\n"
    "MP  1#               #\r\n"
    "MP                   #\r\n"
    "MP  2#               #\r\n"
    "MP   #               #\r\n"
    "MP   #.....     .....#\r\n"
    "MP...#################\r\n"
    "MP....................\r\n"
    "MP%%%%%%%%%%%%%%%%%%%%\r\n"
    "XX\r\n";

class OutroTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        std::string ini = "[*Outro]\r\n";
        for (const Figure& f : kFigures) {
            SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, f.Size, f.Size, 24, 0xFF0000, 0xFF00, 0xFF, 0);
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, f.R, f.G, f.B));
            SDL_SaveBMP(s, (std::string(f.Name) + ".bmp").c_str());
            SDL_FreeSurface(s);
            ini += std::string(".") + f.Name + ".bmp," + f.Name + "\r\n";
        }
        TMemoryStream(std::vector<uint8_t>(ini.begin(), ini.end())).SaveToFile("controls.ini");
        TMemoryStream(std::vector<uint8_t>(kStage, kStage + std::strlen(kStage))).SaveToFile("outro.mpt");
    }
    void TearDown() override {
        std::remove("controls.ini");
        std::remove("outro.mpt");
        ScreensTest::TearDown();
    }

    static uint32_t Pixel(int x, int y) { return BackImage->GetPixel(x, y) & 0xFFFFFF; }
    static uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }
};

TEST_F(OutroTest, HoldingSpaceRunsStraightToTheClosingMessageWhichNeedsAFreshPress) {
    TOutro outro;
    int closingPolls = 0;
    bool clearedAtClosing = false;
    OnFrame = [&](int) {
        if (outro.Step < TOutro::ClosingStep) return Press(SDLK_SPACE);
        if (closingPolls++ == 0) clearedAtClosing = KeyStates[SDLK_SPACE] == 0;
        if (closingPolls == 5) Press(SDLK_SPACE);
    };
    Press(SDLK_SPACE);
    const uint32_t flipped = FramesFlipped;
    outro.Play();
    EXPECT_EQ(outro.Step, TOutro::FinishedStep);
    EXPECT_TRUE(clearedAtClosing);
    EXPECT_EQ(closingPolls, 5);
    // Every wait and movement stopped at its first check.
    EXPECT_LT(FramesFlipped - flipped, 30u);
    EXPECT_LT(Frame, 60);
    EXPECT_FALSE(Playing("finale"));
    EXPECT_EQ(Pixel(320, 240), 0u);  // the screen is left black
}

// One tap of Escape in the middle of the scene, released at once, ends it
// within a few frames and without the closing message.
TEST_F(OutroTest, ATapOfEscapeLeavesTheSceneWithoutTheClosingMessage) {
    TOutro outro;
    bool closingShown = false;
    int pressedAt = -1;
    OnFrame = [&](int frame) {
        if (outro.Step == 6 && !outro.Leaving) {
            if (pressedAt < 0) pressedAt = frame;
            Press(SDLK_ESCAPE);
            KeyTaps[SDLK_ESCAPE] = TAP_KEYBOARD;
        } else {
            Release(SDLK_ESCAPE);
        }
        // Only a closing message that is waiting for a key looks at the keys
        // with Step at ClosingStep.
        if (outro.Step == TOutro::ClosingStep) closingShown = true;
    };
    outro.Play();
    EXPECT_EQ(outro.Step, TOutro::FinishedStep);
    EXPECT_TRUE(outro.Leaving);
    EXPECT_FALSE(closingShown);
    ASSERT_GE(pressedAt, 0);
    EXPECT_LT(Frame - pressedAt, 40);  // what was left of the scene takes over 2,000 frames
    EXPECT_FALSE(Playing("finale"));
}

// The closing message waits a frame at a time: each look at the keys comes
// after a flip, which paces it, instead of spinning on the event queue.
TEST_F(OutroTest, TheClosingMessageWaitsAFrameAtATime) {
    TOutro outro;
    int closingPolls = 0;
    uint32_t flippedAtClosing = 0, flippedAtPress = 0;
    OnFrame = [&](int) {
        if (outro.Step < TOutro::ClosingStep) return Press(SDLK_SPACE);
        if (closingPolls++ == 0) flippedAtClosing = FramesFlipped;
        if (closingPolls == 20) {
            flippedAtPress = FramesFlipped;
            Press(SDLK_SPACE);
        }
    };
    Press(SDLK_SPACE);
    outro.Play();
    ASSERT_EQ(closingPolls, 20);
    EXPECT_EQ(flippedAtPress - flippedAtClosing, 19u);
}

TEST_F(OutroTest, TheWholeSceneWithoutAKey) {
    TOutro outro;
    bool stageChecked = false, finalePlaying = false, closingShown = false;
    OnFrame = [&](int) {
        if (outro.Step == 1 && !stageChecked) {
            stageChecked = true;
            finalePlaying = Playing("finale");
            EXPECT_EQ(Pixel(286 + 2, 172 + 2), Rgb(0, 200, 0));   // guard '3' at column 9, row 4
            EXPECT_EQ(Pixel(352 + 2, 176 + 2), Rgb(0, 0, 200));   // the villain 'b'
            EXPECT_EQ(Pixel(60 + 2, 204 + 2), Rgb(0, 201, 0));    // guard '1' outside, column 2, row 5
            EXPECT_EQ(Pixel(60 + 2, 272 + 2), Rgb(0, 201, 0));    // guard '2' outside, row 7
            EXPECT_EQ(Pixel(5 * 32 + 1, 2 * 32 + 48 + 1), Rgb(90, 90, 90));  // wall
            EXPECT_EQ(Pixel(1, 48 + 1), Rgb(0, 90, 0));                     // grass
            EXPECT_EQ(Pixel(100, 47), Rgb(255, 255, 255));                  // the border lines
            EXPECT_EQ(Pixel(100, 435), Rgb(63, 63, 63));
        }
        if (outro.Step == TOutro::ClosingStep) {
            if (!closingShown) {
                closingShown = true;
                std::string word;
                const char fonts[] = {1, 4, 0, 5, 2, 3, 6, 1, 4, 0, 5, 2, 3, 6, 1, 4};
                for (int i = 0; i < 16; i++) {
                    word += fonts[i];
                    word += "Congratulations!"[i];
                }
                EXPECT_TRUE(ShowsText(0, 0, 639, 479, [&](TImage* image) {
                    FontCollection->OutTextOn(image, word, 320, 180, ALIGN_CENTER);
                    FontCollection->OutTextOn(image, "\x05You completed all maps", 320, 240, ALIGN_CENTER);
                    FontCollection->OutTextOn(image, "\x05in this level pack!", 320, 280, ALIGN_CENTER);
                    FontCollection->OutTextOn(image, std::string(1, '\0') + "Press Space!", 320, 430, ALIGN_CENTER);
                }));
            }
            Press(SDLK_SPACE);
        }
    };
    const uint32_t flipped = FramesFlipped;
    outro.Play();
    EXPECT_TRUE(stageChecked);
    EXPECT_TRUE(finalePlaying);
    EXPECT_TRUE(closingShown);
    EXPECT_EQ(outro.DiamondsArrived, 100);
    EXPECT_EQ(outro.FiguresOut, 16);
    // Walks of 160 + 224 + 158 + 224 + 160 steps, the last diamond after
    // 4 x 99 + 96 frames, the last child after 10 x 15 + 8 + 336 frames.
    EXPECT_GT(FramesFlipped - flipped, 926u + 492u + 494u);
    EXPECT_FALSE(Playing("finale"));
    // The bubble font got its colour back.
    EXPECT_EQ(FontCollection->FontByName("Anti")->Color().Red, 30 + 25 * 8);
}

TEST_F(OutroTest, ASpeechBubbleIsABoxWithCutCornersAndATail) {
    TOutro outro;
    ClearScreen(0, 0, 0);
    TFont* anti = FontCollection->FontByName("Anti");
    anti->SetColor(20, 20, 20);
    const int w = anti->TextWidth("Yes.");
    outro.Say("Yes.", 368, 244, 368, 8, ALIGN_CENTER);
    const int left = 368 - w / 2, right = left + w - 1;
    const uint32_t white = Rgb(255, 255, 255);
    EXPECT_EQ(Pixel(left, 243), white);
    EXPECT_EQ(Pixel(right, 260), white);
    EXPECT_EQ(Pixel(left - 1, 244), white);
    EXPECT_EQ(Pixel(right + 1, 259), white);
    EXPECT_EQ(Pixel(left - 1, 243), 0u);  // cut corners
    EXPECT_EQ(Pixel(right + 1, 260), 0u);
    int dark = 0;  // the text, dark on white
    for (int y = 244; y < 260; y++)
        for (int x = left; x <= right; x++) dark += Pixel(x, y) == Rgb(20, 20, 20);
    EXPECT_GT(dark, 50);
    // The tail: rows 261.. narrowing from 9 pixels to 2.
    EXPECT_EQ(Pixel(376, 261), white);
    EXPECT_EQ(Pixel(377, 261), 0u);
    EXPECT_EQ(Pixel(369, 268), white);
    EXPECT_EQ(Pixel(370, 268), 0u);
    EXPECT_EQ(Pixel(368, 269), 0u);
}

TEST_F(OutroTest, MissingPicturesAndStageAreLoggedAndLeftOut) {
    std::remove("outro.mpt");
    std::remove("Elf4.bmp");
    TMemoryStream(std::vector<uint8_t>{'[', '*', 'O', 'u', 't', 'r', 'o', ']', '\r', '\n', 'E', 'l', 'f', '4', '.', 'b',
                                       'm', 'p', ',', 'E', 'l', 'f', '4', '\r', '\n'})
        .SaveToFile("controls.ini");
    TOutro outro;
    OnFrame = [&](int) { Press(SDLK_SPACE); };
    TLogCapture cap;
    outro.Play();
    EXPECT_EQ(outro.Step, TOutro::FinishedStep);
    EXPECT_TRUE(cap.ContainsPart("Image not found! (Diam"));
    EXPECT_TRUE(cap.ContainsPart("outro.mpt"));
}

}  // namespace
