// FontCollectionUnit: the numbered list of the game's fonts. Texts drawn
// through the collection switch fonts with the bytes 0..15: a byte below the
// number of fonts selects that font, any other such byte the last font.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Fonts.h"

class TImage;
class TIniFile;

struct TFontCollectionItem {
    std::string Name;
    std::unique_ptr<TFont> Font;
};

// Bytes below this inside a text are font switches.
constexpr unsigned char FONT_SWITCH_LIMIT = 16;

class TFontCollection {
public:
    TFontCollection() = default;
    ~TFontCollection();
    TFontCollection(const TFontCollection&) = delete;
    TFontCollection& operator=(const TFontCollection&) = delete;

    // Reads the INI file through the stream opener and loads the section;
    // nothing when the file is found nowhere.
    void Load(const std::string& fileName, const std::string& section);
    // A normal section is one font; a list section names one font per item
    // (section "Font.<item>" when it exists, else "<item>"). Fonts that fail
    // to load are skipped.
    void Load(const TIniFile& ini, const std::string& section);
    void Add(std::unique_ptr<TFont> font, const std::string& name);
    // The font at index, nullptr outside 0..Count-1.
    TFont* Fonts(int index) const;
    // The first font whose name equals name exactly (case matters).
    TFont* FontByName(const std::string& name) const;
    // Width of a text with font switches (16-bit unsigned arithmetic).
    uint16_t TextWidth(const std::string& text) const;
    // Draws a text with font switches, starting in font 0, on the drawing
    // target or on an image.
    void OutText(const std::string& text, int x, int y, int alignment) const;
    void OutTextOn(TImage* image, const std::string& text, int x, int y, int alignment) const;
    void Clear();
    int Count() const { return static_cast<int>(Items.size()); }
    const TFontCollectionItem& Item(int index) const { return Items.at(static_cast<size_t>(index)); }

private:
    // Moves x by the alignment and calls draw(font, character, x) for each
    // character that is not a switch.
    template <typename TDraw>
    void DrawText(const std::string& text, int x, int alignment, TDraw draw) const;
    // The font a switch byte selects.
    TFont* Switch(unsigned char code) const;
    std::vector<TFontCollectionItem> Items;
};

// The game's font collection; created by FontCollectionUnitStart, freed by
// FontCollectionUnitEnd.
extern TFontCollection* FontCollection;
void FontCollectionUnitStart();
void FontCollectionUnitEnd();
