#include "WidgetFonts.h"

#include "Fonts.h"

#if __has_include("FontCollection.h")
#include "FontCollection.h"
#define PW_HAVE_FONT_COLLECTION 1
#endif

TFont* WidgetFont(int32_t number) {
#ifdef PW_HAVE_FONT_COLLECTION
    return FontCollection ? FontCollection->Fonts(number) : nullptr;
#else
    (void)number;
    return nullptr;
#endif
}

int32_t WidgetFontHeight(const TFont* font) { return font ? font->Height : 0; }

int32_t WidgetTextWidth(const TFont* font, const std::string& text) { return font ? font->TextWidth(text) : 0; }

void WidgetOutText(TFont* font, const std::string& text, int32_t x, int32_t y, int32_t align) {
    if (font) font->OutText(text, x, y, align);
}

void WidgetCollectionOutText(const std::string& text, int32_t x, int32_t y, int32_t align) {
#ifdef PW_HAVE_FONT_COLLECTION
    if (FontCollection) FontCollection->OutText(text, x, y, align);
#else
    (void)text, (void)x, (void)y, (void)align;
#endif
}
