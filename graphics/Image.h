// ImageUnit and MaskUnit: an image is one SDL surface plus the animation facts
// of its picture (frames side by side, delay, loop, colour key). A mask is a
// byte map of an image's non-black pixels.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RawPicture.h"

class TRawPicture;
class TStream;

// Raised when SDL cannot create a surface of the asked size.
class EImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bits per pixel of every surface an image creates: 24 at start, then the
// screen depth once the video mode is set.
extern int ImageDepth;

class TImage {
public:
    // TImage.CreateEmpty: no surface, cleared animation fields.
    TImage() = default;
    // TImage.Create(width, height): a black surface at ImageDepth. Raises
    // EImageError("Cannot create surface (WxH)") when SDL cannot make it.
    TImage(int width, int height);
    // TImage.Create(specification): "name[frames]...:commands". A picture
    // that cannot be read leaves the image without a surface.
    explicit TImage(const std::string& specification);
    // TImage.CreateFromRawPicture.
    explicit TImage(const TRawPicture& picture);
    // TImage.CreateFromGreyMap: pixel = colour * grey div 255; the stream is
    // put back where it was.
    TImage(TStream& greyMap, uint8_t red, uint8_t green, uint8_t blue);
    ~TImage();
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    // Named forms of the constructors.
    static std::unique_ptr<TImage> CreateEmpty() { return std::make_unique<TImage>(); }
    static std::unique_ptr<TImage> CreateFromRawPicture(const TRawPicture& p) { return std::make_unique<TImage>(p); }
    static std::unique_ptr<TImage> CreateFromGreyMap(TStream& s, uint8_t r, uint8_t g, uint8_t b) {
        return std::make_unique<TImage>(s, r, g, b);
    }

    SDL_Surface* Surface = nullptr;  // absent when loading failed
    bool Animated = false;
    bool RandomStart = false;  // header flag bit 5
    bool Looped = false;       // header flag bit 4
    bool Stopped = false;      // header flag bit 7
    bool ColorKeyed = false;   // header flag bit 6: pixel value 0 is transparent
    int32_t FrameCount = 0;
    int32_t Delay = 0;
    int32_t Pause = 0;
    int32_t StartFrame = 0;

    // Gives the image a surface. With owned false (the screen) the image never
    // frees it. Any surface it owned before is freed.
    void SetSurface(SDL_Surface* surface, bool owned = true);
    bool HasSurface() const { return Surface != nullptr; }
    int Width() const { return Surface ? Surface->w : 0; }
    int Height() const { return Surface ? Surface->h : 0; }
    int FrameWidth() const { return (Animated && FrameCount > 0) ? Width() / FrameCount : Width(); }

    // Drawing; all do nothing when this image or the source has no surface.
    void Draw(int x, int y, const TImage* source);
    void CopyFrom(int x, int y, int sourceX, int sourceY, int width, int height, const TImage* source);
    void FillRect(int x, int y, int width, int height, uint8_t red, uint8_t green, uint8_t blue);
    void FillRectValue(int x, int y, int width, int height, uint32_t pixel);
    void FrameRect(int x, int y, int width, int height, uint8_t red, uint8_t green, uint8_t blue);
    void VerticalLine(int x, int y, int height, uint8_t red, uint8_t green, uint8_t blue);
    void DrawFile(int x, int y, const std::string& specification);
    // Raw pixel value at (x, y); 0 outside the surface or without one.
    uint32_t GetPixel(int x, int y) const;
    // SDL_MapRGB in this surface's format (0 without a surface).
    uint32_t MapRGB(uint8_t red, uint8_t green, uint8_t blue) const;

private:
    bool OwnsSurface = true;
    void LoadFromSpecification(const std::string& specification);
    void TakeRawPicture(const TRawPicture& picture);
    void SetAnimationFields(const TRawPicture& picture);
    void ClipToFrames(const TFrameList& ranges);
};

// A byte per pixel of the image's surface, row after row: value where the raw
// pixel is not 0, else 0.
class TMask {
public:
    TMask(const TImage* image, uint8_t value);  // TMask.CreateFromImage
    static std::unique_ptr<TMask> CreateFromImage(const TImage* image, uint8_t value) {
        return std::make_unique<TMask>(image, value);
    }
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Data;
    uint8_t At(int x, int y) const;  // 0 outside
};

void ImageUnitStart();  // ImageDepth := 24
