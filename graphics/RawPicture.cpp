/*
 * Reads pictures from several file forms into a TRawPicture: three bytes per pixel, row by row,
 * top row first, written in the order the decoders call bgr. Each stream reader first copies the
 * rest of the stream into a TByteReader and checks the form's signature. It then passes the
 * header's size to TakeSize, which empties the picture when the size is impossible or the data
 * cannot fill it. Next it sets Kind and Info and decodes. ReadFile chooses the reader from the
 * file's extension, and ReadNamed opens the file through StreamOpener. MultiTransform then applies
 * command letters to the whole picture or to each animation frame, with the doublings last. KEP
 * pictures look their colours up in GlobalPalette, which RawPictureUnitStart fills.
 */
#include "RawPicture.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Logger.h"
#include "QVStream.h"
#include "Stream.h"
#include "Toolbox.h"

// The palette that KEP pixel indices go through. Each entry is read back to front, so its third
// byte becomes the pixel's first byte. RawPictureUnitStart resets it to DefaultPalette.
uint8_t GlobalPalette[256][3];

// 256 entries of three bytes, copied whole into GlobalPalette by RawPictureUnitStart.
const uint8_t DefaultPalette[256][3] = {
    {0x00, 0x00, 0x00}, {0xFC, 0xFC, 0xFC}, {0x20, 0x50, 0xD8}, {0xF0, 0x28, 0x14}, {0x50, 0xF0, 0x28}, {0xDC, 0xDC, 0x28}, {0xF0, 0x50, 0xF0}, {0x28, 0xE0, 0xF0},
    {0x84, 0x14, 0x18}, {0x00, 0x78, 0x28}, {0x74, 0x78, 0x28}, {0x78, 0x08, 0x74}, {0x28, 0x78, 0x80}, {0x80, 0x00, 0xF0}, {0x14, 0x80, 0xF0}, {0xF0, 0x28, 0x78},
    {0x94, 0x34, 0x58}, {0x98, 0x3C, 0x5C}, {0x9C, 0x44, 0x64}, {0xA0, 0x4C, 0x6C}, {0xA4, 0x54, 0x74}, {0xA8, 0x5C, 0x7C}, {0xAC, 0x64, 0x80}, {0xF0, 0xC4, 0x18},
    {0xF0, 0xC8, 0x30}, {0xF0, 0xD0, 0x44}, {0xF0, 0xD4, 0x5C}, {0xF0, 0xDC, 0x70}, {0xF0, 0xE0, 0x88}, {0xF0, 0xE4, 0x9C}, {0xF0, 0xEC, 0xB4}, {0xF0, 0xF0, 0xC8},
    {0x24, 0x00, 0x00}, {0x34, 0x04, 0x00}, {0x40, 0x04, 0x04}, {0x50, 0x08, 0x04}, {0x5C, 0x0C, 0x04}, {0x6C, 0x0C, 0x08}, {0x7C, 0x10, 0x08}, {0x88, 0x14, 0x08},
    {0x98, 0x14, 0x0C}, {0xA4, 0x18, 0x0C}, {0xB4, 0x1C, 0x0C}, {0xC4, 0x1C, 0x10}, {0xD0, 0x20, 0x10}, {0xE0, 0x24, 0x10}, {0xEC, 0x24, 0x14}, {0xF0, 0x28, 0x14},
    {0x28, 0x50, 0x1C}, {0x30, 0x58, 0x2C}, {0x3C, 0x60, 0x38}, {0x44, 0x68, 0x48}, {0x4C, 0x70, 0x58}, {0x58, 0x78, 0x68}, {0x60, 0x80, 0x74}, {0x68, 0x88, 0x84},
    {0x74, 0x90, 0x94}, {0x7C, 0x98, 0xA4}, {0x84, 0xA0, 0xB0}, {0x90, 0xA8, 0xC0}, {0x98, 0xB0, 0xD0}, {0xA0, 0xB8, 0xE0}, {0xAC, 0xC0, 0xEC}, {0xB4, 0xC8, 0xFC},
    {0xF0, 0x28, 0x14}, {0xF0, 0x30, 0x24}, {0xF0, 0x3C, 0x30}, {0xF0, 0x44, 0x40}, {0xF0, 0x4C, 0x50}, {0xF0, 0x58, 0x5C}, {0xF0, 0x60, 0x6C}, {0xF0, 0x68, 0x7C},
    {0xF0, 0x74, 0x88}, {0xF0, 0x7C, 0x98}, {0xF0, 0x84, 0xA8}, {0xF0, 0x90, 0xB4}, {0xF0, 0x98, 0xC4}, {0xF0, 0xA0, 0xD4}, {0xF0, 0xAC, 0xE0}, {0xF0, 0xB4, 0xF0},
    {0xFC, 0xA8, 0x8C}, {0xF4, 0xA0, 0x84}, {0xEC, 0x9C, 0x80}, {0xE8, 0x94, 0x78}, {0xE0, 0x90, 0x70}, {0xD8, 0x88, 0x6C}, {0xD0, 0x84, 0x64}, {0xC8, 0x7C, 0x5C},
    {0xC4, 0x78, 0x58}, {0xBC, 0x70, 0x50}, {0xB4, 0x6C, 0x48}, {0xAC, 0x64, 0x44}, {0xA4, 0x60, 0x3C}, {0xA0, 0x58, 0x34}, {0x98, 0x54, 0x30}, {0x90, 0x4C, 0x28},
    {0x00, 0x2C, 0x00}, {0x04, 0x38, 0x04}, {0x0C, 0x48, 0x04}, {0x10, 0x54, 0x08}, {0x14, 0x60, 0x0C}, {0x1C, 0x6C, 0x0C}, {0x20, 0x7C, 0x10}, {0x24, 0x88, 0x14},
    {0x2C, 0x94, 0x14}, {0x30, 0xA0, 0x18}, {0x34, 0xB0, 0x1C}, {0x3C, 0xBC, 0x1C}, {0x40, 0xC8, 0x20}, {0x44, 0xD4, 0x24}, {0x4C, 0xE4, 0x24}, {0x50, 0xF0, 0x28},
    {0xD8, 0xB8, 0xF0}, {0xD0, 0xB0, 0xE4}, {0xC4, 0xA4, 0xDC}, {0xBC, 0x9C, 0xD0}, {0xB4, 0x90, 0xC4}, {0xA8, 0x88, 0xB8}, {0xA0, 0x80, 0xB0}, {0x98, 0x74, 0xA4},
    {0x8C, 0x6C, 0x98}, {0x84, 0x60, 0x8C}, {0x7C, 0x58, 0x84}, {0x70, 0x50, 0x78}, {0x68, 0x44, 0x70}, {0x60, 0x3C, 0x60}, {0x54, 0x30, 0x58}, {0x4C, 0x28, 0x4C},
    {0x30, 0x50, 0xE0}, {0x38, 0x58, 0xE0}, {0x40, 0x60, 0xE4}, {0x48, 0x6C, 0xE4}, {0x54, 0x74, 0xE4}, {0x5C, 0x7C, 0xE4}, {0x64, 0x84, 0xE8}, {0x6C, 0x8C, 0xE8},
    {0x74, 0x98, 0xE8}, {0x7C, 0xA0, 0xE8}, {0x84, 0xA8, 0xEC}, {0x8C, 0xB0, 0xEC}, {0x98, 0xB8, 0xEC}, {0xA0, 0xC4, 0xEC}, {0xA8, 0xCC, 0xF0}, {0xB0, 0xD4, 0xF0},
    {0x54, 0x2C, 0x08}, {0x5C, 0x34, 0x08}, {0x64, 0x3C, 0x08}, {0x6C, 0x44, 0x08}, {0x74, 0x4C, 0x04}, {0x7C, 0x54, 0x04}, {0x84, 0x5C, 0x04}, {0x8C, 0x64, 0x04},
    {0x98, 0x70, 0x04}, {0xA0, 0x78, 0x04}, {0xA8, 0x80, 0x04}, {0xB0, 0x88, 0x04}, {0xB8, 0x90, 0x00}, {0xC0, 0x98, 0x00}, {0xC8, 0xA0, 0x00}, {0xD0, 0xA8, 0x00},
    {0x00, 0x28, 0xFC}, {0x00, 0x28, 0xF4}, {0x00, 0x28, 0xF0}, {0x00, 0x28, 0xE8}, {0x00, 0x24, 0xE0}, {0x00, 0x24, 0xD8}, {0x00, 0x24, 0xD4}, {0x00, 0x24, 0xCC},
    {0x00, 0x24, 0xC4}, {0x00, 0x24, 0xC0}, {0x00, 0x20, 0xB8}, {0x00, 0x20, 0xB0}, {0x00, 0x20, 0xA8}, {0x00, 0x20, 0xA4}, {0x00, 0x20, 0x9C}, {0x00, 0x20, 0x94},
    {0x00, 0x1C, 0x90}, {0x00, 0x1C, 0x88}, {0x00, 0x1C, 0x80}, {0x00, 0x1C, 0x7C}, {0x00, 0x1C, 0x74}, {0x00, 0x1C, 0x6C}, {0x00, 0x18, 0x64}, {0x00, 0x18, 0x60},
    {0x00, 0x18, 0x58}, {0x00, 0x18, 0x50}, {0x00, 0x18, 0x4C}, {0x00, 0x18, 0x44}, {0x00, 0x14, 0x3C}, {0x00, 0x14, 0x34}, {0x00, 0x14, 0x30}, {0x00, 0x14, 0x28},
    {0x7C, 0x28, 0x7C}, {0x84, 0x2C, 0x84}, {0x8C, 0x2C, 0x8C}, {0x94, 0x30, 0x94}, {0x9C, 0x34, 0x9C}, {0xA4, 0x34, 0xA4}, {0xAC, 0x38, 0xAC}, {0xB4, 0x3C, 0xB4},
    {0xB8, 0x3C, 0xB8}, {0xC0, 0x40, 0xC0}, {0xC8, 0x44, 0xC8}, {0xD0, 0x44, 0xD0}, {0xD8, 0x48, 0xD8}, {0xE0, 0x4C, 0xE0}, {0xE8, 0x4C, 0xE8}, {0xF0, 0x50, 0xF0},
    {0x28, 0x7C, 0x7C}, {0x28, 0x84, 0x84}, {0x28, 0x8C, 0x8C}, {0x28, 0x94, 0x94}, {0x28, 0x9C, 0x9C}, {0x28, 0xA4, 0xA4}, {0x28, 0xAC, 0xAC}, {0x28, 0xB4, 0xB4},
    {0x28, 0xC0, 0xBC}, {0x28, 0xC8, 0xC4}, {0x28, 0xD0, 0xCC}, {0x28, 0xD8, 0xD4}, {0x28, 0xE0, 0xDC}, {0x28, 0xE8, 0xE4}, {0x28, 0xF0, 0xEC}, {0x28, 0xF8, 0xF4},
    {0xF0, 0xF0, 0xF0}, {0xE8, 0xE8, 0xE8}, {0xE0, 0xE0, 0xE0}, {0xD8, 0xD8, 0xD8}, {0xD4, 0xD4, 0xD4}, {0xCC, 0xCC, 0xCC}, {0xC4, 0xC4, 0xC4}, {0xBC, 0xBC, 0xBC},
    {0xB4, 0xB4, 0xB4}, {0xAC, 0xAC, 0xAC}, {0xA8, 0xA8, 0xA8}, {0xA0, 0xA0, 0xA0}, {0x98, 0x98, 0x98}, {0x90, 0x90, 0x90}, {0x88, 0x88, 0x88}, {0x80, 0x80, 0x80},
    {0x7C, 0x7C, 0x7C}, {0x74, 0x74, 0x74}, {0x6C, 0x6C, 0x6C}, {0x64, 0x64, 0x64}, {0x5C, 0x5C, 0x5C}, {0x54, 0x54, 0x54}, {0x50, 0x50, 0x50}, {0x48, 0x48, 0x48},
    {0x40, 0x40, 0x40}, {0x38, 0x38, 0x38}, {0x30, 0x30, 0x30}, {0x28, 0x28, 0x28}, {0x24, 0x24, 0x24}, {0x1C, 0x1C, 0x1C}, {0x14, 0x14, 0x14}, {0x0C, 0x0C, 0x0C},
};

