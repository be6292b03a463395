/*
 * Stores the tables of the block alphabet and maps between file bytes and cell values. BlockOfCode
 * searches BlockCodes in order. UnknownCodes builds a pair of tables once, on first use. Blocks
 * keep their indices 0..12, and every other byte gets its own value from 13 up in rising byte
 * order. CellOfCode and CodeOfCell read those tables, so a byte goes to a cell and back to the
 * same byte, except byte 30.
 */
#include "Blocks.h"

#include <array>

const uint8_t BlockCodes[BlockCount] = {' ', '0', '&', '@', '$', '*', '!', '.', '=', '%', '<', '>', '#'};

const int ToolBarBlockOrder[BlockCount] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12};

namespace {
const char* const Hints[BlockCount] = {
    "Empty block",
    "Balloon. Flies up.",
    "Barrel. Explodes when hit.",
    "Boulder. Falls down.",
    "Diamond. Collect them all!",
    "Start place. Your hero starts here...",
    "Exit. You can place more than one.",
    "Sand. Prevents everything from falling down. You can eat it.",
    "Animated stones. Can be destroyed by barrel.",
    "Steel block. Cannot be destroyed!",
    "One way tunnel (left)",
    "One way tunnel (right)",
    "Brick wall. Destroyable...",
};
}  // namespace

const char* BlockHint(int block) { return block >= 0 && block < BlockCount ? Hints[block] : ""; }

int BlockOfCode(uint32_t code) {
    for (int i = 0; i < BlockCount; ++i)
        if (BlockCodes[i] == code) return i;
    // The codes are all different, so at most one block matches.
    return -1;
}

namespace {
// The codes of the values 13..255 in rising order (the codes no block has), and
// the way back.
struct TUnknownCodes {
    std::array<uint8_t, 256> CodeOf{};
    std::array<uint8_t, 256> CellOf{};
    TUnknownCodes() {
        // The 13 block codes leave 243 other bytes, which fill the values 13..255 exactly. Byte 0
        // is not a block code, so it becomes cell 13, and byte 1 becomes cell 14.
        int next = BlockCount;
        for (int code = 0; code < 256; ++code) {
            const int block = BlockOfCode(static_cast<uint32_t>(code));
            if (block >= 0) {
                CellOf[static_cast<size_t>(code)] = static_cast<uint8_t>(block);
                continue;
            }
            CellOf[static_cast<size_t>(code)] = static_cast<uint8_t>(next);
            CodeOf[static_cast<size_t>(next)] = static_cast<uint8_t>(code);
            ++next;
        }
        // Values 0..12 give back the block's own character.
        for (int block = 0; block < BlockCount; ++block) CodeOf[static_cast<size_t>(block)] = BlockCodes[block];
        CellOf[30] = 1;  // 1E: the balloon written the old way
    }
};
const TUnknownCodes& UnknownCodes() {
    // Built once, on first call; C++ makes this first build run only once even when threads race.
    static const TUnknownCodes codes;
    return codes;
}
}  // namespace

uint8_t CellOfCode(uint8_t code) { return UnknownCodes().CellOf[code]; }

uint8_t CodeOfCell(uint8_t cell) { return UnknownCodes().CodeOf[cell]; }
