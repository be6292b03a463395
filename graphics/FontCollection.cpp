/*
 * Keeps the global list of named fonts and draws text that mixes them: any byte below
 * FONT_SWITCH_LIMIT selects the font at that index instead of being drawn. Load reads either one
 * font section or a list of font sections from an INI file, appending each font that loads.
 * TextWidth measures a mixed string in the same steps DrawText uses to place its characters, so
 * alignment matches the drawing. FontCollectionUnitStart creates the collection and
 * FontCollectionUnitEnd frees it.
 */
#include "FontCollection.h"

#include <exception>

#include "IniFile.h"
#include "Logger.h"
#include "QVStream.h"
#include "Stream.h"

namespace {
const char* const kLoad = "FontCollectionUnit, TFontCollection.Load";
}

TFontCollection* FontCollection = nullptr;

void FontCollectionUnitStart() {
    delete FontCollection;
    FontCollection = new TFontCollection();
}

void FontCollectionUnitEnd() {
    delete FontCollection;
    FontCollection = nullptr;
}

TFontCollection::~TFontCollection() { Clear(); }

void TFontCollection::Clear() { Items.clear(); }

void TFontCollection::Add(std::unique_ptr<TFont> font, const std::string& name) {
    if (font) Items.push_back({name, std::move(font)});
}

TFont* TFontCollection::Fonts(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Items[static_cast<size_t>(index)].Font.get();
}

TFont* TFontCollection::FontByName(const std::string& name) const {
    for (const TFontCollectionItem& item : Items)
        if (item.Name == name) return item.Font.get();
    return nullptr;
}

void TFontCollection::Load(const std::string& fileName, const std::string& section) {
    // With no stream opener, nothing is loaded and nothing is logged.
    if (!StreamOpener) return;
    std::unique_ptr<TStream> stream;
    try {
        stream = StreamOpener->OpenStream(fileName);
    } catch (const EStreamOpenError&) {
        return;  // the opener has logged it
    } catch (const std::exception& e) {
        Log->Error(e.what(), kLoad);
        return;
    }
    if (!stream) return;
    TIniFile ini(*stream);
    Load(ini, section);
}

void TFontCollection::Load(const TIniFile& ini, const std::string& section) {
    Log->Status(section, kLoad);
    const int kind = ini.SectionKind(section);
    if (kind == stNormal) {
        std::unique_ptr<TFont> font = LoadFont(ini, section);
        if (font) {
            const std::string name = font->Name;
            Add(std::move(font), name);
        }
        return;
    }
    if (kind != stList) {
        Log->Warning("Section not found! (" + section + ")", kLoad);
        return;
    }
    const int count = ini.ListItemCount(section);
    const TFontPictureShare share;
    for (int i = 0; i < count; ++i) {
        const std::string item = ini.ReadListItem(section, i);
        std::string fontSection = "Font." + item;
        // The prefixed name is tried first: item "Anti" uses section "Font.Anti" when it exists,
        // else section "Anti".
        if (ini.SectionKind(fontSection) < 0) fontSection = item;
        if (item.empty() || ini.SectionKind(fontSection) < 0) {
            Log->Warning("Font section not found! (" + item + ")", kLoad);
            continue;
        }
        std::unique_ptr<TFont> font = LoadFont(ini, fontSection);
        if (!font) continue;  // later fonts move up
        const std::string name = font->Name;
        Add(std::move(font), name);
    }
}

TFont* TFontCollection::Switch(unsigned char code) const {
    // A code past the last font picks the last one: with three fonts, code 5 selects font 2.
    const int n = code < Count() ? code : Count() - 1;
    return Items[static_cast<size_t>(n)].Font.get();
}

// The width of each character in its font plus that font's letter space,
// less the letter space of the font current at the end. Like the drawing it
// is kept in 16 bits.
uint16_t TFontCollection::TextWidth(const std::string& text) const {
    // Measuring starts in font 0, as drawing does; switch characters add no width.
    if (Items.empty()) return 0;
    const TFont* font = Items[0].Font.get();
    uint16_t width = 0;
    for (unsigned char c : text) {
        if (c < FONT_SWITCH_LIMIT) {
            font = Switch(c);
            continue;
        }
        width = static_cast<uint16_t>(width + font->TextWidth(std::string(1, static_cast<char>(c))) +
                                      font->LetterSpace * font->Size());
    }
    // For two 8-pixel characters with letter space 1 at size 1: 8 + 1 + 8 + 1 - 1 = 17.
    return static_cast<uint16_t>(width - font->LetterSpace * font->Size());
}

template <typename TDraw>
void TFontCollection::DrawText(const std::string& text, int x, int alignment, TDraw draw) const {
    if (Items.empty()) return;
    // Centring moves the start left by half the width and right alignment by all of it: a width of
    // 100 centred on 320 starts at 270.
    const uint16_t width = TextWidth(text);
    if (alignment == ALIGN_CENTER)
        x -= width / 2;
    else if (alignment == ALIGN_RIGHT)
        x -= width;
    const TFont* font = Items[0].Font.get();
    for (unsigned char c : text) {
        if (c < FONT_SWITCH_LIMIT) {
            font = Switch(c);
            continue;
        }
        const std::string one(1, static_cast<char>(c));
        // Each character is drawn left-aligned at its own x, and x advances by what TextWidth
        // adds, so the drawn text matches its measure.
        draw(font, one, x);
        x += font->TextWidth(one) + font->LetterSpace * font->Size();
    }
}

void TFontCollection::OutText(const std::string& text, int x, int y, int alignment) const {
    DrawText(text, x, alignment,
             [y](const TFont* font, const std::string& one, int at) { font->OutText(one, at, y, ALIGN_LEFT); });
}

void TFontCollection::OutTextOn(TImage* image, const std::string& text, int x, int y, int alignment) const {
    // A null image draws nothing.
    if (!image) return;
    DrawText(text, x, alignment, [image, y](const TFont* font, const std::string& one, int at) {
        font->OutTextOn(image, one, at, y, ALIGN_LEFT);
    });
}