namespace {

// Prefix of every log source in this file. Src adds the method name, so Src("ReadBMP") gives
// "RawPictureUnit, TRawPicture.ReadBMP".
const char* const kSource = "RawPictureUnit, TRawPicture.";

std::string Src(const char* method) { return std::string(kSource) + method; }

// The rest of a stream as bytes, read with a cursor that never runs past the
// end: every reader works on this copy, so a header that promises more than
// the file holds can never lead to a read outside the data.
class TByteReader {
public:
    // Reads from the stream's current position to its end. When Read returns fewer bytes than
    // asked, the buffer shrinks to what arrived, so Size and every bounds check rest on the bytes
    // actually held. A position past the end gives an empty buffer, not a negative size.
    explicit TByteReader(TStream& stream) : Stream(stream) {
        Start = stream.Position();
        const int64_t n = std::max<int64_t>(0, stream.Size() - Start);
        Bytes.resize(static_cast<size_t>(n));
        if (n > 0) Bytes.resize(static_cast<size_t>(stream.Read(Bytes.data(), n)));
    }
    // Leaves the stream just after the bytes that were used.
    ~TByteReader() { Stream.SetPosition(Start + static_cast<int64_t>(Pos)); }

    size_t Size() const { return Bytes.size(); }
    size_t Left() const { return Bytes.size() - Pos; }
    size_t Position() const { return Pos; }
    // Moves to an offset from the picture's start; false when outside the data.
    bool SeekTo(int64_t offset) {
        // An offset equal to the size is accepted: the cursor then sits at the end with nothing
        // left, and the next Get or Take fails.
        if (offset < 0 || offset > static_cast<int64_t>(Bytes.size())) return false;
        Pos = static_cast<size_t>(offset);
        return true;
    }
    bool Has(size_t n) const { return Left() >= n; }
    // Copies n bytes; false (and nothing copied) when fewer are left.
    bool Get(void* out, size_t n) {
        if (!Has(n)) return false;
        std::memcpy(out, Bytes.data() + Pos, n);
        Pos += n;
        return true;
    }
    // Reads n bytes in place; null when fewer are left.
    const uint8_t* Take(size_t n) {
        if (!Has(n)) return nullptr;
        const uint8_t* p = Bytes.data() + Pos;
        Pos += n;
        return p;
    }
    bool U8(uint8_t& v) { return Get(&v, 1); }
    // Little-endian: the bytes 0x34, 0x12 give 0x1234. When fewer than two bytes are left, v is
    // untouched and the cursor does not move.
    bool U16(uint16_t& v) {
        const uint8_t* p = Take(2);
        if (!p) return false;
        v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return true;
    }
    // Little-endian like U16: the bytes 0x78, 0x56, 0x34, 0x12 give 0x12345678.
    bool U32(uint32_t& v) {
        const uint8_t* p = Take(4);
        if (!p) return false;
        v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
            (static_cast<uint32_t>(p[3]) << 24);
        return true;
    }
    // Reads at an absolute offset without moving the cursor. A field past the end reads as 0, so a
    // caller that wants real values checks Has first, as ReadBMPStream does.
    uint16_t PeekU16(size_t at) const {
        return at + 2 <= Bytes.size() ? static_cast<uint16_t>(Bytes[at] | (Bytes[at + 1] << 8)) : 0;
    }
    uint32_t PeekU32(size_t at) const {
        if (at + 4 > Bytes.size()) return 0;
        return static_cast<uint32_t>(Bytes[at]) | (static_cast<uint32_t>(Bytes[at + 1]) << 8) |
               (static_cast<uint32_t>(Bytes[at + 2]) << 16) | (static_cast<uint32_t>(Bytes[at + 3]) << 24);
    }

private:
    TStream& Stream;
    int64_t Start = 0;
    std::vector<uint8_t> Bytes;
    size_t Pos = 0;
};

void WarnTruncated(const char* method) { Log->Warning("Picture data ends early!", Src(method)); }

// The flush puts the line out at once, even when standard output is buffered.
void StdOutLine(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// 16-bit pixels.
void Decode565(uint16_t w, uint8_t* bgr) {
    bgr[2] = static_cast<uint8_t>((w & 0xF800) >> 8);
    bgr[1] = static_cast<uint8_t>((w & 0x07E0) >> 3);
    bgr[0] = static_cast<uint8_t>((w & 0x001F) << 3);
}
// Bit 15 is ignored, and each 5-bit field goes to the top of its byte: 0x7FFF gives 0xF8 in all
// three bytes.
void Decode1555(uint16_t w, uint8_t* bgr) {
    bgr[2] = static_cast<uint8_t>((w & 0x7C00) >> 7);
    bgr[1] = static_cast<uint8_t>((w & 0x03E0) >> 2);
    bgr[0] = static_cast<uint8_t>((w & 0x001F) << 3);
}

}  // namespace

// Must run before a KEP picture is read with the default colours. Running it again undoes any
// change made to GlobalPalette.
void RawPictureUnitStart() { std::memcpy(GlobalPalette, DefaultPalette, sizeof GlobalPalette); }

// ---------------------------------------------------------------------------
// Basics

TRawPicture::TRawPicture(int32_t width, int32_t height) { Allocate(width, height); }

// shrink_to_fit hands the pixel memory back. A failed Allocate only empties the vector and keeps
// Kind and Info.
void TRawPicture::Clear() {
    Width = Height = 0;
    Pixels.clear();
    Pixels.shrink_to_fit();
    Kind = RAW_KIND_NONE;
    Info.clear();
}

// The area is computed in 64 bits, so two large sides cannot overflow before the RAW_MAX_PIXELS
// test. On success every pixel is black: a 640 x 480 picture takes 921600 bytes. Kind and Info are
// never touched here.
bool TRawPicture::Allocate(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > RAW_MAX_SIDE || height > RAW_MAX_SIDE ||
        static_cast<int64_t>(width) * height > RAW_MAX_PIXELS) {
        Width = Height = 0;
        Pixels.clear();
        return false;
    }
    Width = width;
    Height = height;
    Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    return true;
}

