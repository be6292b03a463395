#include "Fonts.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <vector>

#include "Image.h"
#include "IniFile.h"
#include "Logger.h"
#include "QVStream.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {

// A sheet must stay addressable through SDL's 16-bit rectangles and within a
// sane amount of memory (font.tga at size 16 is about 31600 x 450).
constexpr int64_t kMaxSheetSide = 32767;
constexpr int64_t kMaxSheetPixels = 16 * 1024 * 1024;

bool SheetSizeOk(int64_t width, int64_t height) {
    return width <= kMaxSheetSide && height <= kMaxSheetSide && width * height <= kMaxSheetPixels;
}

// A grey map of width x height all zero (the empty sheet of a font without
// a picture).
std::unique_ptr<TMemoryStream> BlankGreyMap(int width, int height) {
    auto map = std::make_unique<TMemoryStream>();
    map->WriteU16(static_cast<uint16_t>(width));
    map->WriteU16(static_cast<uint16_t>(height));
    std::vector<uint8_t> zeros(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (!zeros.empty()) map->WriteBuffer(zeros.data(), static_cast<int64_t>(zeros.size()));
    return map;
}

// The whole resource through the stream opener; false when it is found
// nowhere or cannot be read (the opener logs a missing file itself).
bool ReadResource(const std::string& name, std::vector<uint8_t>& bytes, const std::string& source) {
    if (!StreamOpener) return false;
    try {
        std::unique_ptr<TStream> s = StreamOpener->OpenStream(name);
        if (!s) return false;
        bytes = s->ReadAll();
        return true;
    } catch (const EStreamOpenError&) {
        return false;
    } catch (const std::exception& e) {
        Log->Error(e.what(), source);
        return false;
    }
}

uint16_t U16At(const std::vector<uint8_t>& b, size_t pos) {
    return static_cast<uint16_t>(b[pos] | (b[pos + 1] << 8));
}

bool InCharTable(const uint8_t* table, int code) { return (table[code / 8] & (0x80 >> (code % 8))) != 0; }

// Paints a grey map (4 bytes of size, then one grey level a pixel; a short
// map leaves the rest black) onto a black 32-bit sheet, each pixel a size x
// size block in the colour scaled by its level. False (nothing painted) when
// the sheet is of another kind.
bool PaintGreyMap(const std::vector<uint8_t>& map, int w, int h, int size, uint8_t red, uint8_t green, uint8_t blue,
                  SDL_Surface* sheet) {
    if (!sheet || !sheet->pixels || SDL_MUSTLOCK(sheet) || sheet->format->BytesPerPixel != 4 || sheet->w < w * size ||
        sheet->h < h * size)
        return false;
    uint32_t colour[256];
    for (int g = 0; g < 256; ++g)
        colour[g] = SDL_MapRGB(sheet->format, static_cast<uint8_t>(red * g / 255), static_cast<uint8_t>(green * g / 255),
                               static_cast<uint8_t>(blue * g / 255));
    const size_t available = map.size() - 4;
    for (int y = 0; y < h; ++y) {
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(w);
        if (start >= available) break;
        const uint8_t* grey = map.data() + 4 + start;
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(w), available - start));
        uint8_t* first = static_cast<uint8_t*>(sheet->pixels) + static_cast<size_t>(y) * size * sheet->pitch;
        uint32_t* d = reinterpret_cast<uint32_t*>(first);
        for (int x = 0; x < n; ++x) {
            const uint32_t c = colour[grey[x]];
            for (int k = 0; k < size; ++k) *d++ = c;
        }
        for (int k = 1; k < size; ++k)
            std::memcpy(first + static_cast<size_t>(k) * sheet->pitch, first, static_cast<size_t>(n) * size * 4);
    }
    return true;
}

