// PWMapsUnit: the loaded map pack and the map in play, with the sprites that
// draw it. The grid itself is the engine's TMapState (State): CellFlags,
// DeathCounter, PlayerX, PlayerY, DiamondsLeft and PlayerImage are views of
// it, and the rules operations run the engine's rules on it. The sprites
// follow the rules through the engine's observer calls: they move with their
// objects and are made and freed as the rules say.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "MapCells.h"
#include "MapNotes.h"
#include "MapRunner.h"
#include "MapState.h"
#include "Sprite.h"
#include "TileMap.h"

class TImage;
class TBlockImages;

// CellFlags[x][y]: the flags of the state, indexed column first.
class TCellFlagsView {
public:
    explicit TCellFlagsView(TMapState& state) : S(state) {}
    class TColumn {
    public:
        TColumn(TMapState& state, int x) : S(state), X(x) {}
        uint8_t& operator[](int y) const { return S.Flags[y][X]; }

    private:
        TMapState& S;
        int X;
    };
    TColumn operator[](int x) const { return TColumn(S, x); }

private:
    TMapState& S;
};

// PlayerImage: the image name of the state's facing ("*U" .. "*R", or two blanks).
class TPlayerImageView {
public:
    explicit TPlayerImageView(TMapState& state) : S(state) {}
    operator const std::string&() const { return FacingImage(S.Facing); }
    const std::string& str() const { return FacingImage(S.Facing); }
    TPlayerImageView& operator=(const std::string& image) {
        S.Facing = FacingOfImage(image);
        return *this;
    }
    TPlayerImageView& operator=(const char* image) { return *this = std::string(image); }
    bool operator==(const std::string& image) const { return str() == image; }
    bool operator==(const char* image) const { return str() == image; }
    friend std::ostream& operator<<(std::ostream& out, const TPlayerImageView& v) { return out << '"' << v.str() << '"'; }

private:
    TMapState& S;
};

class TMaps : public TMapHost, private TRulesObserver {
public:
    TMaps();
    ~TMaps() override;
    TMaps(const TMaps&) = delete;
    TMaps& operator=(const TMaps&) = delete;

    // --- the pack ------------------------------------------------------------
    // Reads a pack file; true on success. A pack without an "info" entry or
    // without a single usable map is refused (false, error entry).
    bool Load(const std::string& fileName);
    int MapCount() const override { return static_cast<int>(Maps.size()); }
    std::string MapName(int index) const;
    std::string MapAuthor(int index) const;
    TXMap* Map(int index) const;
    // Appends a map (tests and tools building packs in memory), with notes.
    void AddMap(std::unique_ptr<TXMap> map, TMapNotes notes = {});
    // The notes of map index (hint, solution, par); empty ones for a map
    // without a notes entry or an index beyond the pack.
    const TMapNotes& Notes(int index) const;
    // Counts the picture variants of the five variant blocks.
    void CountVariants();

    // --- the map in play -------------------------------------------------------
    // Starts a map: the grid from the stored layer, flags 0, sprites.
    void SetActive(uint16_t index);
    void FindPlayer();
    void CountDiamonds();
    // Puts a state of the map in play back (one kept earlier, for rewinding)
    // and makes the sprites anew from it, each at the frame the state shows.
    void RestoreState(const TMapState& state);
    // Draws the playfield cells (not the player); one frame of the animations.
    // glideLeft (0..CELL_GLIDE_STEPS - 1) draws each object that moved one
    // cell in the last tick that many sevenths of the way back towards the
    // cell it came from (0: all in their cells).
    void Draw(int glideLeft = 0);
    // Where an object that moved one cell in the last tick is drawn, as a
    // pixel offset from its cell; false when it did not glide.
    bool GlideOffset(int x, int y, int glideLeft, int& dx, int& dy) const;
    // Forgets the moves of the last tick (before a tick; after a state was put back).
    void ClearMoves() { Moves.clear(); }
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
    // The play loop's whole tick: death count, rested flags, action, Tick.
    TStepResult PlayTick(const TPlayerKeys& keys);

    // The low byte of the working cell; y may be 12 (the floor row).
    uint8_t Code(int x, int y) const;
    void SetCode(int x, int y, uint8_t code);

    // --- the engine's view -------------------------------------------------------
    void StartMap(int index, unsigned seed, TRulesObserver* observer) override;
    TMapState& PlayState() override { return State; }
    TRulesObserver* PictureObserver() override { return this; }

    // --- fields ----------------------------------------------------------------
    TMapState State;  // the map in play
    std::string VariantCounts;  // pairs (character, count byte) for $ @ . & 0
    std::string PackName;
    std::string PackAuthor;
    TCellFlagsView CellFlags{State};
    std::unique_ptr<TSprite> CellSprites[MAP_COLUMNS][MAP_ROWS];
    int32_t& DeathCounter = State.DeathCounter;
    int32_t& PlayerX = State.PlayerX;
    int32_t& PlayerY = State.PlayerY;
    int32_t& DiamondsLeft = State.DiamondsLeft;
    TPlayerImageView PlayerImage{State};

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
    // The facts the engine needs of the block pictures, from Blocks().
    std::shared_ptr<const TBlockFacts> PictureFacts() const;
    void SetActiveWith(uint16_t index, TRandomSource& random);
    void MakeSprites();

    // The rules' observer calls: sounds and sprites.
    void Effect(TEffect effect) override;
    void PictureMoved(int fx, int fy, int tx, int ty) override;
    void PictureRemoved(int x, int y) override;
    void PictureCreated(int x, int y) override;
    void PictureChanged(int x, int y) override;
    void LoopEnded(int x, int y) override;

    std::vector<std::unique_ptr<TXMap>> Maps;
    std::vector<TMapNotes> MapNotes;  // one per map
    struct TMove {
        int FromX, FromY, ToX, ToY;
    };
    std::vector<TMove> Moves;  // the pictures moved in the last tick
    TLevel ActiveLevel;
    std::unique_ptr<TImage> Placeholder;
};

// The steps of a glide from one cell to the next: the frames of a tick.
constexpr int CELL_GLIDE_STEPS = 7;

// The map being played: one of the pack's maps, or null.
extern TXMap* CurrentMap;

// A random integer in 0..n-1 (0 when n < 1), from the C library's generator
// that the sprites use as well, so one seed fixes a whole run.
int PWRandom(int n);

// Plays a sound effect by name through the global wave collection.
void PlayEffect(const std::string& name);