// An index outside Info reads as 0, so a short or empty Info field counts as all-zero flags and no
// frames.
uint8_t TRawPicture::InfoByte(int index) const {
    return (index < 0 || index >= static_cast<int>(Info.size())) ? 0 : Info[static_cast<size_t>(index)];
}

// Info byte 1 holds four flag bits in its high nibble and the high part of the frame count in its
// low nibble. Delay and pause exist only in the 16-byte form. For example, 5 frames on a strip 4
// pixels wide set TooManyFrames, so FrameCount becomes 0 and Animated false.
TAnimationFields TRawPicture::AnimationFields(int32_t width) const {
    TAnimationFields a;
    if (Kind != RAW_KIND_ANIMATION && Kind != RAW_KIND_ANIMATION_EX) return a;
    const uint8_t flags = InfoByte(1);
    a.Looped = (flags & 0x10) != 0;
    a.RandomStart = (flags & 0x20) != 0;
    a.ColorKeyed = (flags & 0x40) != 0;
    a.Stopped = (flags & 0x80) != 0;
    a.FrameCount = AnimationFrames();
    if (Kind == RAW_KIND_ANIMATION_EX) {
        a.Delay = InfoByte(2);
        a.Pause = InfoByte(3);
    }
    // Frames narrower than a pixel cannot be drawn: such a strip counts as one picture.
    if (a.FrameCount > width) {
        a.TooManyFrames = true;
        a.FrameCount = 0;
    }
    a.Animated = a.FrameCount > 0;
    return a;
}

namespace {
// A number as the frame ranges take it: the whole text, else -1.
int32_t RangeNumber(const std::string& text) {
    // from_chars accepts a leading minus, so "-3" gives -3, which the caller drops like any
    // negative value. "3x", "", "+3", " 3" and numbers too large for int32 all give -1.
    int32_t v = -1;
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || text.empty()) return -1;
    return v;
}
}  // namespace

// Removes every bracket group from spec, in place and from left to right. It stops at a '[' that
// has no ']' after it and leaves the rest of the text alone. Example: "pic.tga[2..4][7]" leaves
// "pic.tga" and gives {2,4} and {7,7}. "[5..2]" gives {5,5}, "[3..]" gives {3,3}, and "[..3]"
// gives nothing.
TFrameList ExtractFrameRanges(std::string& spec) {
    TFrameList list;
    for (;;) {
        const size_t open = spec.find('[');
        if (open == std::string::npos) break;
        const size_t close = spec.find(']', open + 1);
        if (close == std::string::npos) break;
        const std::string text = spec.substr(open + 1, close - open - 1);
        // The group is erased before it is parsed, so a group that names no frame still disappears
        // from the file name.
        spec.erase(open, close - open + 1);
        TFrameCut cut;
        const size_t dots = text.find("..");
        if (dots != std::string::npos) {
            cut.First = RangeNumber(text.substr(0, dots));
            cut.Last = RangeNumber(text.substr(dots + 2));
        } else {
            cut.First = cut.Last = RangeNumber(text);
        }
        // A first frame that is not a number (or negative) names no frame.
        if (cut.First < 0) continue;
        if (cut.Last < cut.First) cut.Last = cut.First;
        list.push_back(cut);
    }
    return list;
}

// The bracket groups come out first, so "pic.tga:HV[1..2]" gives the file "pic.tga", the commands
// "HV" and the range {1,2}. Only the first colon is looked at, and a colon in the first or second
// place never splits.
void SplitPictureSpecification(const std::string& specification, std::string& file, std::string& commands,
                               TFrameList& ranges) {
    std::string spec = specification;
    ranges = ExtractFrameRanges(spec);
    file = spec;
    commands.clear();
    const size_t colon = spec.find(':');
    if (colon != std::string::npos && colon > 1) {  // "C:pic.tga" is a drive, not a command text
        file = spec.substr(0, colon);
        commands = spec.substr(colon + 1);
    }
}

// Summed in 64 bits, so huge ranges cannot overflow. {2,4} and {7,7} give 3 + 1 = 4 frames.
int64_t FramesIn(const TFrameList& ranges) {
    int64_t n = 0;
    for (const TFrameCut& c : ranges) n += int64_t(c.Last) - c.First + 1;
    return n;
}

