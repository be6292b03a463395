/*
 * Creates and draws on SDL surfaces at the depth in ImageDepth, and turns raw pictures, picture
 * specifications and grey maps into one surface plus animation fields. The specification path runs
 * SplitPictureSpecification, then reading and transforming the raw picture, TakeRawPicture,
 * SetAnimationFields and, for animated strips, ClipToFrames. Frames sit side by side, so
 * FrameCount divides the surface width. SetSurface is the one place an old owned surface is freed.
 * TSurfaceLock brackets every direct pixel access, and TMask reads a surface into a byte map.
 */
#include "Image.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "Logger.h"
#include "RawPicture.h"
#include "Stream.h"

// Every surface NewSurface makes uses this depth, so it must be set before images are created.
int ImageDepth = 24;

// Puts the depth back to its starting value of 24.
void ImageUnitStart() { ImageDepth = 24; }

namespace {

const char* const kCreate = "ImageUnit, TImage.Create";

// SDL rectangles have 16-bit fields: positions are kept inside their range
// and negative sizes become empty, so nothing wraps round to a far-off place.
SDL_Rect MakeRect(int x, int y, int w, int h) {
    // The casts are exact after clamping: x = 40000 becomes 32767, and w = -5 becomes 0.
    SDL_Rect r;
    r.x = static_cast<Sint16>(std::clamp(x, -32768, 32767));
    r.y = static_cast<Sint16>(std::clamp(y, -32768, 32767));
    r.w = static_cast<Uint16>(std::clamp(w, 0, 65535));
    r.h = static_cast<Uint16>(std::clamp(h, 0, 65535));
    return r;
}

SDL_Surface* NewSurface(int width, int height) {
    // A negative size gives nullptr, so the caller logs an error and throws.
    if (width < 0 || height < 0) return nullptr;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, ImageDepth, 0, 0, 0, 0);
}

uint32_t ReadPixel(const SDL_Surface* s, int x, int y) {
    // The row offset uses pitch, not width times bytes per pixel, because SDL may pad rows.
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch +
                       static_cast<size_t>(x) * s->format->BytesPerPixel;
    // Bytes are joined lowest address first. For 3 bytes 0x10 0x20 0x30 the value is 0x302010.
    switch (s->format->BytesPerPixel) {
        case 1: return p[0];
        case 2: return static_cast<uint32_t>(p[0] | (p[1] << 8));
        case 3: return static_cast<uint32_t>(p[0]) + 256u * p[1] + 65536u * p[2];
        case 4: return static_cast<uint32_t>(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        default: return 0;
    }
}

void WritePixel(SDL_Surface* s, int x, int y, uint32_t v) {
    uint8_t* p = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch +
                 static_cast<size_t>(x) * s->format->BytesPerPixel;
    // Each case writes its top byte and falls through to the lower ones, so a 3-byte pixel writes
    // p[2], p[1] and p[0].
    switch (s->format->BytesPerPixel) {
        case 4: p[3] = static_cast<uint8_t>(v >> 24); [[fallthrough]];
        case 3: p[2] = static_cast<uint8_t>(v >> 16); [[fallthrough]];
        case 2: p[1] = static_cast<uint8_t>(v >> 8); [[fallthrough]];
        case 1: p[0] = static_cast<uint8_t>(v); break;
        default: break;
    }
}

// Locks a surface for direct access while it lives (only when SDL wants it).
class TSurfaceLock {
public:
    explicit TSurfaceLock(SDL_Surface* s) : S(s) {
        // Ok is true when no lock is needed or the lock succeeded. Only a lock that was taken is
        // released in the destructor.
        Locked = SDL_MUSTLOCK(S) ? SDL_LockSurface(S) == 0 : false;
        Ok = !SDL_MUSTLOCK(S) || Locked;
    }
    ~TSurfaceLock() {
        if (Locked) SDL_UnlockSurface(S);
    }
    bool Ok = false;

private:
    SDL_Surface* S;
    bool Locked = false;
};

}  // namespace

// ---------------------------------------------------------------------------

TImage::TImage(int width, int height) {
    Surface = NewSurface(width, height);
    if (!Surface) {
        const std::string msg = "Cannot create surface (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        Log->Error(msg, kCreate);
        throw EImageError(msg);
    }
    // Filling with pixel value 0 over the whole surface (no rectangle) gives a black start.
    SDL_FillRect(Surface, nullptr, 0);
}

