#include "TileMap.h"
void TTileMap::Clear() {}
bool TTileMap::SetSize(int, int) { return false; }
uint32_t TTileMap::GetTile(int, int) const { return 0; }
void TTileMap::SetTile(int, int, uint32_t) {}
uint32_t TTileMap::GetStoredTile(int, int) const { return 0; }
void TTileMap::SetStoredTile(int, int, uint32_t) {}
void TTileMap::AddLogicalWrap(uint32_t, uint32_t) {}
void TTileMap::BuildLogicalTiles() {}
void TXMap::LoadFromStream(TStream&) {}
bool TXMap::Load(const std::string&) { return false; }
