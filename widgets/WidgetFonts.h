// How the widgets reach the fonts: the numbered fonts of the game's global
// font collection. A number that names no font gives no font; the widgets
// then lay their rows out as for a font of height 0 and print no text.
#pragma once

#include <cstdint>
#include <string>

class TFont;

// The font with that number in the global collection, or null.
TFont* WidgetFont(int32_t number);
// Height of the font's sheet; 0 without a font.
int32_t WidgetFontHeight(const TFont* font);
// Width of the text in the font; 0 without a font.
int32_t WidgetTextWidth(const TFont* font, const std::string& text);
// Prints with one font (alignment 0 left, 1 centred, 2 right); nothing without a font.
void WidgetOutText(TFont* font, const std::string& text, int32_t x, int32_t y, int32_t align);
// Prints through the global collection, where bytes below 16 switch fonts.
void WidgetCollectionOutText(const std::string& text, int32_t x, int32_t y, int32_t align);