TImage::TImage(const std::string& specification) { LoadFromSpecification(specification); }

TImage::TImage(const TRawPicture& picture) {
    Log->Debug(std::to_string(picture.Width) + ", " + std::to_string(picture.Height) + ", " +
                   std::to_string(picture.Kind),
               "ImageUnit, TImage.CreateFromRawPicture");
    TakeRawPicture(picture);
    SetAnimationFields(picture);
}

TImage::TImage(TStream& greyMap, uint8_t red, uint8_t green, uint8_t blue) {
    // The stream position is restored on every exit, including the throw and the case where there
    // is no surface.
    const int64_t start = greyMap.Position();
    uint8_t head[4] = {};
    if (greyMap.Read(head, 4) == 4) {
        // The header holds two little-endian 16-bit values, width then height. For example, bytes
        // 40 01 20 00 give 320 x 32.
        const int w = head[0] | (head[1] << 8);
        const int h = head[2] | (head[3] << 8);
        if (w > 0 && h > 0) {
            Surface = NewSurface(w, h);
            if (!Surface) {
                greyMap.SetPosition(start);
                const std::string msg = "Cannot create surface (" + std::to_string(w) + "x" + std::to_string(h) + ")";
                Log->Error(msg, kCreate);
                throw EImageError(msg);
            }
            SDL_FillRect(Surface, nullptr, 0);
            // Grey levels missing at the end of a short map stay black.
            std::vector<uint8_t> row(static_cast<size_t>(w));
            // Each grey level is scaled once per colour channel. With red 200 and grey 128, 200 *
            // 128 / 255 gives 100. Grey 0 always maps to black.
            uint32_t colour[256];
            for (int g = 0; g < 256; ++g)
                colour[g] = SDL_MapRGB(Surface->format, static_cast<uint8_t>(red * g / 255),
                                       static_cast<uint8_t>(green * g / 255), static_cast<uint8_t>(blue * g / 255));
            TSurfaceLock lock(Surface);
            // If the lock fails, the surface keeps its black fill.
            if (lock.Ok) {
                for (int y = 0; y < h; ++y) {
                    // The row is cleared before each read, so bytes that a short read leaves
                    // unwritten count as grey 0.
                    std::fill(row.begin(), row.end(), 0);
                    greyMap.Read(row.data(), w);
                    for (int x = 0; x < w; ++x) WritePixel(Surface, x, y, colour[row[static_cast<size_t>(x)]]);
                }
            }
        }
    }
    greyMap.SetPosition(start);
}

TImage::~TImage() {
    // A surface that is not owned, such as one passed with owned false, is left for its owner.
    if (Surface && OwnsSurface) SDL_FreeSurface(Surface);
}

void TImage::SetSurface(SDL_Surface* surface, bool owned) {
    // The address comparison keeps a call that passes the current surface from freeing the surface
    // it is about to store.
    if (Surface && OwnsSurface && Surface != surface) SDL_FreeSurface(Surface);
    Surface = surface;
    OwnsSurface = owned;
}

void TImage::TakeRawPicture(const TRawPicture& picture) {
    // Three bytes per pixel are needed. A 4 x 2 picture needs at least 24 bytes.
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Pixels.size() < static_cast<size_t>(picture.Width) * picture.Height * 3)
        return;  // nothing to show: the image stays without a surface
    // The raw rows are blue, green, red bytes: a 24-bit surface over them with
    // the matching masks, converted once to the image depth.
    SDL_Surface* raw = SDL_CreateRGBSurfaceFrom(const_cast<uint8_t*>(picture.Pixels.data()), picture.Width,
                                                picture.Height, 24, picture.Width * 3, 0xFF0000, 0x00FF00,
                                                0x0000FF, 0);
    // The wrapper surface borrows picture.Pixels and does not copy it, so it is freed right after
    // the blit while the picture is still alive.
    if (!raw) {
        const std::string msg =
            "Cannot create surface (" + std::to_string(picture.Width) + "x" + std::to_string(picture.Height) + ")";
        Log->Error(msg, kCreate);
        throw EImageError(msg);
    }
    SDL_Surface* s = NewSurface(picture.Width, picture.Height);
    if (!s) {
        SDL_FreeSurface(raw);
        const std::string msg =
            "Cannot create surface (" + std::to_string(picture.Width) + "x" + std::to_string(picture.Height) + ")";
        Log->Error(msg, kCreate);
        throw EImageError(msg);
    }
    // The blit converts the 24-bit BGR rows into the ImageDepth format of the new surface.
    SDL_BlitSurface(raw, nullptr, s, nullptr);
    SDL_FreeSurface(raw);
    SetSurface(s, true);
}

