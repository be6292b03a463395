// What a new map starts from: the template (a steel border with a hero, an
// exit and one diamond on the floor, ready to play) or a blank map, named
// uniquely and signed with the pack's author; and the copy of a map.
#pragma once

#include <string>

#include "PackModel.h"

// The template: steel around the edge; hero, diamond and exit on the floor row.
TMapCells TemplateMapCells();

// "NonameN" for the first N from number on that no map of pack is named.
std::string FreeNonameName(const TMapPack& pack, int& number);
// The pack's author, or the default one when the pack has none.
std::string NewMapAuthor(const TMapPack& pack);
// A new map for pack (template or blank); number is the next Noname number.
TPackMap NewMap(const TMapPack& pack, bool blank, int& number);
// A copy of map index: its cells and notes, named "NAME copy" (then "NAME
// copy 2", ...) so that no two maps share a name.
TPackMap DuplicateMap(const TMapPack& pack, int index);

// A fresh untitled pack whose one map "Noname0" is the template.
TMapPack NewTemplatePack();
