#include "Blocks.h"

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
    return -1;
}
