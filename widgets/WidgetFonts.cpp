/*
 * Thin wrappers that reach fonts through the global FontCollection, each checking for a null
 * collection or font first, so a missing one yields null, a zero size or no drawing instead of a
 * call.
 */
#include "WidgetFonts.h"

#include "FontCollection.h"
#include "Fonts.h"

TFont* WidgetFont(int32_t number) { return FontCollection ? FontCollection->Fonts(number) : nullptr; }

int32_t WidgetFontHeight(const TFont* font) { return font ? font->Height : 0; }

int32_t WidgetTextWidth(const TFont* font, const std::string& text) { return font ? font->TextWidth(text) : 0; }

void WidgetOutText(TFont* font, const std::string& text, int32_t x, int32_t y, int32_t align) {
    if (font) font->OutText(text, x, y, align);
}

void WidgetCollectionOutText(const std::string& text, int32_t x, int32_t y, int32_t align) {
    if (FontCollection) FontCollection->OutText(text, x, y, align);
}
