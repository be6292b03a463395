// PWMapsUnit: the loaded map pack and the playing grid of the map in play,
// with the rules that advance that grid tick by tick.
//
// The working layer of CurrentMap holds one cell code per cell (the map
// characters plus the transient codes below); CellFlags holds the state flag
// of each cell and CellSprites the sprite that draws it. Row 12 of a map is
// the floor: the rules read it but never change it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Sprite.h"
#include "TileMap.h"

class TImage;
class TBlockImages;

constexpr int MAP_COLUMNS = 20;
constexpr int MAP_ROWS = 12;        // the playfield; row 12 is the floor
constexpr int MAP_FILE_ROWS = 13;   // rows a map entry must have
constexpr int CELL_SIZE = 32;
constexpr int PLAYFIELD_TOP = 48;   // screen y of row 0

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

// The image name of the player while invisible (in a tunnel or dead).
inline const std::string NoPlayerImage = "  ";

// The keys held for the player's action of one tick.
struct TPlayerKeys {
    bool Up = false, Down = false, Left = false, Right = false;
};

class TStream;

class TMaps {
public:
    TMaps();
    ~TMaps();
    TMaps(const TMaps&) = delete;
    TMaps& operator=(const TMaps&) = delete;

    // --- the pack ------------------------------------------------------------
    // Reads a pack file; true on success. A pack without an "info" entry or
    // without a single usable map is refused (false, error entry).
    bool Load(const std::string& fileName);
    int MapCount() const { return static_cast<int>(Maps.size()); }
    std::string MapName(int index) const;
    std::string MapAuthor(int index) const;
    TXMap* Map(int index) const;
    // Appends a map (tests and tools building packs in memory).
    void AddMap(std::unique_ptr<TXMap> map);
    // Counts the picture variants of the five variant blocks.
    void CountVariants();

    // --- the map in play -------------------------------------------------------
    // Starts a map: working layer from the stored layer, flags 0, sprites.
    void SetActive(uint16_t index);
    void FindPlayer();
    void CountDiamonds();
    // Draws the playfield cells (not the player).
    void Draw();
    void ClearSprites();

    // --- the rules -------------------------------------------------------------
    void Tick();
    void Explode(int x, int y);
    void Blast(int x, int y);
    void OpenExit();
    bool IsWalkable(int x, int y) const;
    bool TunnelIsFree(int x, int y, int d) const;
    void RemoveObject(int x, int y);
    // The player's action of one tick (the play loop calls it before Tick
    // while PlayerImage is not blank); true when the player entered an open exit.
    bool PlayerAction(const TPlayerKeys& keys);

    // The low byte of the working cell; y may be 12 (the floor row).
    uint8_t Code(int x, int y) const;
    void SetCode(int x, int y, uint8_t code);

    // --- fields ----------------------------------------------------------------
    std::string VariantCounts;  // pairs (character, count byte) for $ @ . & 0
    std::string PackName;
    std::string PackAuthor;
    uint8_t CellFlags[MAP_COLUMNS][MAP_ROWS] = {};
    std::unique_ptr<TSprite> CellSprites[MAP_COLUMNS][MAP_ROWS];
    int32_t DeathCounter = 0;
    int32_t PlayerX = 0;
    int32_t PlayerY = 0;
    int32_t DiamondsLeft = 0;
    std::string PlayerImage = "*D";

    // Where the block pictures come from; null means the global BlockImages.
    TBlockImages* Images = nullptr;
    // Called with the name of every effect the rules play; when empty the
    // effect is played through the global wave collection.
    std::function<void(const std::string&)> OnSound;

private:
    TBlockImages* Blocks() const;
    // The named block picture; a black single-frame placeholder when missing.
    TImage* Picture(const std::string& name);
    std::unique_ptr<TSprite> NewSprite(int x, int y, uint32_t options, const std::string& imageName);
    void SetSpriteImage(int x, int y, const std::string& imageName);
    void FreeSprite(int x, int y) { CellSprites[x][y].reset(); }
    void MoveObject(int fromX, int fromY, int toX, int toY);
    void Play(const char* name);
    void CollectDiamond();
    void PlayerLeavesTunnel(int x, int y, int d);
    bool Pushable(int x, int y) const;

    std::vector<std::unique_ptr<TXMap>> Maps;
    std::unique_ptr<TImage> Placeholder;
};

// The pack's name and author from the lines of its "info" entry (the first
// line is skipped).
void ReadPackInfoLines(TStream& info, std::string& name, std::string& author);
// Reads the name and author of a pack file without loading its maps; false
// (and both empty) when the file is not a map pack with an "info" entry.
bool ReadPackInfo(const std::string& fileName, std::string& name, std::string& author);

// The map being played: one of the pack's maps, or null.
extern TXMap* CurrentMap;

// A random integer in 0..n-1 (0 when n < 1), from the C library's generator
// that the sprites use as well, so one seed fixes a whole run.
int PWRandom(int n);

// Plays a sound effect by name through the global wave collection.
void PlayEffect(const std::string& name);
