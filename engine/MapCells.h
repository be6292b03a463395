// The playing grid's vocabulary: its size, the cell codes (the map characters
// and the codes that exist only during play), the cell flags, the keys of one
// tick, the player's picture and the sound effects the rules play.
#pragma once

#include <cstdint>
#include <string>

constexpr int MAP_COLUMNS = 20;
constexpr int MAP_ROWS = 12;        // the playfield; row 12 is the floor
constexpr int MAP_FILE_ROWS = 13;   // rows a map entry must have
constexpr int CELL_SIZE = 32;
constexpr int PLAYFIELD_TOP = 48;   // screen y of row 0

// Draws the playfield shows per tick: a tick every 7 frames, the tick's own
// frame drawn right after it.
constexpr int FRAMES_PER_TICK = 7;

// Cell codes: the map characters and the codes that exist only during play.
namespace Cell {
constexpr uint8_t Blank = ' ';
constexpr uint8_t Player = '*';
constexpr uint8_t Diamond = '$';
constexpr uint8_t Boulder = '@';
constexpr uint8_t Barrel = '&';
constexpr uint8_t Balloon = '0';
constexpr uint8_t Sand = '.';
constexpr uint8_t Brick = '#';
constexpr uint8_t Steel = '%';
constexpr uint8_t Plasma = '=';
constexpr uint8_t Exit = '!';
constexpr uint8_t TunnelLeft = '<';
constexpr uint8_t TunnelRight = '>';
constexpr uint8_t JustLeft = 0x1F;            // the player's previous cell, blank at the end of the tick
constexpr uint8_t PlayerInRight = 0xC8;       // a '>' cell with the player inside
constexpr uint8_t PlayerInLeft = 0xC9;        // a '<' cell with the player inside
constexpr uint8_t Explosion1 = 0xD8;          // explosion stages D8..DC
constexpr uint8_t Explosion4 = 0xDB;
constexpr uint8_t Explosion5 = 0xDC;          // becomes blank
constexpr uint8_t ExitRequested = 0xE4;       // closed door finishing its animation
constexpr uint8_t ExitOpening = 0xE5;         // opening animation running
constexpr uint8_t ExitOpen = 0xF0;            // the player may enter

// Whether a cell with this code shows a picture of its own (everything but
// blank, the player and the cell the player just left).
constexpr bool HasPicture(uint8_t c) { return c != Blank && c != Player && c != JustLeft; }
}  // namespace Cell

// Cell flags.
namespace Flag {
constexpr uint8_t Idle = 0;
constexpr uint8_t Rested = 1;   // moved into or exploded this tick; back to 0 at the next tick
constexpr uint8_t Moved = 4;    // fell, rolled or rose this tick
constexpr uint8_t Carried = 5;  // lifted by or sunk with a balloon
constexpr uint8_t FuseLit = 10; // a barrel caught by an explosion ...
constexpr uint8_t FuseOut = 8;  // ... explodes when its fuse reaches 8
}  // namespace Flag

// The keys held for the player's action of one tick.
struct TPlayerKeys {
    bool Up = false, Down = false, Left = false, Right = false;
    bool operator==(const TPlayerKeys&) const = default;
};

// The player's picture: facing one way, or hidden (in a tunnel or dead).
enum class TFacing : uint8_t { Up, Down, Left, Right, Hidden };

// The image name of the player while invisible (in a tunnel or dead).
inline const std::string NoPlayerImage = "  ";

// "*U", "*D", "*L", "*R", or NoPlayerImage.
const std::string& FacingImage(TFacing facing);
// The facing an image name stands for; Hidden for anything else.
TFacing FacingOfImage(const std::string& image);

// The sound effects of the rules, by the names the Waves list gives them.
enum class TEffect : uint8_t {
    EatSand,
    DiamondPickup,
    DiamondDown,
    BoulderDown,
    Explosion,
    BalloonUp,
    Pushing,
    TunnelStart,
    TunnelItem,
    TunnelEnd,
    ExitOpen,
};
constexpr int EFFECT_COUNT = 11;
const std::string& EffectName(TEffect effect);