// Copies the picture into the sheet with every pixel a size x size block;
// false (and nothing done) unless both hold pixels of one format.
bool Enlarge(const TImage* picture, TImage* sheet, int size) {
    const SDL_Surface* from = picture ? picture->Surface : nullptr;
    SDL_Surface* to = sheet ? sheet->Surface : nullptr;
    if (!from || !to) return false;
    const SDL_PixelFormat* a = from->format;
    const SDL_PixelFormat* b = to->format;
    if (a->BitsPerPixel != b->BitsPerPixel || a->BytesPerPixel != b->BytesPerPixel || a->Rmask != b->Rmask ||
        a->Gmask != b->Gmask || a->Bmask != b->Bmask || a->palette || b->palette || to->w < from->w * size ||
        to->h < from->h * size)
        return false;
    ZoomBy(const_cast<SDL_Surface*>(from), to, size, 0, 0);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// TFont

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::SetColor(int32_t red, int32_t green, int32_t blue) {
    if (red == FColor.Red && green == FColor.Green && blue == FColor.Blue) return;
    if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) {
        Log->Warning("Color is out of range! (" + std::to_string(red) + ", " + std::to_string(green) + ", " +
                         std::to_string(blue) + ")",
                     "QVFonts, TFont.SetColor");
        return;
    }
    FColor = {red, green, blue};
    BuildSheet();
}

void TFont::SetSize(int32_t n) {
    if (n == FSize) return;
    std::unique_ptr<TImage> sheet;
    if (n >= FONT_MIN_SIZE && n <= FONT_MAX_SIZE) sheet = MakeSheet(n);
    if (!sheet) {
        // Out of range, or a sheet too large to build at that size.
        Log->Warning("Invalid size! (" + std::to_string(n) + ")", "QVFonts, TFont.SetSize");
        return;
    }
    FSize = n;
    FSheet = std::move(sheet);
    ApplyColorKey();
    UpdateMetrics();
}

void TFont::SetColorKey(uint8_t red, uint8_t green, uint8_t blue) {
    FColorKeyed = true;
    FKeyColor = {red, green, blue};
    ApplyColorKey();
}

void TFont::ApplyColorKey() {
    if (!FColorKeyed || !FSheet || !FSheet->Surface) return;
    SDL_Surface* s = FSheet->Surface;
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL | SDL_HWACCEL,
                    SDL_MapRGB(s->format, static_cast<uint8_t>(FKeyColor.Red), static_cast<uint8_t>(FKeyColor.Green),
                               static_cast<uint8_t>(FKeyColor.Blue)));
}

void TFont::BuildSheet() {
    std::unique_ptr<TImage> sheet = MakeSheet(FSize);
    if (!sheet) return;  // keeps the old sheet (cannot happen at a size already built)
    FSheet = std::move(sheet);
    ApplyColorKey();
}

// The sheet at a size, or nullptr when it would be too large. While the font
// has been given no colour (BMP and TGA fonts keep their picture's own
// colours until SetColor), an enlarged sheet replicates the picture itself,
// so enlarging never changes how the font looks apart from its size.
std::unique_ptr<TImage> TFont::MakeSheet(int32_t size) const {
    try {
        if (FColor.Red < 0 && FOwnPicture) {
            const TImage* own = FOwnPicture.get();
            const int w = own->Width(), h = own->Height();
            if (w <= 0 || h <= 0) return std::make_unique<TImage>();
            if (!SheetSizeOk(int64_t{w} * size, int64_t{h} * size)) return nullptr;
            auto sheet = std::make_unique<TImage>(w * size, h * size);
            if (size == 1) {
                sheet->Draw(0, 0, own);
                return sheet;
            }
            if (Enlarge(own, sheet.get(), size)) return sheet;
            const SDL_PixelFormat* from = own->Surface->format;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t r = 0, g = 0, b = 0;
                    SDL_GetRGB(own->GetPixel(x, y), const_cast<SDL_PixelFormat*>(from), &r, &g, &b);
                    if (r | g | b) sheet->FillRect(x * size, y * size, size, size, r, g, b);
                }
            return sheet;
        }

        // From the grey map in the font colour (white when none was given).
        const int32_t red = FColor.Red < 0 ? 255 : FColor.Red;
        const int32_t green = FColor.Red < 0 ? 255 : FColor.Green;
        const int32_t blue = FColor.Red < 0 ? 255 : FColor.Blue;
        if (!FGreyMap || FGreyMap->Size() < 4) return std::make_unique<TImage>();
        const std::vector<uint8_t>& map = FGreyMap->Bytes();
        const int w = U16At(map, 0), h = U16At(map, 2);
        if (w <= 0 || h <= 0) return std::make_unique<TImage>();
        if (!SheetSizeOk(int64_t{w} * size, int64_t{h} * size)) return nullptr;
        {
            auto sheet = std::make_unique<TImage>(w * size, h * size);
            if (PaintGreyMap(map, w, h, size, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                             static_cast<uint8_t>(blue), sheet->Surface))
                return sheet;
        }
        if (size == 1) {
            FGreyMap->SetPosition(0);
            return std::make_unique<TImage>(*FGreyMap, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                            static_cast<uint8_t>(blue));
        }
        auto sheet = std::make_unique<TImage>(w * size, h * size);
        const size_t available = map.size() - 4;  // a short map leaves the rest black
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
                if (i >= available) break;
                const int g = map[4 + i];
                if (g == 0) continue;
                sheet->FillRect(x * size, y * size, size, size, static_cast<uint8_t>(red * g / 255),
                                static_cast<uint8_t>(green * g / 255), static_cast<uint8_t>(blue * g / 255));
            }
        return sheet;
    } catch (const EImageError&) {
        return nullptr;  // the image unit has logged it
    }
}