// The frames that the cuts select, laid side by side, must make a strip at most 16383 pixels wide.
// For example, 4 frames of width 32 give 128, which fits.
bool FrameCutFits(const TFrameList& ranges, int frameWidth) { return FramesIn(ranges) * frameWidth <= 16383; }

// A 12-bit count: the low nibble of Info[1] times 256, plus Info[0]. Info[0] = 0x2C and Info[1] =
// 0x11 give 300 frames, with the looped flag also set. The result lies in 0..4095.
int32_t TRawPicture::AnimationFrames() const {
    if (Kind != RAW_KIND_ANIMATION && Kind != RAW_KIND_ANIMATION_EX) return 0;
    return (InfoByte(1) & 0x0F) * 256 + InfoByte(0);
}

// Outside the picture the answer is 0. The first stored byte becomes the lowest byte of the
// result.
uint32_t TRawPicture::PixelBGR(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 3;
    return static_cast<uint32_t>(Pixels[i]) | (static_cast<uint32_t>(Pixels[i + 1]) << 8) |
           (static_cast<uint32_t>(Pixels[i + 2]) << 16);
}

// Writes the low three bytes of rgb, lowest byte first, the reverse of PixelBGR. A point outside
// the picture changes nothing.
void TRawPicture::SetPixelBGR(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 3;
    Pixels[i] = static_cast<uint8_t>(rgb);
    Pixels[i + 1] = static_cast<uint8_t>(rgb >> 8);
    Pixels[i + 2] = static_cast<uint8_t>(rgb >> 16);
}

// The data is enough when it covers at least half the pixels, or leaves at most 4096 of them
// unfilled. For 100 x 100 pixels, 4000 fillable fails (6000 missing), while 5000 passes. Any 64 x
// 64 picture passes, even with no data at all. A negative fillable counts as 0.
bool PictureDataSuffices(int64_t pixels, int64_t fillable) {
    constexpr int64_t kSmallPicture = 4096;
    fillable = std::max<int64_t>(fillable, 0);
    return fillable * 2 >= pixels || pixels - fillable <= kSmallPicture;
}

