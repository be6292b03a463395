// QVFonts: bitmap fonts. A font keeps its characters as a grey coverage map
// (all glyphs side by side in one picture) plus a rectangle per character
// code, and draws from a coloured glyph sheet built from that map: every pixel
// is the font colour scaled by the grey level, optionally with a transparent
// key colour, enlarged by whole factors (pixel replication).
//
// Four kinds of font file:
//   TBMPFont  a picture plus a ".bmf" metrics file
//   TGSDFont  a ".gsd" grey map plus a ".bmf" metrics file
//   TQVRFont  a packed one-bit cell font ("QVAR")
//   TTGAFont  a TGA picture carrying its own character table
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TImage;
class TIniFile;
class TMemoryStream;

// A character's rectangle (corner and size); all zero when the font lacks it.
struct TGlyph {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

struct TFontColor {
    int32_t Red = 0, Green = 0, Blue = 0;
};

// Text alignments: x is the left end, the middle or the right end.
constexpr int ALIGN_LEFT = 0;
constexpr int ALIGN_CENTER = 1;
constexpr int ALIGN_RIGHT = 2;

constexpr int32_t FONT_MIN_SIZE = 1;
constexpr int32_t FONT_MAX_SIZE = 16;

class TFont {
public:
    TFont();
    virtual ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    // Each value 0..255; an equal colour changes nothing, a value out of range
    // logs "Color is out of range! (r, g, b)" and keeps the old colour.
    virtual void SetColor(int32_t red, int32_t green, int32_t blue);
    // 1..16; others log "Invalid size! (n)" and keep the size.
    void SetSize(int32_t n);
    // The key colour becomes transparent in the sheet.
    void SetColorKey(uint8_t red, uint8_t green, uint8_t blue);

    // Width in pixels of the text at the current size (the empty text is
    // -LetterSpace * Size).
    int32_t TextWidth(const std::string& text) const;
    // Draws on the video layer's drawing target; y is the top of the sheet.
    void OutText(const std::string& text, int x, int y, int alignment) const;
    // Draws on the given image.
    void OutTextOn(TImage* image, const std::string& text, int x, int y, int alignment) const;

    const TGlyph& Glyph(uint8_t code) const { return Glyphs[code]; }
    const TGlyph& ScaledGlyph(uint8_t code) const { return ScaledGlyphs[code]; }
    bool HasGlyph(uint8_t code) const { return Glyphs[code].Width > 0 && Glyphs[code].Height > 0; }
    const TImage* Sheet() const { return FSheet.get(); }
    const TMemoryStream* GreyMap() const { return FGreyMap.get(); }
    const std::string& FileName() const { return FFileName; }
    bool ColorKeyed() const { return FColorKeyed; }
    TFontColor KeyColor() const { return FKeyColor; }
    TFontColor Color() const { return FColor; }
    int32_t Size() const { return FSize; }

    std::string Name;         // the name under which a collection keeps the font
    int32_t Height = 0;       // height of the sheet in pixels
    int32_t LetterSpace = 1;  // pixels between two characters at size 1
    int32_t SpaceSpace = 10;  // advance of a blank at size 1

protected:
    // Frees the old sheet and builds it from the grey map at the current
    // colour and size (see the .cpp for a font that was given no colour).
    void BuildSheet();
    // Height from the sheet; scaled glyphs from the glyphs at the current size.
    void UpdateMetrics();
    // Reads a ".bmf" metrics file through the stream opener.
    void ReadMetrics(const std::string& fileName);
    // Takes a picture in its own colours as the font's sheet and makes the
    // grey map from it (or copies greyMap, when the caller has it already).
    void TakePicture(std::unique_ptr<TImage> picture, const TMemoryStream* greyMap = nullptr);

    std::unique_ptr<TMemoryStream> FGreyMap;
    std::unique_ptr<TImage> FSheet;
    // The picture in its own colours (BMP and TGA fonts); it is what an
    // enlarged sheet replicates while the font has been given no colour.
    std::unique_ptr<TImage> FOwnPicture;
    TGlyph Glyphs[256];
    TGlyph ScaledGlyphs[256];
    std::string FFileName;
    bool FColorKeyed = false;
    TFontColor FKeyColor;
    TFontColor FColor{-1, 255, 255};  // red -1: no colour given yet
    int32_t FSize = 1;

private:
    template <typename TDraw>
    void DrawText(const std::string& text, int x, int y, int alignment, TDraw draw) const;
    std::unique_ptr<TImage> MakeSheet(int32_t size) const;
    void ApplyColorKey();
};

// A picture (default extension "bmp") plus base + ".bmf".
class TBMPFont : public TFont {
public:
    explicit TBMPFont(const std::string& name);
};

// name + ".gsd" is the grey map; name + ".bmf" the metrics.
class TGSDFont : public TFont {
public:
    TGSDFont(const std::string& name, uint8_t red, uint8_t green, uint8_t blue);
};

// A TGA picture (default extension ".tga") whose identification field is the
// character table; without one the font has no characters.
class TTGAFont : public TFont {
public:
    explicit TTGAFont(const std::string& name);
};

// "QVAR", flags, cell width, cell height, optional character table, then the
// one-bit cells. LetterSpace 0 and SpaceSpace = the cell width.
class TQVRFont : public TFont {
public:
    explicit TQVRFont(const std::string& name);
    // False when the file was missing or not a QVR font.
    bool Valid() const { return FValid; }

private:
    bool FValid = false;
};

// While one lives, TGA fonts read their picture once per file name: fonts that
// share one picture in different colours decode it only for the first of them.
// Meant for loading a set of fonts at once; the outermost one ends the sharing.
class TFontPictureShare {
public:
    TFontPictureShare();
    ~TFontPictureShare();
    TFontPictureShare(const TFontPictureShare&) = delete;
    TFontPictureShare& operator=(const TFontPictureShare&) = delete;

private:
    bool Owner = false;
};

// A new font described by an INI section (keys Type, File, Color, ColorKey,
// Size, LetterSpace, SpaceSpace, Name), or nullptr after warnings.
std::unique_ptr<TFont> LoadFont(const TIniFile& ini, const std::string& section);