void TImage::SetAnimationFields(const TRawPicture& picture) {
    // The width passed is 0 when there is no surface.
    const TAnimationFields a = picture.AnimationFields(Width());
    if (a.TooManyFrames)
        Log->Warning("More frames than pixel columns! (" + std::to_string(picture.AnimationFrames()) + ")", kCreate);
    Animated = a.Animated;
    RandomStart = a.RandomStart;
    Looped = a.Looped;
    Stopped = a.Stopped;
    ColorKeyed = a.ColorKeyed;
    FrameCount = a.FrameCount;
    Delay = a.Delay;
    Pause = a.Pause;
    StartFrame = 0;
    // With the colour key set, pixel value 0 is skipped when this surface is blitted.
    if (ColorKeyed && Surface) SDL_SetColorKey(Surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
}

void TImage::LoadFromSpecification(const std::string& specification) {
    Log->Debug("LoadImage(" + specification + ")", kCreate);
    std::string name, commands;
    TFrameList ranges;
    SplitPictureSpecification(specification, name, commands, ranges);
    Log->Debug("Before loading...", kCreate);
    TRawPicture raw;
    raw.ReadFile(name);
    Log->Debug("After loading...", kCreate);
    // A width of 0 signals that the read failed. The image then keeps no surface and its cleared
    // animation fields.
    if (raw.Width == 0) {
        Log->Debug("Loading failed.", kCreate);
        return;
    }
    Log->Debug("Load ok. (" + std::to_string(raw.Width) + "x" + std::to_string(raw.Height) + ")", kCreate);
    if (!commands.empty()) {
        raw.MultiTransform(commands);
        Log->Debug("After transforming rawpicture.", kCreate);
    }
    // Creation errors end here, so constructing from a specification does not throw. The image is
    // just left without a surface.
    try {
        TakeRawPicture(raw);
    } catch (const EImageError&) {
        Log->Debug("Loading failed.", kCreate);  // the error entry is written already
        return;
    }
    // This must follow TakeRawPicture, because the frame fields depend on the surface width.
    // ClipToFrames in turn needs FrameCount from here.
    SetAnimationFields(raw);
    Log->Debug("After converting to image...", kCreate);
    if (Animated && !ranges.empty()) {
        ClipToFrames(ranges);
        Log->Debug("After clipping...", kCreate);
    } else {
        Log->Debug("No clipping.", kCreate);
    }
}

void TImage::ClipToFrames(const TFrameList& ranges) {
    // For example, a 100-pixel strip with 4 frames gives fw = 25.
    const int fw = Width() / FrameCount;
    const int h = Height();
    const int64_t n = FramesIn(ranges);
    if (!FrameCutFits(ranges, fw)) {
        Log->Warning("Too many frames to cut! (" + std::to_string(n) + ")", kCreate);
        return;
    }
    SDL_Surface* s = NewSurface(static_cast<int>(n * fw), h);
    if (!s) {
        Log->Error("Cannot create surface (" + std::to_string(n * fw) + "x" + std::to_string(h) + ")", kCreate);
        return;
    }
    SDL_FillRect(s, nullptr, 0);
    // Copy without the colour key, so every pixel arrives as it is.
    const bool keyed = (Surface->flags & SDL_SRCCOLORKEY) != 0;
    // The old surface's key is not put back, because SetSurface replaces that surface a few lines
    // below.
    if (keyed) SDL_SetColorKey(Surface, 0, 0);
    int column = 0;
    for (const TFrameCut& c : ranges) {
        // For ranges 1..2 and 6..6 with FrameCount 4: frames 1 and 2 fill columns 0 and 1. Range
        // 6..6 lies past the strip, so column 2 stays black. The column counter still moves on by
        // each range's full count.
        const int count = c.Last - c.First + 1;
        // Frames beyond the strip stay black in the new surface.
        if (c.First < FrameCount) {
            // A range that runs off the end is cut short. Range 3..5 with 4 frames copies only
            // frame 3.
            const int have = std::min(count, FrameCount - c.First);
            SDL_Rect src = MakeRect(fw * c.First, 0, fw * have, h);
            SDL_Rect dst = MakeRect(column * fw, 0, 0, 0);
            SDL_BlitSurface(Surface, &src, s, &dst);
        }
        column += count;
    }
    if (ColorKeyed) SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    SetSurface(s, true);
    // FrameCount becomes the number of cut frames, so FrameWidth still returns fw.
    FrameCount = static_cast<int32_t>(n);
}

// ---------------------------------------------------------------------------
// Drawing

void TImage::Draw(int x, int y, const TImage* source) {
    if (!Surface || !source || !source->Surface) return;
    SDL_Rect dst = MakeRect(x, y, 0, 0);
    // SDL_UpperBlit clips to the destination and uses the whole source size. The zero size in dst
    // is ignored.
    SDL_UpperBlit(source->Surface, nullptr, Surface, &dst);
}

void TImage::CopyFrom(int x, int y, int sourceX, int sourceY, int width, int height, const TImage* source) {
    // The size checks come first, because MakeRect would turn a negative size into 0, and SDL
    // treats a 0-size source rectangle differently.
    if (!Surface || !source || !source->Surface || width <= 0 || height <= 0) return;
    SDL_Rect src = MakeRect(sourceX, sourceY, width, height);
    SDL_Rect dst = MakeRect(x, y, 0, 0);
    SDL_UpperBlit(source->Surface, &src, Surface, &dst);
}

void TImage::FillRectValue(int x, int y, int width, int height, uint32_t pixel) {
    if (!Surface || width <= 0 || height <= 0) return;
    SDL_Rect r = MakeRect(x, y, width, height);
    SDL_FillRect(Surface, &r, pixel);
}

void TImage::FillRect(int x, int y, int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    if (!Surface) return;
    FillRectValue(x, y, width, height, SDL_MapRGB(Surface->format, red, green, blue));
}

void TImage::FrameRect(int x, int y, int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    // The rectangle is drawn as four 1-pixel strips: top, right, left and bottom. With x = 10 and
    // width = 5, the right strip is at x = 14. Strips overlap at the corners.
    FillRect(x, y, width, 1, red, green, blue);
    FillRect(x + width - 1, y, 1, height, red, green, blue);
    FillRect(x, y, 1, height, red, green, blue);
    FillRect(x, y + height - 1, width, 1, red, green, blue);
}

void TImage::VerticalLine(int x, int y, int height, uint8_t red, uint8_t green, uint8_t blue) {
    FillRect(x, y, 1, height, red, green, blue);
}

void TImage::DrawFile(int x, int y, const std::string& specification) {
    TImage temp(specification);
    Draw(x, y, &temp);
}

uint32_t TImage::GetPixel(int x, int y) const {
    // The bounds check comes before locking, so off-surface reads never touch the pixel memory.
    if (!Surface || x < 0 || y < 0 || x >= Surface->w || y >= Surface->h) return 0;
    TSurfaceLock lock(Surface);
    if (!lock.Ok) return 0;
    // The value is in the surface's own format, so it can be compared with MapRGB of the same
    // image.
    return ReadPixel(Surface, x, y);
}

uint32_t TImage::MapRGB(uint8_t red, uint8_t green, uint8_t blue) const {
    return Surface ? SDL_MapRGB(Surface->format, red, green, blue) : 0;
}

// ---------------------------------------------------------------------------
// TMask

TMask::TMask(const TImage* image, uint8_t value) {
    if (!image || !image->Surface) return;
    SDL_Surface* s = image->Surface;
    Width = s->w;
    Height = s->h;
    // The map is zero-filled at full size first, so a failed lock still leaves Width * Height
    // bytes.
    Data.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
    TSurfaceLock lock(s);
    if (!lock.Ok) {
        Log->Warning("Can't lock surface", "MaskUnit, CreateFromImage");
        return;  // the bytes stay 0
    }
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (ReadPixel(s, x, y) != 0) Data[static_cast<size_t>(y) * Width + x] = value;
}

uint8_t TMask::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
    // The bytes are stored row after row, so (x, y) sits at y * Width + x.
    return Data[static_cast<size_t>(y) * Width + x];
}