void TFont::UpdateMetrics() {
    Height = FSheet ? FSheet->Height() : 0;
    for (int c = 0; c < 256; ++c) {
        const TGlyph& g = Glyphs[c];
        ScaledGlyphs[c] = {g.X * FSize, g.Y * FSize, g.Width * FSize, g.Height * FSize};
    }
}

void TFont::TakePicture(std::unique_ptr<TImage> picture, const TMemoryStream* greyMap) {
    FGreyMap = greyMap ? std::make_unique<TMemoryStream>(greyMap->Bytes()) : ImageToGreyMap(picture.get());
    FOwnPicture = std::move(picture);
    FSheet = MakeSheet(1);
    if (!FSheet) FSheet = std::make_unique<TImage>();
    UpdateMetrics();
}

// Records of 9 bytes: code, left, top, right, bottom (right and bottom
// inclusive). Records with the right edge left of the left one (or the bottom
// above the top) name no rectangle and are skipped; a short last record is
// ignored.
void TFont::ReadMetrics(const std::string& fileName) {
    std::vector<uint8_t> b;
    if (!ReadResource(fileName, b, "QVFonts, ReadMetrics")) return;
    for (size_t pos = 0; pos + 9 <= b.size(); pos += 9) {
        const int code = b[pos];
        const int left = U16At(b, pos + 1), top = U16At(b, pos + 3);
        const int right = U16At(b, pos + 5), bottom = U16At(b, pos + 7);
        if (right < left || bottom < top) continue;
        Glyphs[code] = {left, top, right - left + 1, bottom - top + 1};
    }
}

int32_t TFont::TextWidth(const std::string& text) const {
    int32_t width = 0;
    for (unsigned char c : text) {
        if (c == ' ')
            width += SpaceSpace * FSize;
        else
            width += LetterSpace * FSize + ScaledGlyphs[c].Width;
    }
    return width - LetterSpace * FSize;
}

template <typename TDraw>
void TFont::DrawText(const std::string& text, int x, int y, int alignment, TDraw draw) const {
    const int32_t width = TextWidth(text);
    if (alignment == ALIGN_CENTER)
        x -= width / 2;
    else if (alignment == ALIGN_RIGHT)
        x -= width;
    for (unsigned char c : text) {
        if (c == ' ') {
            x += SpaceSpace * FSize;
            continue;
        }
        const TGlyph& g = ScaledGlyphs[c];
        if (g.Width > 0 && g.Height > 0 && FSheet && FSheet->Surface) draw(x, y + g.Y, g);
        x += LetterSpace * FSize + g.Width;
    }
}

void TFont::OutText(const std::string& text, int x, int y, int alignment) const {
    DrawText(text, x, y, alignment, [this](int dx, int dy, const TGlyph& g) {
        DrawImageRect(dx, dy, g.X, g.Y, g.Width, g.Height, FSheet.get());
    });
}

