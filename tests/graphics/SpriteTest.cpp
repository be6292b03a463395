// Sprite timing: delay, pause, loop, reverse, finished, and the frame drawn.
#include "GraphicsTestSupport.h"

namespace {

class SpriteTest : public GraphicsFixture {
protected:
    // Each test draws into a fresh 64 x 64 target that becomes SpriteTarget, so Draw and Clear can
    // be checked pixel by pixel.
    void SetUp() override {
        GraphicsFixture::SetUp();
        target = std::make_unique<TImage>(64, 64);
        SpriteTarget = target.get();
        strip = std::make_unique<TImage>(128, 32);
        // The four 32-wide frames differ only in red, 10, 20, 30 and 40, so a red of 0x1E on the
        // target shows that frame 2 was drawn.
        for (int f = 0; f < 4; ++f) strip->FillRect(f * 32, 0, 32, 32, static_cast<uint8_t>(10 * (f + 1)), 0, 0);
        strip->Animated = true;
        strip->FrameCount = 4;
    }
    // The frames shown by n successive draws.
    static std::vector<int> Run(TSprite& s, int n) {
        // Each frame is recorded before its draw, so the first entry is the starting frame and the
        // step made by the last draw is not seen.
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            shown.push_back(s.CurrentFrame);
            s.Draw();
        }
        return shown;
    }
    std::unique_ptr<TImage> target, strip;
};

TEST_F(SpriteTest, TimingTable) {
    struct {
        const char* Name;
        uint32_t Options;
        int Delay, Pause;
        std::vector<int> Frames;
        bool Finished;
    } cases[] = {
        {"loop delay 2", SPRITE_LOOP, 2, 0, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0}, false},
        {"loop delay 0", SPRITE_LOOP, 0, 0, {0, 1, 2, 3, 0, 1}, false},
        {"loop pause 2", SPRITE_LOOP, 0, 2, {0, 1, 2, 3, 3, 3, 0, 1}, false},
        {"once", 0, 1, 0, {0, 0, 1, 1, 2, 2, 3, 3, 3, 3}, true},
        {"reverse once", SPRITE_REVERSE, 0, 0, {0, 0, 0}, true},
        {"stopped", SPRITE_LOOP | SPRITE_STOPPED, 0, 0, {0, 0, 0, 0}, false},
    };
    // Each case is read the same way: with Delay 2 every frame appears three times, and with Pause
    // 2 and no delay the last frame 3 appears three times before wrapping to 0.
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // 32 is the frame width, so the 128-wide strip gives the four frames that FrameCount is
        // checked against.
        TSprite s(0, 0, 32, c.Options, strip.get());
        s.Delay = c.Delay;
        s.Pause = c.Pause;
        EXPECT_EQ(s.FrameCount, 4);
        EXPECT_EQ(Run(s, static_cast<int>(c.Frames.size())), c.Frames);
        EXPECT_EQ(s.Finished, c.Finished);
    }
    // Reverse from the last frame runs down to 0 and loops back to the last.
    TSprite r(0, 0, 32, SPRITE_REVERSE | SPRITE_LOOP, strip.get());
    r.CurrentFrame = 3;
    EXPECT_EQ(Run(r, 6), (std::vector<int>{3, 2, 1, 0, 3, 2}));
    TSprite once(0, 0, 32, SPRITE_REVERSE, strip.get());
    once.CurrentFrame = 2;
    // Without SPRITE_LOOP, a reverse run stops on frame 0, repeats it, and sets Finished.
    EXPECT_EQ(Run(once, 5), (std::vector<int>{2, 1, 0, 0, 0}));
    EXPECT_TRUE(once.Finished);
}

TEST_F(SpriteTest, TimingFromTheImage) {
    strip->Looped = true;
    strip->Delay = 1;
    strip->Pause = 1;
    strip->StartFrame = 2;
    TSprite s(5, 6, strip.get());
    EXPECT_TRUE(s.Animated && s.Loop);
    EXPECT_EQ(s.FrameWidth, 32);
    // With StartFrame 2 and Delay 1 each frame shows twice, while Pause 1 keeps the last frame 3
    // for four draws.
    EXPECT_EQ(Run(s, 9), (std::vector<int>{2, 2, 3, 3, 3, 3, 0, 0, 1}));
    strip->RandomStart = true;
    for (int i = 0; i < 20; ++i) {
        TSprite rnd(0, 0, strip.get());
        EXPECT_GE(rnd.CurrentFrame, 0);
        EXPECT_LT(rnd.CurrentFrame, 4);
    }
    TImage still(20, 10);
    TSprite plain(0, 0, &still);
    EXPECT_FALSE(plain.Animated);
    EXPECT_EQ(plain.FrameWidth, 20);
}

TEST_F(SpriteTest, DrawsTheCurrentFrameAndClears) {
    TSprite s(10, 20, 32, SPRITE_LOOP, strip.get());
    s.CurrentFrame = 2;
    s.Draw();
    // Frame 2 drawn at (10, 20) covers x 10 to 41 and y 20 to 51, so (42, 20) stays black.
    EXPECT_EQ(target->GetPixel(10, 20) & 0xFFFFFF, 0x1E0000u);
    EXPECT_EQ(target->GetPixel(41, 51) & 0xFFFFFF, 0x1E0000u);
    EXPECT_EQ(target->GetPixel(42, 20) & 0xFFFFFF, 0u);
    s.Clear();
    EXPECT_EQ(target->GetPixel(10, 20) & 0xFFFFFF, 0u);
    s.MoveTo(0, 0);
    s.MoveBy(3, 4);
    EXPECT_EQ(s.X, 3);
    EXPECT_EQ(s.Y, 4);
    s.Suspend();
    s.Draw();
    EXPECT_EQ(target->GetPixel(3, 4), 0u);
    // Clear and a draw while suspended leave the frame alone, so 3 is the step from 2 made by the
    // first draw.
    EXPECT_EQ(s.CurrentFrame, 3);  // one step from the first draw only
    s.Resume();
    s.Visible = false;
    s.Draw();
    EXPECT_EQ(s.CurrentFrame, 3);
}

TEST_F(SpriteTest, SetImageWithFewerFramesRestarts) {
    TSprite s(0, 0, 32, SPRITE_LOOP, strip.get());
    s.CurrentFrame = 3;
    TImage two(64, 32);
    // The 64-wide image holds only two frames, so frame 3 is out of range and the sprite restarts
    // at 0.
    s.SetImage(&two);
    EXPECT_EQ(s.FrameCount, 2);
    EXPECT_EQ(s.CurrentFrame, 0);
    s.CurrentFrame = 1;
    s.SetImage(strip.get());
    EXPECT_EQ(s.CurrentFrame, 1);
}

// A sprite of a picture that did not load draws nothing, but its timing runs
// so that a one-shot animation still finishes.
TEST_F(SpriteTest, MissingPictureStillFinishes) {
    TImage missing;
    TSprite s(0, 0, 32, 0, &missing);
    EXPECT_EQ(s.FrameCount, 0);
    Run(s, 3);
    EXPECT_TRUE(s.Finished);
    EXPECT_EQ(s.CurrentFrame, 0);
    TSprite plain(0, 0, &missing);
    plain.Draw();
    plain.Clear();
    // A 500-wide frame fits no whole frame into the 128-wide strip, so drawing never moves the
    // sprite off frame 0.
    TSprite wide(0, 0, 500, SPRITE_LOOP, strip.get());  // frame wider than the strip
    Run(wide, 3);
    EXPECT_EQ(wide.CurrentFrame, 0);
}

}  // namespace