// Takes the size a header gave: on a size no picture can have (0, negative,
// or beyond the limits) the picture becomes empty with a warning. fillable is
// the most pixels the bytes at hand can give; a picture they cannot fill
// (PictureDataSuffices) becomes empty with a warning too.
static bool TakeSize(TRawPicture& p, int64_t width, int64_t height, const char* method, int64_t fillable) {
    // The sides are checked as 64-bit values before Allocate narrows them to int32, so a header
    // side beyond the int32 range cannot wrap into an allowed one. On success the picture is
    // resized and black, with Kind and Info as they were; every caller sets them next.
    if (width < 1 || height < 1 || width > RAW_MAX_SIDE || height > RAW_MAX_SIDE ||
        width * height > RAW_MAX_PIXELS) {
        Log->Warning("Invalid picture size! (" + std::to_string(width) + "x" + std::to_string(height) + ")",
                     Src(method));
        p.Clear();
        return false;
    }
    if (!PictureDataSuffices(width * height, fillable)) {
        Log->Warning("Picture data ends early! (" + std::to_string(width) + "x" + std::to_string(height) +
                         " promised, data for at most " + std::to_string(std::max<int64_t>(fillable, 0)) +
                         " pixels)",
                     Src(method));
        p.Clear();
        return false;
    }
    return p.Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// The most pixels n bytes hold at bits bits a pixel.
static int64_t PixelsIn(int64_t bytes, int64_t bits) { return bits > 0 ? std::max<int64_t>(bytes, 0) * 8 / bits : 0; }

// ---------------------------------------------------------------------------
// File forms and the choice by extension

namespace {
using TStreamReader = void (TRawPicture::*)(TStream&);

// The name gets the reader's extension through AddDefaultExt. A missing StreamOpener counts as a
// file not found. When opening fails, only a warning is written and the picture keeps its old
// contents. The try covers only the opening, so an exception thrown by the reader itself passes on
// to the caller.
void ReadNamed(TRawPicture& p, const std::string& fileName, const char* ext, const char* method,
               TStreamReader reader) {
    const std::string name = AddDefaultExt(fileName, ext);
    std::unique_ptr<TStream> stream;
    try {
        if (!StreamOpener) throw EStreamOpenError("OpenStream failed: " + name);
        stream = StreamOpener->OpenStream(name);
    } catch (const EStreamOpenError&) {
        Log->Warning("File not found: " + name, Src(method));
        return;
    } catch (const std::exception& e) {
        // A damaged archive entry or .ZL file: reported, the picture stays.
        Log->Warning(std::string("Cannot read ") + name + " (" + e.what() + ")", Src(method));
        return;
    }
    if (stream) (p.*reader)(*stream);
}
}  // namespace

// Each of these binds a file form to its stream reader, its default extension and its log name.
void TRawPicture::ReadBMP(const std::string& n) { ReadNamed(*this, n, "bmp", "ReadBMP", &TRawPicture::ReadBMPStream); }
void TRawPicture::ReadCEL(const std::string& n) { ReadNamed(*this, n, "cel", "ReadCEL", &TRawPicture::ReadCELStream); }
void TRawPicture::ReadMI(const std::string& n) { ReadNamed(*this, n, "mi", "ReadMI", &TRawPicture::ReadMIStream); }
void TRawPicture::ReadTGA(const std::string& n) { ReadNamed(*this, n, "tga", "ReadTGA", &TRawPicture::ReadTGAStream); }
void TRawPicture::ReadKEP(const std::string& n) { ReadNamed(*this, n, "kep", "ReadKEP", &TRawPicture::ReadKEPStream); }
void TRawPicture::ReadK16(const std::string& n) { ReadNamed(*this, n, "k16", "ReadK16", &TRawPicture::ReadK16Stream); }
void TRawPicture::ReadGSD(const std::string& n) { ReadNamed(*this, n, "gsd", "ReadGSD", &TRawPicture::ReadGSDStream); }

// A trailing ".ZL" in any case is cut off only to find the inner extension; the reader still gets
// the full name. "title.tga.zl" gives the extension "TGA" and calls ReadTGA("title.tga.zl"). A
// name with no dot gives an empty extension, which is reported as unknown.
void TRawPicture::ReadFile(const std::string& fileName) {
    std::string n = fileName;
    if (n.size() > 3 && UpperCase(n.substr(n.size() - 3)) == ".ZL") n.erase(n.size() - 3);
    const size_t dot = n.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : UpperCase(n.substr(dot + 1));
    const std::string choice = LookupPair(ext, "BMP,0,CEL,1,MI,2,TGA,3,KEP,4,K16,5,MATOR,6,GSD,7,X", true);
    switch (choice.empty() ? 'X' : choice[0]) {
        case '0': ReadBMP(fileName); break;
        case '1': ReadCEL(fileName); break;
        case '2': ReadMI(fileName); break;
        case '3': ReadTGA(fileName); break;
        case '4': ReadKEP(fileName); break;
        case '5': ReadK16(fileName); break;
        case '7': ReadGSD(fileName); break;
        default:
            Log->Error("Unknown file extension! (" + ext + ")", "RawPictureUnit, TRawPicture.ReadFile");
            break;
    }
}

// ---------------------------------------------------------------------------
// BMP: Windows V3 header, 1, 4, 8 (plain or run-length) and 24 bits.
// A negative height means the rows are stored top row first.

void TRawPicture::ReadBMPStream(TStream& stream) {
    // The fields used are read at fixed offsets: data offset 10, header size 14, width 18, height
    // 22 (signed), bits per pixel 28, compression 30 and colours used 46.
    TByteReader r(stream);
    const std::string source = Src("ReadBMP");
    uint16_t sig = 0;
    // Any return before TakeSize leaves the picture as it was. From TakeSize on, a failure leaves
    // it empty.
    if (!r.U16(sig) || sig != 0x4D42) {
        Log->Warning("Not a .BMP file!", source);
        return;
    }
    // With the signature already read, at least 54 bytes are present, so every peek up to offset
    // 46 + 4 lands inside the data.
    if (!r.Has(52)) {
        WarnTruncated("ReadBMP");
        return;
    }
    const uint32_t dataOffset = r.PeekU32(10);
    const uint32_t headerSize = r.PeekU32(14);
    if (headerSize != 40) {
        Log->Warning("Only Windows V3 BMP header supported!", source);
        return;
    }
    // The width is also read as signed, so a width with the top bit set becomes negative and
    // TakeSize rejects it.
    const int64_t width = static_cast<int32_t>(r.PeekU32(18));
    int64_t height = static_cast<int32_t>(r.PeekU32(22));
    const uint16_t bpp = r.PeekU16(28);
    const uint32_t compression = r.PeekU32(30);
    const uint32_t colorsUsed = r.PeekU32(46);
    const bool topDown = height < 0;
    if (topDown) height = -height;

    // Run-length data can move over the picture without pixels: it fills any size.
    const int64_t fillable = bpp == 8 && compression == 1 ? int64_t{RAW_MAX_PIXELS}
                                                          : PixelsIn(static_cast<int64_t>(r.Size()) - 54, bpp);
    if (!TakeSize(*this, width, height, "ReadBMP", fillable)) return;
    Kind = RAW_KIND_NONE;
    Info.clear();
    const int w = Width, h = Height;

    // Colour table (entries beyond 256 are read past but not used).
    uint8_t pal[256][3] = {};
    int64_t entries = 0;
    if (bpp == 1) entries = 2;
    else if (bpp == 4) entries = 16;
    else if (bpp == 8) entries = colorsUsed == 0 ? 256 : colorsUsed;
    // The colour table starts right after the 40-byte header, whatever the data offset says.
    r.SeekTo(14 + 40);
    for (int64_t i = 0; i < entries; ++i) {
        const uint8_t* e = r.Take(4);
        if (!e) {
            WarnTruncated("ReadBMP");
            return;
        }
        if (i < 256) {
            pal[i][0] = e[0];
            pal[i][1] = e[1];
            pal[i][2] = e[2];
        }
    }

    // Stored row 0 is the bottom row unless the height was negative. With h = 3, stored row 0 goes
    // to picture row 2.
    auto rowPtr = [&](int storedRow) -> uint8_t* {
        const int y = topDown ? storedRow : h - 1 - storedRow;
        return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
    };
    auto paint = [](uint8_t* px, const uint8_t* c) {
        px[0] = c[0];
        px[1] = c[1];
        px[2] = c[2];
    };

    // Pairs of bytes. A count above zero repeats one index: 03 05 gives three pixels of colour 5.
    // A zero count escapes: 0 ends the line, 1 ends the picture, 2 moves right and down by the
    // next two bytes, and 3 or more is a literal run of that many indices, padded to an even
    // length. Pixels off the picture are skipped, but x still moves on. When the data runs out,
    // decoding stops without a warning.
    if (bpp == 8 && compression == 1) {
        int x = 0, row = 0;
        for (;;) {
            uint8_t count = 0, value = 0;
            if (!r.U8(count) || !r.U8(value)) break;
            if (count > 0) {
                for (int i = 0; i < count; ++i, ++x)
                    if (x < w && row < h) paint(rowPtr(row) + x * 3, pal[value]);
            } else if (value == 0) {
                x = 0;
                ++row;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                uint8_t dx = 0, dy = 0;
                if (!r.U8(dx) || !r.U8(dy)) break;
                x += dx;
                row += dy;
            } else {
                const uint8_t* lit = r.Take(value);
                if (!lit) break;
                for (int i = 0; i < value; ++i, ++x)
                    if (x < w && row < h) paint(rowPtr(row) + x * 3, pal[lit[i]]);
                if (value & 1) r.Take(1);
            }
        }
        return;
    }
    // Any other compression value leaves a black picture of the header's size.
    if (compression != 0) return;  // no other compression is read

    // Unpadded bytes per row, then rounded up to a multiple of four. A width of 10 gives 2 to 4
    // bytes at 1 bit, 5 to 8 bytes at 4 bits and 30 to 32 bytes at 24 bits. Only 24-bit data is
    // sought at the header's data offset; the palette depths go on from where the colour table
    // ended.
    int64_t rowBytes = 0;
    switch (bpp) {
        case 1: rowBytes = (w - 1) / 8 + 1; break;
        case 4: rowBytes = (w - 1) / 2 + 1; break;
        case 8: rowBytes = w; break;
        case 24:
            rowBytes = static_cast<int64_t>(w) * 3;
            if (!r.SeekTo(dataOffset)) {
                WarnTruncated("ReadBMP");
                return;
            }
            break;
        default: return;  // other depths leave the pixels black
    }
    rowBytes = (rowBytes + 3) & ~int64_t(3);
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = r.Take(static_cast<size_t>(rowBytes));
        if (!src) {
            WarnTruncated("ReadBMP");
            return;
        }
        uint8_t* dst = rowPtr(row);
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
                // At 1 bit the highest bit is the leftmost pixel, and at 4 bits the high nibble is
                // the left pixel.
                case 1: paint(dst + x * 3, pal[(src[x / 8] >> (7 - x % 8)) & 1]); break;
                case 4: paint(dst + x * 3, pal[(x % 2 == 0) ? (src[x / 2] >> 4) : (src[x / 2] & 0x0F)]); break;
                case 8: paint(dst + x * 3, pal[src[x]]); break;
                // 24-bit pixels are copied in their stored byte order.
                default: paint(dst + x * 3, src + x * 3); break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// CEL: 32-byte header, 6-bit palette, one index per pixel.

void TRawPicture::ReadCELStream(TStream& stream) {
    // The signature word comes first, then the width and height. The 768-byte palette starts at
    // offset 32 and one index per pixel follows it; that is why 800 bytes are taken off before
    // counting fillable pixels.
    TByteReader r(stream);
    uint16_t magic = 0;
    if (!r.U16(magic) || magic != 0x9119) {
        Log->Warning("Not a .CEL file!", Src("ReadCEL"));
        return;
    }
    uint16_t w = 0, h = 0;
    if (!r.U16(w) || !r.U16(h) || !r.SeekTo(32)) {
        WarnTruncated("ReadCEL");
        return;
    }
    if (!TakeSize(*this, w, h, "ReadCEL", static_cast<int64_t>(r.Size()) - 32 - 768)) return;
    Kind = RAW_KIND_NONE;
    Info.clear();
    const uint8_t* p = r.Take(768);
    if (!p) {
        WarnTruncated("ReadCEL");
        return;
    }
    uint8_t pal[256][3];
    for (int i = 0; i < 256; ++i) {
        // Palette components run from 0 to 63 and are multiplied by 4, so 63 becomes 252. The
        // three bytes are taken back to front.
        pal[i][0] = static_cast<uint8_t>(p[i * 3 + 2] * 4);
        pal[i][1] = static_cast<uint8_t>(p[i * 3 + 1] * 4);
        pal[i][2] = static_cast<uint8_t>(p[i * 3] * 4);
    }
    const size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i) {
        uint8_t idx = 0;
        if (!r.U8(idx)) {
            WarnTruncated("ReadCEL");
            return;
        }
        std::memcpy(&Pixels[i * 3], pal[idx], 3);
    }
}

// ---------------------------------------------------------------------------
// MI: grey, 24-bit or 16-bit pixels.

void TRawPicture::ReadMIStream(TStream& stream) {
    // The header holds six words: signature, version, depth tag, a word that is skipped, width and
    // height. The pixels follow at once.
    TByteReader r(stream);
    const std::string source = Src("ReadMI");
    uint16_t magic = 0, version = 0, tag = 0, unused = 0, w = 0, h = 0;
    if (!r.U16(magic) || magic != 0x494D) {
        Log->Warning("Not an .MI file!", source);
        return;
    }
    if (!r.U16(version) || version != 0x0100) {
        Log->Warning("Unknown .MI file version!", source);
        return;
    }
    if (!r.U16(tag)) {
        WarnTruncated("ReadMI");
        return;
    }
    // The tag is two characters, the first in the low byte: "GS" is grey, "24" is three bytes a
    // pixel and "16" is two.
    const bool grey = tag == ('G' | ('S' << 8)), rgb24 = tag == ('2' | ('4' << 8)), rgb16 = tag == ('1' | ('6' << 8));
    if (!grey && !rgb24 && !rgb16) {
        Log->Warning("Invalid color depth! (" + IntToHexPadded(tag, 4) + ")", "RawPictureUnit, ReadMI100");
        return;
    }
    if (!r.U16(unused) || !r.U16(w) || !r.U16(h)) {
        WarnTruncated("ReadMI");
        return;
    }
    if (!TakeSize(*this, w, h, "ReadMI", PixelsIn(static_cast<int64_t>(r.Left()), grey ? 8 : rgb24 ? 24 : 16))) return;
    Kind = RAW_KIND_NONE;
    Info.clear();
    const size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* px = &Pixels[i * 3];
        if (grey) {
            uint8_t g = 0;
            if (!r.U8(g)) return WarnTruncated("ReadMI");
            px[0] = px[1] = px[2] = g;
        } else if (rgb24) {
            const uint8_t* s = r.Take(3);
            if (!s) return WarnTruncated("ReadMI");
            // Stored 24-bit pixels are reversed: the third byte becomes the first.
            px[0] = s[2];
            px[1] = s[1];
            px[2] = s[0];
        } else {
            uint16_t word = 0;
            if (!r.U16(word)) return WarnTruncated("ReadMI");
            Decode565(word, px);
        }
    }
}