void TFont::OutTextOn(TImage* image, const std::string& text, int x, int y, int alignment) const {
    if (!image) return;
    DrawText(text, x, y, alignment, [this, image](int dx, int dy, const TGlyph& g) {
        image->CopyFrom(dx, dy, g.X, g.Y, g.Width, g.Height, FSheet.get());
    });
}

// ---------------------------------------------------------------------------
// Font kinds

TBMPFont::TBMPFont(const std::string& name) {
    FFileName = name;
    std::string base = name, extension = "bmp";
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
        base = name.substr(0, dot);
        extension = name.substr(dot + 1);
    }
    TakePicture(std::make_unique<TImage>(base + "." + extension));
    ReadMetrics(base + ".bmf");
    UpdateMetrics();
}

TGSDFont::TGSDFont(const std::string& name, uint8_t red, uint8_t green, uint8_t blue) {
    FFileName = name;
    std::vector<uint8_t> bytes;
    ReadResource(name + ".gsd", bytes, "QVFonts, TGSDFont.Create");
    if (bytes.size() < 4) bytes = {0, 0, 0, 0};
    const int w = U16At(bytes, 0), h = U16At(bytes, 2);
    if (!SheetSizeOk(w, h)) {
        Log->Warning("Grey map is too large! (" + std::to_string(w) + "x" + std::to_string(h) + ")",
                     "QVFonts, TGSDFont.Create");
        bytes = {0, 0, 0, 0};
    }
    if (!PictureDataSuffices(int64_t{w} * h, static_cast<int64_t>(bytes.size()) - 4)) {
        Log->Warning("Grey map data ends early! (" + std::to_string(w) + "x" + std::to_string(h) + " promised, " +
                         std::to_string(bytes.size() - 4) + " bytes)",
                     "QVFonts, TGSDFont.Create");
        bytes = {0, 0, 0, 0};
    }
    FGreyMap = std::make_unique<TMemoryStream>(std::move(bytes));
    FColor = {red, green, blue};
    BuildSheet();
    if (!FSheet) FSheet = std::make_unique<TImage>();
    ReadMetrics(name + ".bmf");
    UpdateMetrics();
}

namespace {

// The TGA pictures read while a TFontPictureShare lives, by upper-case name,
// with the grey map the first font made of each.
struct TSharedPicture {
    TRawPicture Picture;
    std::unique_ptr<TMemoryStream> GreyMap;
};
std::map<std::string, TSharedPicture>* SharedPictures = nullptr;

TSharedPicture* ReadTGAFontPicture(const std::string& fileName, TSharedPicture& own) {
    const std::string key = UpperCase(fileName);
    if (SharedPictures) {
        const auto found = SharedPictures->find(key);
        if (found != SharedPictures->end()) return &found->second;
    }
    TSharedPicture& picture = SharedPictures ? (*SharedPictures)[key] : own;
    std::vector<uint8_t> bytes;
    if (ReadResource(fileName, bytes, "QVFonts, TTGAFont.Create")) {
        TMemoryStream stream(std::move(bytes));
        picture.Picture.ReadTGAStream(stream);
    }
    return &picture;
}

}  // namespace

TFontPictureShare::TFontPictureShare() {
    if (!SharedPictures) {
        SharedPictures = new std::map<std::string, TSharedPicture>();
        Owner = true;
    }
}

TFontPictureShare::~TFontPictureShare() {
    if (!Owner) return;
    delete SharedPictures;
    SharedPictures = nullptr;
}

