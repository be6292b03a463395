/*
 * Sprites draw either a whole image or one frame-wide slice of a horizontal strip onto a target
 * picked when they are made: SpriteTarget, else BackImage, else ScreenImage. SpriteTarget
 * therefore has to be set before a sprite is built, since later changes do not move existing
 * sprites. Each Draw copies the current frame and counts draws up to Delay; Step then moves one
 * frame forward or back, and at the end either waits Pause more steps and wraps (Loop) or sets
 * Finished.
 */
#include "Sprite.h"

#include <random>

#include "Image.h"
#include "QV_SDL.h"

TImage* SpriteTarget = nullptr;

// Later sprites then fall back to BackImage or ScreenImage again.
void SpriteUnitStart() { SpriteTarget = nullptr; }

namespace {

TImage* DefaultTarget() {
    if (SpriteTarget) return SpriteTarget;
    if (BackImage) return BackImage;
    return ScreenImage;
}

int32_t RandomFrame(int32_t count) {
    // One generator is seeded once and shared by every sprite, so random start frames differ from
    // run to run.
    static std::mt19937 generator{std::random_device{}()};
    if (count <= 1) return 0;
    return std::uniform_int_distribution<int32_t>(0, count - 1)(generator);
}

}  // namespace

TSprite::TSprite(int32_t x, int32_t y, TImage* image) : X(x), Y(y), Image(image) {
    Target = DefaultTarget();
    const int width = image ? image->Width() : 0;
    if (image && image->Animated && image->FrameCount > 0) {
        Animated = true;
        FrameCount = image->FrameCount;
        // Leftover pixels are never shown: a 100-pixel strip of 3 frames gives 33-pixel frames.
        FrameWidth = width / FrameCount;
        CurrentFrame = image->RandomStart ? RandomFrame(FrameCount) : image->StartFrame;
        Loop = image->Looped;
        Stopped = image->Stopped;
        Delay = image->Delay;
        Pause = image->Pause;
        Reverse = false;
        // Starting at -1 means the first draw brings DelayCounter to 0, so Delay 0 steps on every
        // draw and Delay 2 on every third.
        DelayCounter = PauseCounter = -1;
    } else {
        Animated = false;
        CurrentFrame = 0;
        FrameWidth = width;
    }
    Suspended = Finished = false;
    Visible = true;
}

TSprite::TSprite(int32_t x, int32_t y, int32_t frameWidth, uint32_t options, TImage* image) : X(x), Y(y), Image(image) {
    Target = DefaultTarget();
    const int width = image ? image->Width() : 0;
    FrameWidth = frameWidth > 0 ? frameWidth : width;
    // A picture narrower than one frame (or missing) has no frames to step through.
    FrameCount = FrameWidth > 0 ? width / FrameWidth : 0;
    Loop = (options & SPRITE_LOOP) != 0;
    // FrameCount can be 0 here; RandomFrame then returns 0.
    CurrentFrame = (options & SPRITE_RANDOM_START) ? RandomFrame(FrameCount) : 0;
    Stopped = (options & SPRITE_STOPPED) != 0;
    Reverse = (options & SPRITE_REVERSE) != 0;
    Animated = true;
    Visible = true;
    Suspended = Finished = false;
    Delay = Pause = 0;
    DelayCounter = PauseCounter = -1;
}

void TSprite::Draw() {
    if (Suspended || !Visible) return;
    if (!Target || !Image) return;
    if (!Animated) {
        Target->Draw(X, Y, Image);
        return;
    }
    // A missing picture draws nothing but keeps its timing, so an animation
    // still finishes.
    Target->CopyFrom(X, Y, FrameWidth * CurrentFrame, 0, FrameWidth, Image->Height(), Image);
    // While Stopped the counter does not move, so the frame stays put until Stopped is cleared.
    if (!Stopped) ++DelayCounter;
    if (DelayCounter == Delay) {
        DelayCounter = -1;
        Step();
    }
}

void TSprite::Step() {
    const int32_t last = FrameCount > 0 ? FrameCount - 1 : 0;
    const bool atEnd = Reverse ? CurrentFrame <= 0 : CurrentFrame >= last;
    if (atEnd) {
        if (Loop) {
            // With Pause 0 the loop wraps on the first step at the end; with Pause 2 it waits
            // three steps there.
            ++PauseCounter;
            if (PauseCounter == Pause) {
                CurrentFrame = Reverse ? last : 0;
                PauseCounter = -1;
            }
        } else {
            // Without Loop the last (or, in reverse, first) frame stays shown and Finished stays
            // set.
            Finished = true;
        }
    } else {
        CurrentFrame += Reverse ? -1 : 1;
    }
}

void TSprite::Clear() {
    if (Suspended || !Visible || !Target) return;
    // Without an image the rectangle has height 0.
    Target->FillRect(X, Y, FrameWidth, Image ? Image->Height() : 0, 0, 0, 0);
}

void TSprite::MoveTo(int32_t x, int32_t y) {
    X = x;
    Y = y;
}

void TSprite::MoveBy(int32_t dx, int32_t dy) {
    X += dx;
    Y += dy;
}

void TSprite::Suspend() { Suspended = true; }
void TSprite::Resume() { Suspended = false; }

void TSprite::SetImage(TImage* image) {
    Image = image;
    const int width = image ? image->Width() : 0;
    FrameCount = FrameWidth > 0 ? width / FrameWidth : 0;
    // FrameWidth is kept: frame 5 with a new image of 3 frames restarts at 0.
    if (CurrentFrame >= FrameCount) CurrentFrame = 0;
}