// ---------------------------------------------------------------------------
// KEP, K16, GSD: tiny headers, top row first.

void TRawPicture::ReadKEPStream(TStream& stream) {
    // Two words, width and height, then one GlobalPalette index per pixel, top row first. Each
    // remaining byte can fill one pixel.
    TByteReader r(stream);
    uint16_t w16 = 0, h16 = 0;
    if (!r.U16(w16) || !r.U16(h16)) return WarnTruncated("ReadKEP");
    int64_t w = w16, h = h16;
    // Some files store the largest coordinates instead of the size.
    if (static_cast<int64_t>(r.Size()) == (w + 1) * (h + 1) + 4) {
        // For example, the words 319 and 199 in a file of 320 * 200 + 4 = 64004 bytes give a 320 x
        // 200 picture.
        ++w;
        ++h;
    }
    if (!TakeSize(*this, w, h, "ReadKEP", static_cast<int64_t>(r.Left()))) return;
    Kind = RAW_KIND_NONE;
    Info.clear();
    const size_t n = static_cast<size_t>(w * h);
    for (size_t i = 0; i < n; ++i) {
        uint8_t idx = 0;
        if (!r.U8(idx)) return WarnTruncated("ReadKEP");
        Pixels[i * 3] = GlobalPalette[idx][2];
        Pixels[i * 3 + 1] = GlobalPalette[idx][1];
        Pixels[i * 3 + 2] = GlobalPalette[idx][0];
    }
}

void TRawPicture::ReadK16Stream(TStream& stream) {
    // The header holds the largest coordinates: 319 and 199 give 320 x 200. The +1 is done in 64
    // bits, so 65535 becomes 65536 and TakeSize rejects it instead of letting it wrap to 0. Two
    // bytes a pixel, decoded as 5-6-5.
    TByteReader r(stream);
    uint16_t mx = 0, my = 0;
    if (!r.U16(mx) || !r.U16(my)) return WarnTruncated("ReadK16");
    if (!TakeSize(*this, int64_t(mx) + 1, int64_t(my) + 1, "ReadK16", PixelsIn(static_cast<int64_t>(r.Left()), 16)))
        return;
    Kind = RAW_KIND_NONE;
    Info.clear();
    // Width and Height are used here because the header words are one less than the size.
    const size_t n = static_cast<size_t>(Width) * static_cast<size_t>(Height);
    for (size_t i = 0; i < n; ++i) {
        uint16_t word = 0;
        if (!r.U16(word)) return WarnTruncated("ReadK16");
        Decode565(word, &Pixels[i * 3]);
    }
}

void TRawPicture::ReadGSDStream(TStream& stream) {
    // Two words, width and height, then one grey byte per pixel, copied to all three bytes.
    TByteReader r(stream);
    uint16_t w = 0, h = 0;
    if (!r.U16(w) || !r.U16(h)) return WarnTruncated("ReadGSD");
    if (!TakeSize(*this, w, h, "ReadGSD", static_cast<int64_t>(r.Left()))) return;
    Kind = RAW_KIND_NONE;
    Info.clear();
    const size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i) {
        uint8_t g = 0;
        if (!r.U8(g)) return WarnTruncated("ReadGSD");
        Pixels[i * 3] = Pixels[i * 3 + 1] = Pixels[i * 3 + 2] = g;
    }
}

// ---------------------------------------------------------------------------
// TGA: types 1, 2, 3 and their run-length forms 9, 10, 11. Problems go to the
// standard output, as the "RTGA:" lines.

