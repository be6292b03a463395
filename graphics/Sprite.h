// SpriteUnit: an image at a position on a target image, stepping through its
// frames with a timing of its own. Sprites own neither image nor target.
#pragma once

#include <cstdint>

class TImage;

// Option bits of the explicit constructor.
constexpr uint32_t SPRITE_LOOP = 1;
constexpr uint32_t SPRITE_RANDOM_START = 2;
constexpr uint32_t SPRITE_STOPPED = 4;
constexpr uint32_t SPRITE_REVERSE = 8;

// The image new sprites draw on; when null they draw on the video layer's
// back image, else its screen image.
extern TImage* SpriteTarget;

class TSprite {
public:
    // TSprite.Create: timing from the image's animation fields.
    TSprite(int32_t x, int32_t y, TImage* image);
    // TSprite.CreateEx: frameWidth 0 means the whole image width; options are
    // SPRITE_* bits. Delay and Pause start at 0.
    TSprite(int32_t x, int32_t y, int32_t frameWidth, uint32_t options, TImage* image);
    virtual ~TSprite() = default;

    int32_t X = 0, Y = 0;
    int32_t FrameWidth = 0;
    int32_t FrameCount = 0;
    int32_t CurrentFrame = 0;
    int32_t DelayCounter = -1;  // counts draws towards the next frame step
    int32_t PauseCounter = -1;  // counts frame steps spent at the end of a cycle
    int32_t Delay = 0;          // a step fires when DelayCounter reaches it
    int32_t Pause = 0;          // a loop restarts when PauseCounter reaches it
    TImage* Image = nullptr;
    TImage* Target = nullptr;
    bool Suspended = false;
    bool Animated = false;
    bool Loop = false;
    bool Stopped = false;
    bool Visible = true;
    bool Finished = false;
    bool Reverse = false;

    // Draws the current frame and advances the timing.
    virtual void Draw();
    // Fills the sprite's rectangle on the target with black.
    virtual void Clear();
    virtual void MoveTo(int32_t x, int32_t y);
    virtual void MoveBy(int32_t dx, int32_t dy);
    virtual void Suspend();
    virtual void Resume();
    // Replaces the image; the current frame restarts at 0 when it no longer exists.
    void SetImage(TImage* image);

private:
    void Step();
};

void SpriteUnitStart();  // SpriteTarget := null