TTGAFont::TTGAFont(const std::string& name) {
    FFileName = AddDefaultExt(name, ".tga");
    TSharedPicture own;
    TSharedPicture* shared = ReadTGAFontPicture(FFileName, own);
    const TRawPicture& picture = shared->Picture;
    if (picture.Width > 0 && picture.Height > 0 && picture.Kind == RAW_KIND_CHARSET) {
        // Byte c div 8, bit 7 - c mod 8 of the table marks character c; the
        // present characters' rectangles follow in code order, 8 bytes each.
        uint8_t table[32];
        for (int i = 0; i < 32; ++i) table[i] = picture.InfoByte(i);
        int record = 0;
        for (int c = 0; c < 256; ++c) {
            if (!InCharTable(table, c)) continue;
            const int at = 32 + 8 * record++;
            auto u16 = [&](int k) { return picture.InfoByte(at + k) | (picture.InfoByte(at + k + 1) << 8); };
            const int left = u16(0), top = u16(2), right = u16(4), bottom = u16(6);
            if (right < left || bottom < top) continue;
            Glyphs[c] = {left, top, right - left + 1, bottom - top + 1};
        }
        TakePicture(std::make_unique<TImage>(picture), shared->GreyMap.get());
        if (!shared->GreyMap) shared->GreyMap = std::make_unique<TMemoryStream>(FGreyMap->Bytes());
    } else {
        TakePicture(std::make_unique<TImage>(16, 16));
    }
}

// The cells are read row by row, ceil(w / 8) bytes a row. The row's bytes
// form one number (first byte most significant) whose low w bits are the
// pixels, the most significant of them leftmost: for w = 8 that is the plain
// most-significant-bit-first byte, for w below 8 the low w bits of the byte,
// and a width such as 12 takes the low 4 bits of the first byte and all of the
// second.
TQVRFont::TQVRFont(const std::string& name) {
    const std::string src = "QVFonts, TQVRFont.Create";
    FFileName = name;
    std::vector<uint8_t> b;
    const bool found = ReadResource(name, b, src);

    int flags = 0, w = 0, h = 0;
    bool present[256];
    size_t pos = 7;
    bool ok = found && b.size() >= 7 && b[0] == 'Q' && b[1] == 'V' && b[2] == 'A' && b[3] == 'R';
    if (found && !ok) Log->Warning("Not a QVR font file! (" + name + ")", src);
    if (ok) {
        flags = b[4];
        w = b[5];
        h = b[6];
        if (flags & 2) {
            if (b.size() < 7 + 32) {
                Log->Warning("QVR font file is truncated! (" + name + ")", src);
                ok = false;
            } else {
                for (int c = 0; c < 256; ++c) present[c] = InCharTable(&b[7], c);
                pos = 7 + 32;
            }
        } else {
            for (bool& p : present) p = true;
        }
    }
    if (ok && (w == 0 || h == 0)) {
        Log->Warning("Invalid cell size! (" + std::to_string(w) + "x" + std::to_string(h) + ")", src);
        ok = false;
    }
    int count = 0;
    if (ok) {
        for (bool p : present) count += p ? 1 : 0;
        if (!SheetSizeOk(int64_t{count} * w, h + 1)) {
            Log->Warning("QVR font is too large! (" + name + ")", src);
            ok = false;
        } else if (!PictureDataSuffices(int64_t{count} * w * h,
                                        static_cast<int64_t>((b.size() - pos) / ((w + 7) / 8)) * w)) {
            // Cells the file could not even half fill: no font at all.
            Log->Warning("QVR font file is truncated! (" + name + ")", src);
            ok = false;
        }
    }

    if (!ok) {
        // No characters: an empty 16 x 16 sheet, the usual spacing.
        FGreyMap = BlankGreyMap(16, 16);
        FSheet = std::make_unique<TImage>(16, 16);
        SetColor(255, 255, 255);
        UpdateMetrics();
        return;
    }

    const int height = h + ((flags & 1) ? 1 : 0);
    const int stripWidth = count * w;
    const size_t rowBytes = static_cast<size_t>((w + 7) / 8);
    std::vector<uint8_t> grey(static_cast<size_t>(stripWidth) * static_cast<size_t>(height), 0);
    bool truncated = false;
    int cell = 0;
    for (int c = 0; c < 256; ++c) {
        if (!present[c]) continue;
        // With the extra bottom row, g, q and y sit one row lower.
        const int shift = ((flags & 1) && (c == 'g' || c == 'q' || c == 'y')) ? 1 : 0;
        for (int row = 0; row < h; ++row, pos += rowBytes) {
            if (pos + rowBytes > b.size()) {
                truncated = true;
                continue;
            }
            for (int x = 0; x < w; ++x) {
                const int k = w - 1 - x;  // bit number from the right end of the row
                const uint8_t byte = b[pos + rowBytes - 1 - static_cast<size_t>(k / 8)];
                if ((byte >> (k % 8)) & 1)
                    grey[static_cast<size_t>(row + shift) * static_cast<size_t>(stripWidth) +
                         static_cast<size_t>(cell * w + x)] = 255;
            }
        }
        Glyphs[c] = {cell * w, 0, w, height};
        ++cell;
    }
    if (truncated) Log->Warning("QVR font file is truncated! (" + name + ")", src);

    FGreyMap = std::make_unique<TMemoryStream>();
    FGreyMap->WriteU16(static_cast<uint16_t>(stripWidth));
    FGreyMap->WriteU16(static_cast<uint16_t>(height));
    if (!grey.empty()) FGreyMap->WriteBuffer(grey.data(), static_cast<int64_t>(grey.size()));
    FSheet = std::make_unique<TImage>(16, 16);
    SetColor(255, 255, 255);
    UpdateMetrics();
    Height = height;
    LetterSpace = 0;
    SpaceSpace = w;
    FValid = true;
}

