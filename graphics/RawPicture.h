// RawPictureUnit: a picture as it comes out of a file, as 24-bit rows (blue,
// green, red per pixel, top row first), plus the extra bytes some formats
// carry (animation headers, a font's character table). Seven file formats are
// read, chosen by extension, and a small command language transforms the
// picture (mirror, rotate, invert, double), frame by frame when it is animated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TStream;

// What the info bytes mean.
constexpr int32_t RAW_KIND_NONE = 0;
constexpr int32_t RAW_KIND_ANIMATION = 1;           // 2-byte animation header
constexpr int32_t RAW_KIND_ANIMATION_EX = 2;        // 16-byte extended animation header
constexpr int32_t RAW_KIND_CHARSET = 3;             // 32-byte character table + records
constexpr int32_t RAW_KIND_OTHER = 255;             // identification field of any other length

// Readers refuse pictures larger than this (either side, and in total); the
// limits keep every surface made from a picture within SDL's 16-bit fields.
constexpr int32_t RAW_MAX_SIDE = 16383;
constexpr int64_t RAW_MAX_PIXELS = 16 * 1024 * 1024;

// Whether data for fillable pixels is enough for a picture of that many
// pixels. A file cut short is still read, with black for the pixels it
// lacks, unless the data could not fill even half of the picture and more
// than a small picture's worth (4096 pixels) is missing: then the header is
// taken for damage, so that a few bytes never make a picture of megabytes.
bool PictureDataSuffices(int64_t pixels, int64_t fillable);

// The global palette (red, green, blue per entry); the KEP reader paints with it.
extern uint8_t GlobalPalette[256][3];
// The built-in table the global palette starts from.
extern const uint8_t DefaultPalette[256][3];

struct TFrameCut {
    int32_t First = 0;  // both inclusive, counted from 0
    int32_t Last = 0;
};
using TFrameList = std::vector<TFrameCut>;

// Parses the "[a..b]" frame ranges out of a file specification; the
// specification is left without them. Ranges whose first frame is not a
// number (or below 0) are dropped; a last below first becomes first.
TFrameList ExtractFrameRanges(std::string& specification);
// Splits a picture specification "name[frames]...:commands" into the file
// name, the transformation commands and the frame ranges.
void SplitPictureSpecification(const std::string& specification, std::string& file, std::string& commands,
                               TFrameList& ranges);
// The frames the ranges name, and whether cutting them from frames of the
// given width stays within the widest picture an image may have.
int64_t FramesIn(const TFrameList& ranges);
bool FrameCutFits(const TFrameList& ranges, int frameWidth);

// The animation facts of a picture's header (kinds 1 and 2).
struct TAnimationFields {
    bool Animated = false, RandomStart = false, Looped = false, Stopped = false, ColorKeyed = false;
    bool TooManyFrames = false;  // more frames than pixel columns: counts as one picture
    int32_t FrameCount = 0, Delay = 0, Pause = 0;
};

class TRawPicture {
public:
    TRawPicture() = default;                 // TRawPicture.Create: empty
    TRawPicture(int32_t width, int32_t height);  // TRawPicture.CreateSize: black pixels, kind 0

    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;  // Width * Height * 3 bytes, B G R, top row first
    int32_t Kind = RAW_KIND_NONE;
    std::vector<uint8_t> Info;

    // Reads the file with the reader its extension names (".ZL" is ignored for
    // the choice). Unknown extensions log an error and leave the picture alone.
    void ReadFile(const std::string& fileName);

    // File forms: add the default extension, open through the stream opener.
    void ReadBMP(const std::string& fileName);
    void ReadCEL(const std::string& fileName);
    void ReadMI(const std::string& fileName);
    void ReadTGA(const std::string& fileName);
    void ReadKEP(const std::string& fileName);
    void ReadK16(const std::string& fileName);
    void ReadGSD(const std::string& fileName);

    // Stream forms: read one picture from the stream's current position.
    void ReadBMPStream(TStream& stream);
    void ReadCELStream(TStream& stream);
    void ReadMIStream(TStream& stream);
    void ReadTGAStream(TStream& stream);
    void ReadKEPStream(TStream& stream);
    void ReadK16Stream(TStream& stream);
    void ReadGSDStream(TStream& stream);

    // The info byte at index, 0 outside the info.
    uint8_t InfoByte(int index) const;
    // Frame count from the animation header (kinds 1 and 2), else 0.
    int32_t AnimationFrames() const;
    // The header's animation facts for a picture of that width.
    TAnimationFields AnimationFields(int32_t width) const;

    // Applies the commands (H V I R r, D doubles), frame by frame when animated.
    void MultiTransform(const std::string& commands);
    // Applies the commands to the whole picture, one character at a time.
    void MultiTransformEx(const std::string& commands);

    // Single transformations.
    void MirrorHorizontal();
    void MirrorVertical();
    void Invert();
    void RotateClockwise();
    void RotateCounterClockwise();
    bool Double();  // false (and nothing changes) when the result would be too large

    // Pixel access (B, G, R); no check beyond the buffer's bounds: out of range
    // reads give 0 and writes do nothing.
    uint32_t PixelBGR(int x, int y) const;  // 0xRRGGBB
    void SetPixelBGR(int x, int y, uint32_t rgb);

    // Replaces size and pixels (black); kind and info stay. False when the
    // size is not acceptable (then the picture becomes empty).
    bool Allocate(int32_t width, int32_t height);
    void Clear();  // back to an empty picture
};

// Module start: copies the default palette into the global palette.
void RawPictureUnitStart();