void TRawPicture::ReadTGAStream(TStream& stream) {
    // The 18-byte header is read at fixed places: id length 0, type 2, colour-map length 5, origin
    // 8 and 10, width 12, height 14, depth 16 and descriptor 17. The id field follows it and
    // becomes Info; its length alone decides Kind. Colour-map entries are always taken as three
    // bytes.
    TByteReader r(stream);
    const uint8_t* hd = r.Take(18);
    if (!hd) return WarnTruncated("ReadTGA");
    const uint8_t idLength = hd[0];
    const uint8_t type = hd[2];
    const uint16_t mapLength = static_cast<uint16_t>(hd[5] | (hd[6] << 8));
    const uint16_t xOrigin = static_cast<uint16_t>(hd[8] | (hd[9] << 8));
    const uint16_t yOrigin = static_cast<uint16_t>(hd[10] | (hd[11] << 8));
    const uint16_t w = static_cast<uint16_t>(hd[12] | (hd[13] << 8));
    const uint16_t h = static_cast<uint16_t>(hd[14] | (hd[15] << 8));
    const uint8_t depth = hd[16];
    const uint8_t descriptor = hd[17];
    const uint8_t* id = r.Take(idLength);
    if (!id) return WarnTruncated("ReadTGA");

    // Bytes a pixel value takes; a run-length packet of 1 + that many bytes
    // gives up to 128 pixels. A colour map comes first.
    const int64_t valueBytes = (type == 1 || type == 9 || type == 3 || type == 11) ? 1 : std::max(1, depth / 8);
    const int64_t pixelBytes = static_cast<int64_t>(r.Left()) - ((type == 1 || type == 9) ? int64_t{mapLength} * 3 : 0);
    // A run-length packet of at least 1 + valueBytes bytes yields at most 128 pixels, and one more
    // packet allows for a partial one. For example, 300 bytes of 3-byte values give (300 / 4 + 1)
    // * 128 = 9728 pixels, where plain data gives 100.
    const int64_t fillable =
        type >= 9 && type <= 11 ? (std::max<int64_t>(pixelBytes, 0) / (1 + valueBytes) + 1) * 128 : pixelBytes / valueBytes;
    if (!TakeSize(*this, w, h, "ReadTGA", fillable)) return;
    switch (idLength) {
        case 0: Kind = RAW_KIND_NONE; break;
        case 2: Kind = RAW_KIND_ANIMATION; break;
        case 16: Kind = RAW_KIND_ANIMATION_EX; break;
        case 32: Kind = RAW_KIND_CHARSET; break;
        default: Kind = RAW_KIND_OTHER; break;
    }
    Info.assign(id, id + idLength);

    // Descriptor bit 0x20 means the top row is stored first; otherwise the bottom row comes first.
    const bool topFirst = (descriptor & 0x20) != 0;
    const size_t total = static_cast<size_t>(w) * h;
    // Pixel number p in stored order goes to its row in the picture.
    auto place = [&](size_t p, const uint8_t* bgr) {
        if (p >= total) return;
        // With w = 4 and h = 3, bottom row first, stored pixel 5 is row 1 and column 1, and goes
        // to picture row 3 - 1 - 1 = 1.
        const size_t s = p / w, x = p % w;
        const size_t y = topFirst ? s : h - 1 - s;
        std::memcpy(&Pixels[(y * w + x) * 3], bgr, 3);
    };

    // Zeroed, so an index beyond the map gives a black pixel. Map entries are copied as stored,
    // with no byte swap.
    uint8_t pal[256][3] = {};
    auto readColourMap = [&]() -> bool {
        for (size_t i = 0; i < mapLength; ++i) {
            const uint8_t* e = r.Take(3);
            if (!e) return false;
            if (i < 256) std::memcpy(pal[i], e, 3);  // entries beyond 256 are skipped
        }
        return true;
    };

    // One pixel value of the current type; false when the data has ended.
    enum { kIndex, kGrey, kTrue } valueKind = kTrue;
    int trueBytes = 3;
    bool alpha1 = false;
    // A 32-bit value takes four bytes and keeps its first three, so the fourth byte is dropped.
    // 24-bit values are copied as stored.
    auto readValue = [&](uint8_t* bgr) -> bool {
        if (valueKind != kTrue) {
            uint8_t v = 0;
            if (!r.U8(v)) return false;
            if (valueKind == kIndex) std::memcpy(bgr, pal[v], 3);
            else bgr[0] = bgr[1] = bgr[2] = v;
            return true;
        }
        const uint8_t* s = r.Take(static_cast<size_t>(trueBytes));
        if (!s) return false;
        if (trueBytes == 2) {
            const uint16_t word = static_cast<uint16_t>(s[0] | (s[1] << 8));
            if (alpha1) Decode1555(word, bgr);
            else Decode565(word, bgr);
        } else {
            std::memcpy(bgr, s, 3);
        }
        return true;
    };
    // Sets up the true-colour decoding by depth; false after the "RTGA:" line
    // when the depth or descriptor cannot be read.
    auto setupTrueColour = [&]() -> bool {
        valueKind = kTrue;
        if (depth == 24 || depth == 32) {
            trueBytes = depth / 8;
            return true;
        }
        if (depth == 16) {
            trueBytes = 2;
            const int alphaBits = descriptor & 0x0F;
            if (alphaBits > 1) {
                StdOutLine("RTGA: Illegal Image Descriptor Byte!");
                return false;
            }
            alpha1 = alphaBits == 1;
            return true;
        }
        StdOutLine("RTGA: Illegal Image Pixel Size!");
        return false;
    };
    auto readPlain = [&]() {
        uint8_t bgr[3];
        for (size_t p = 0; p < total; ++p) {
            if (!readValue(bgr)) return WarnTruncated("ReadTGA");
            place(p, bgr);
        }
    };
    // Run-length packets fill the pixels in stored order and may run on into
    // the next row, whichever way the rows are stored; a packet that runs past
    // the last pixel is cut off.
    auto readPackets = [&]() {
        uint8_t bgr[3];
        size_t p = 0;
        while (p < total) {
            uint8_t head = 0;
            if (!r.U8(head)) return WarnTruncated("ReadTGA");
            const int count = (head & 0x7F) + 1;
            if (head & 0x80) {
                if (!readValue(bgr)) return WarnTruncated("ReadTGA");
                for (int k = 0; k < count; ++k) place(p++, bgr);
            } else {
                for (int k = 0; k < count; ++k) {
                    if (!readValue(bgr)) return WarnTruncated("ReadTGA");
                    place(p++, bgr);
                }
            }
        }
    };

    // Only the depth and descriptor errors of types 2, 10 and 3 set this. Truncated data, type 0
    // and unknown types still go on to the font table and the frame strip below.
    bool stopped = false;
    switch (type) {
        case 0: StdOutLine("RTGA: No image data included in file!"); break;
        case 1:
        case 9:
            if (!readColourMap()) {
                WarnTruncated("ReadTGA");
                break;
            }
            valueKind = kIndex;
            if (type == 1) readPlain();
            else readPackets();
            break;
        case 2:
        case 10:
            // Origins are read only to warn about them; pixel placement never uses them.
            if (type == 2 && (xOrigin != 0 || yOrigin != 0)) StdOutLine("RTGA: Ignoring Origin settings!");
            if (!setupTrueColour()) {
                stopped = true;
                break;
            }
            if (type == 2) readPlain();
            else readPackets();
            break;
        case 3:
            if (depth != 8) {
                StdOutLine("Illegal Image Pixel Size!");
                stopped = true;
                break;
            }
            valueKind = kGrey;
            readPlain();
            break;
        case 11:
            valueKind = kGrey;
            readPackets();
            break;
        case 32:
        case 33: StdOutLine("RTGA: Compressed images are not supported!"); break;
        default: StdOutLine("RTGA: Unkown image type!"); break;
    }
    if (stopped) return;

    // A font's character table: one record of 8 bytes per set bit follows the pixels.
    if (Info.size() == 32) {
        size_t n = 0;
        for (int i = 0; i < 32; ++i) n += static_cast<size_t>(BitCount(Info[static_cast<size_t>(i)]));
        Info.resize(32 + 8 * n, 0);
        const size_t have = std::min(r.Left(), 8 * n);
        if (have > 0) r.Get(Info.data() + 32, have);
        if (have < 8 * n) WarnTruncated("ReadTGA");
    }

    // Frames stored one above the other become a strip of frames side by side.
    if (Info.size() == 16 && (Info[6] & 0x80)) {
        const int32_t f = AnimationFrames();
        if (f > 0 && Height / f > 0 && static_cast<int64_t>(Width) * f <= RAW_MAX_SIDE) {
            const int32_t ow = Width, fh = Height / f;
            std::vector<uint8_t> strip(static_cast<size_t>(ow) * f * fh * 3);
            const size_t nw = static_cast<size_t>(ow) * f;
            for (int32_t i = 0; i < f; ++i)
                for (int32_t y = 0; y < fh; ++y)
                    std::memcpy(&strip[(y * nw + static_cast<size_t>(i) * ow) * 3],
                                &Pixels[(static_cast<size_t>(i * fh + y) * ow) * 3], static_cast<size_t>(ow) * 3);
            Pixels.swap(strip);
            Width = ow * f;
            Height = fh;
        }
    }
}