// ---------------------------------------------------------------------------
// LoadFont

std::unique_ptr<TFont> LoadFont(const TIniFile& ini, const std::string& section) {
    const std::string src = "QVFonts, LoadFont";
    Log->Status(section, src);
    try {
        const std::string file = ini.ReadString(section, "File", "");
        if (file.empty()) {
            Log->Warning("File name not specified!", src);
            return nullptr;
        }
        const std::string type = ini.ReadString(section, "Type", "");
        const std::string kind = LookupPair(type.substr(0, 3), "BMP,1,GSD,2,QVR,3,TGA,4,0", true);
        std::unique_ptr<TFont> font;
        TRGB c;
        switch (kind.empty() ? '0' : kind[0]) {
            case '1':
                font = std::make_unique<TBMPFont>(file);
                c = ini.ReadRGB(section, "Color", 0, 0, 0);
                if (c.Red || c.Green || c.Blue) font->SetColor(c.Red, c.Green, c.Blue);
                break;
            case '2':
                c = ini.ReadRGB(section, "Color", 255, 255, 255);
                font = std::make_unique<TGSDFont>(file, c.Red, c.Green, c.Blue);
                break;
            case '3':
                font = std::make_unique<TQVRFont>(file);
                c = ini.ReadRGB(section, "Color", 255, 255, 255);
                font->SetColor(c.Red, c.Green, c.Blue);
                break;
            case '4':
                font = std::make_unique<TTGAFont>(file);
                c = ini.ReadRGB(section, "Color", 0, 0, 0);
                if (c.Red || c.Green || c.Blue) font->SetColor(c.Red, c.Green, c.Blue);
                break;
            default:
                Log->Warning("Unknown font type! (" + type + ")", src);
                Log->Warning("Valid types: BMP, GSD, QVR, TGA", src);
                return nullptr;
        }
        const TRGB key = ini.ReadRGB(section, "ColorKey", 1, 1, 1);
        if (!(key.Red == 1 && key.Green == 1 && key.Blue == 1)) font->SetColorKey(key.Red, key.Green, key.Blue);
        font->SetSize(ini.ReadInteger(section, "Size", 1));
        // A QVR font's own spacing (0 and its cell width) is its default.
        const bool qvr = kind[0] == '3';
        font->LetterSpace = ini.ReadInteger(section, "LetterSpace", qvr ? font->LetterSpace : 1);
        font->SpaceSpace = ini.ReadInteger(section, "SpaceSpace", qvr ? font->SpaceSpace : 10);
        font->Name = ini.ReadString(section, "Name", section);
        Log->Status("Font successfully loaded.", src);
        return font;
    } catch (const EConvertError& e) {
        // A colour or number that is not one: the font is left out.
        Log->Warning(std::string(e.what()) + " (Section: " + section + ")", src);
        return nullptr;
    }
}
