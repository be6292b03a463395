// The editor's block alphabet: 13 blocks, each with the character written into
// the map files and the hint of its tool button.
#pragma once

#include <cstdint>
#include <string>

constexpr int BlockCount = 13;

// Character codes of blocks 0..12 (blank, balloon, barrel, boulder, diamond,
// start place, exit, sand, animated stones, steel, tunnel left, tunnel right,
// brick wall).
extern const uint8_t BlockCodes[BlockCount];

// Block indices in the order of the tool bar (sand and animated stones swap).
extern const int ToolBarBlockOrder[BlockCount];

// The hint of a block's tool button.
const char* BlockHint(int block);

// The block whose code is code, or -1 when no block has that code.
int BlockOfCode(uint32_t code);

// A map cell holds a block index 0..12, or a value from 13 up that stands for
// a code no block has (a map made by a newer or another tool): every one of the
// 243 other byte codes has its own value, so such a cell keeps its byte
// through drawing, scrolling and saving. 1E, an older way of writing the
// balloon, reads as the balloon.
uint8_t CellOfCode(uint8_t code);
uint8_t CodeOfCell(uint8_t cell);
inline bool IsUnknownCell(uint8_t cell) { return cell >= BlockCount; }