// ---------------------------------------------------------------------------
// Transformations

void TRawPicture::MirrorHorizontal() {
    // Swaps whole three-byte pixels in place from both ends of each row. An empty picture has no
    // rows and is left alone.
    for (int y = 0; y < Height; ++y) {
        uint8_t* row = &Pixels[static_cast<size_t>(y) * Width * 3];
        for (int a = 0, b = Width - 1; a < b; ++a, --b)
            for (int k = 0; k < 3; ++k) std::swap(row[a * 3 + k], row[b * 3 + k]);
    }
}

// Row y goes to row Height - 1 - y of a new buffer, which then replaces the old one.
void TRawPicture::MirrorVertical() {
    const size_t rowBytes = static_cast<size_t>(Width) * 3;
    std::vector<uint8_t> out(Pixels.size());
    for (int y = 0; y < Height; ++y)
        std::memcpy(&out[static_cast<size_t>(Height - 1 - y) * rowBytes], &Pixels[static_cast<size_t>(y) * rowBytes],
                    rowBytes);
    Pixels.swap(out);
}

// Each byte becomes its complement: 0x20 becomes 0xDF.
void TRawPicture::Invert() {
    for (uint8_t& b : Pixels) b = static_cast<uint8_t>(255 - b);
}

// The sides swap. A 3 x 2 picture becomes 2 x 3, and its bottom-left pixel, old (0, 1), becomes
// the new top-left.
void TRawPicture::RotateClockwise() {
    // New pixel (x, y) is old pixel (y, old height - 1 - x).
    const int ow = Width, oh = Height;
    std::vector<uint8_t> out(Pixels.size());
    for (int y = 0; y < ow; ++y)
        for (int x = 0; x < oh; ++x)
            std::memcpy(&out[(static_cast<size_t>(y) * oh + x) * 3],
                        &Pixels[(static_cast<size_t>(oh - 1 - x) * ow + y) * 3], 3);
    Pixels.swap(out);
    Width = oh;
    Height = ow;
}

// The sides swap. The old top-right pixel, (ow - 1, 0), becomes the new top-left.
void TRawPicture::RotateCounterClockwise() {
    // New pixel (x, y) is old pixel (old width - 1 - y, x).
    const int ow = Width, oh = Height;
    std::vector<uint8_t> out(Pixels.size());
    for (int y = 0; y < ow; ++y)
        for (int x = 0; x < oh; ++x)
            std::memcpy(&out[(static_cast<size_t>(y) * oh + x) * 3],
                        &Pixels[(static_cast<size_t>(x) * ow + (ow - 1 - y)) * 3], 3);
    Pixels.swap(out);
    Width = oh;
    Height = ow;
}

// An empty picture counts as done. Each pixel becomes a 2 x 2 block, new (x, y) taken from old (x
// / 2, y / 2), so 3 x 2 becomes 6 x 4. When the result would break the limits, the picture stays
// unchanged and false is returned, which ends MultiTransform's doublings.
bool TRawPicture::Double() {
    if (Width == 0 || Height == 0) return true;
    if (Width * 2 > RAW_MAX_SIDE || Height * 2 > RAW_MAX_SIDE ||
        static_cast<int64_t>(Width) * Height * 4 > RAW_MAX_PIXELS) {
        Log->Warning("Picture too large to double! (" + std::to_string(Width) + "x" + std::to_string(Height) + ")",
                     "RawPictureUnit, TRawPicture.MultiTransform");
        return false;
    }
    const int nw = Width * 2, nh = Height * 2;
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 3);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            std::memcpy(&out[(static_cast<size_t>(y) * nw + x) * 3],
                        &Pixels[(static_cast<size_t>(y / 2) * Width + x / 2) * 3], 3);
    Pixels.swap(out);
    Width = nw;
    Height = nh;
    return true;
}

// Letters are applied in order. Any other character, a space included, brings a warning and is
// skipped. Each step is logged with its place, such as "[2/3] V".
void TRawPicture::MultiTransformEx(const std::string& commands) {
    const std::string source = "RawPictureUnit, TRawPicture.MultiTransformEx";
    const std::string len = std::to_string(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        const char c = commands[i];
        Log->Debug("[" + std::to_string(i + 1) + "/" + len + "] " + c, source);
        switch (c) {
            case 'H': MirrorHorizontal(); break;
            case 'V': MirrorVertical(); break;
            case 'I': Invert(); break;
            case 'R': RotateClockwise(); break;
            case 'r': RotateCounterClockwise(); break;
            default:
                Log->Warning(std::string("Unknown transformation command (") + c + ")", "RAWTRANSFORM, TransformRawImage");
                break;
        }
    }
    Log->Debug("Finished.", source);
}

// Text that is empty or only spaces changes nothing, not even a doubling. Every 'D' is pulled out
// and applied after all the other letters, wherever it stood: "DHD" mirrors first and then doubles
// twice.
void TRawPicture::MultiTransform(const std::string& commands) {
    const std::string source = "RawPictureUnit, TRawPicture.MultiTransform";
    if (TrimSpaces(commands).empty()) {
        Log->Debug("No transformation needed.", source);
        return;
    }
    Log->Debug("Starting...", source);
    Log->Debug("Transformation string: " + commands, source);
    std::string text;
    int doublings = 0;
    for (char c : commands) {
        if (c == 'D') ++doublings;
        else text += c;
    }
    Log->Debug("Size: " + std::to_string(Width) + "x" + std::to_string(Height), source);

    const int32_t frames = AnimationFrames();
    // Columns beyond frames * fw at the right stay as they are: a width of 100 with 3 frames gives
    // fw = 33 and leaves column 99 alone. With more frames than columns, fw is 0 and the whole
    // picture is transformed instead.
    const int32_t fw = frames > 0 ? Width / frames : 0;
    if (frames > 0 && fw > 0) {
        Log->Debug("Animated.", source);
        Log->Debug("Framecount: " + std::to_string(frames), source);
        Log->Debug("Framewidth: " + std::to_string(fw), source);
        const int32_t h = Height;
        const size_t frameRow = static_cast<size_t>(fw) * 3;
        for (int32_t i = 0; i < frames; ++i) {
            Log->Debug("Processing frame " + std::to_string(i + 1) + ".", source);
            Log->Debug("->Single", source);
            // Each frame is cut into a picture of its own and transformed there. text holds no
            // 'D', so no frame is doubled.
            TRawPicture single(fw, h);
            for (int32_t y = 0; y < h; ++y)
                std::memcpy(&single.Pixels[y * frameRow], &Pixels[(static_cast<size_t>(y) * Width + i * fw) * 3],
                            frameRow);
            Log->Debug("Transforming", source);
            single.MultiTransform(text);
            Log->Debug("Single->", source);
            // Copied back with the frame's old width and height: the byte count
            // is the same after any of the commands, so a rotated frame that is
            // not square comes back scrambled but never out of bounds.
            for (int32_t y = 0; y < h; ++y)
                std::memcpy(&Pixels[(static_cast<size_t>(y) * Width + i * fw) * 3], &single.Pixels[y * frameRow],
                            frameRow);
        }
    } else {
        Log->Debug("Not animated.", source);
        MultiTransformEx(text);
    }
    // Each doubling doubles both sides, so "DD" turns 100 x 50 into 400 x 200. They stop at the
    // first one that would break the limits.
    for (int i = 0; i < doublings; ++i)
        if (!Double()) break;
}
