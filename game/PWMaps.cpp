// PWMapsUnit: loading a map pack, setting up the map in play and keeping its
// sprites in step with the engine's rules (PWRules.cpp).
#include "PWMaps.h"

#include <cstdlib>

#include "BlockImages.h"
#include "Image.h"
#include "Logger.h"
#include "MapPack.h"
#include "QV_SDL.h"
#include "Stream.h"
#include "Toolbox.h"

// The map in play, pointing into a TMaps' Maps, or null. TMaps' destructor clears it when it
// points into the maps being freed.
TXMap* CurrentMap = nullptr;

namespace {
const char* const SetActiveSource = "PWMapsUnit, TMaps.SetActive";

// The game's random draws for a map start come from the C library.
class TLibraryRandom : public TRandomSource {
public:
    // Routes the rules' random draws to PWRandom, so unseeded starts use the C library's rand.
    int Next(int n) override { return PWRandom(n); }
};
}  // namespace

// For n below 1 the result is 0. Otherwise it is rand() % n, so n = 6 gives 0..5.
int PWRandom(int n) { return n < 1 ? 0 : std::rand() % n; }

TMaps::TMaps() : VariantCounts("11111") {}

TMaps::~TMaps() {
    ClearSprites();
    // Without this, CurrentMap would point at a map the unique_ptrs are about to free.
    for (auto& map : Maps)
        if (CurrentMap == map.get()) CurrentMap = nullptr;
}

// This object's own Images come first, then the global BlockImages. Either may be null, so callers
// check the result.
TBlockImages* TMaps::Blocks() const { return Images ? Images : BlockImages; }

std::string TMaps::MapName(int index) const {
    TXMap* map = Map(index);
    return map ? map->MapName : std::string();
}

std::string TMaps::MapAuthor(int index) const {
    TXMap* map = Map(index);
    return map ? map->Author : std::string();
}

TXMap* TMaps::Map(int index) const {
    // Out of range gives null, so MapName and MapAuthor then return empty strings.
    if (index < 0 || index >= MapCount()) return nullptr;
    return Maps[static_cast<size_t>(index)].get();
}

void TMaps::AddMap(std::unique_ptr<TXMap> map, TMapNotes notes) {
    Maps.push_back(std::move(map));
    // Maps and MapNotes always grow together, so index i of one matches index i of the other.
    MapNotes.push_back(std::move(notes));
}

const TMapNotes& TMaps::Notes(int index) const {
    // Out-of-range indexes get one shared, empty notes object.
    static const TMapNotes none;
    if (index < 0 || index >= static_cast<int>(MapNotes.size())) return none;
    return MapNotes[static_cast<size_t>(index)];
}

bool TMaps::Load(const std::string& fileName) {
    // The old block pictures are dropped only when the pack file exists, so a missing file keeps
    // the current ones.
    if (Blocks() && FileExists(fileName)) Blocks()->Clear();
    TPackMaps pack;
    std::vector<std::string> notes;
    // The callback loads the block pictures from controls.ini and reads as many notes entries as
    // the pack has maps.
    const bool ok = ReadPackMaps(fileName, pack, [this, &pack, &notes] {
        if (Blocks()) Blocks()->Load("controls.ini", "Blocks");
        notes = ReadNotesEntries(pack.Maps.size());
    });
    // Counted even when reading failed, so the counts follow whichever block pictures are loaded
    // now.
    CountVariants();
    if (!ok) return false;
    PackName = pack.PackName;
    PackAuthor = pack.PackAuthor;
    // Maps are appended after any already held. A map without a notes entry gets empty notes.
    for (size_t i = 0; i < pack.Maps.size(); i++)
        AddMap(std::move(pack.Maps[i]), i < notes.size() ? ParseMapNotes(notes[i]) : TMapNotes{});
    return true;
}

void TMaps::CountVariants() {
    // Rebuilt as pairs: a block character, then its variant count as a raw value 0..9, not as a
    // digit.
    VariantCounts.clear();
    TBlockImages* blocks = Blocks();
    auto exists = [blocks](char c, int n) { return blocks && blocks->Exists(std::string(1, c) + std::to_string(n)); };
    for (char c : TBlockFacts::VariantBlocks) {
        VariantCounts += c;
        int n = 1;
        while (exists(c, n) && n < 9) n++;
        if (!exists(c, n)) n--;
        VariantCounts += static_cast<char>(n);
    }
}

TImage* TMaps::Picture(const std::string& name) {
    TImage* image = Blocks() ? Blocks()->FindImage(name) : nullptr;
    if (image && image->HasSurface()) return image;
    // A block without a picture is drawn as a black cell but still acts
    // (a door without pictures opens, a tunnel shows the player inside).
    if (!Placeholder) Placeholder = std::make_unique<TImage>(CELL_SIZE, CELL_SIZE);
    return Placeholder.get();
}

std::unique_ptr<TSprite> TMaps::NewSprite(int x, int y, uint32_t options, const std::string& imageName) {
    // Column and row become pixels: CELL_SIZE per cell, with rows starting below PLAYFIELD_TOP.
    return std::make_unique<TSprite>(x * CELL_SIZE, y * CELL_SIZE + PLAYFIELD_TOP, CELL_SIZE, options,
                                     Picture(imageName));
}

void TMaps::SetSpriteImage(int x, int y, const std::string& imageName) {
    if (CellSprites[x][y]) CellSprites[x][y]->SetImage(Picture(imageName));
}

std::shared_ptr<const TBlockFacts> TMaps::PictureFacts() const {
    // Each call builds a new facts object, which SetActiveWith hands to the level through
    // SetFacts.
    auto facts = std::make_shared<TBlockFacts>();
    TBlockImages* blocks = Blocks();
    auto add = [&](const std::string& name) {
        // Skips names already added, names the pictures lack, and pictures without a surface.
        if (!blocks || facts->Exists(name) || !blocks->Exists(name)) return;
        TImage* image = blocks->FindImage(name);
        if (!image || !image->HasSurface()) return;
        TPictureFacts f;
        f.Width = image->Width();
        f.Animated = image->Animated;
        f.FrameCount = image->FrameCount;
        f.Looped = image->Looped;
        f.Stopped = image->Stopped;
        f.RandomStart = image->RandomStart;
        f.Delay = image->Delay;
        f.Pause = image->Pause;
        f.StartFrame = image->StartFrame;
        facts->Add(name, f);
    };
    // Variant pairs sit at even positions of VariantCounts.
    for (size_t i = 0; i + 1 < VariantCounts.size(); i += 2)
        facts->SetVariantCount(static_cast<uint8_t>(VariantCounts[i]), static_cast<uint8_t>(VariantCounts[i + 1]));
    bool seen[256] = {};
    // Marks each tile code (its low byte) found in the current map, so only pictures the map can
    // show are collected.
    if (CurrentMap)
        for (int y = 0; y < MAP_ROWS; y++)
            for (int x = 0; x < MAP_COLUMNS; x++) seen[CurrentMap->GetStoredTile(x, y) & 0xFF] = true;
    for (int c = 0; c < 256; c++) {
        if (!seen[c]) continue;
        const auto code = static_cast<uint8_t>(c);
        // A negative VariantCount means the block has no variants, so only variant 0 is added.
        // Otherwise variants 1..9 are tried, and add skips those that do not exist.
        if (facts->VariantCount(code) < 0)
            add(TBlockFacts::CellImage(code, 0));
        else
            for (int v = 1; v <= 9; v++) add(TBlockFacts::CellImage(code, v));
    }
    // These pictures are added whatever the map holds.
    for (const char* name : {"X", "!", "!1", "!2", "<", ">", "<2", ">2"}) add(name);
    return facts;
}

void TMaps::SetActive(uint16_t index) {
    // Uses the C library's random. StartMap passes a seeded source instead.
    TLibraryRandom random;
    SetActiveWith(index, random);
}

void TMaps::SetActiveWith(uint16_t index, TRandomSource& random) {
    // An out-of-range index is logged and replaced by 0.
    if (index >= Maps.size()) {
        Log->Warning("Invalid map number! (" + std::to_string(index) + ")", SetActiveSource);
        Log->Warning("Using 0 instead...", SetActiveSource);
        index = 0;
    }
    ClearSprites();
    ClearMoves();
    // With no maps, no map is active and every flag is Idle.
    if (Maps.empty()) {
        CurrentMap = nullptr;
        for (auto& row : State.Flags)
            for (auto& flag : row) flag = Flag::Idle;
        return;
    }
    // CurrentMap must be set first, because PictureFacts below reads it.
    CurrentMap = Maps[index].get();
    for (int y = 0; y < CurrentMap->Height(); y++)
        for (int x = 0; x < CurrentMap->Width(); x++) CurrentMap->SetTile(x, y, CurrentMap->GetStoredTile(x, y));
    ActiveLevel.SetCells(*CurrentMap);
    ActiveLevel.SetFacts(PictureFacts());
    // The state is set up before MakeSprites, which reads its codes, variants and clocks.
    State.SetActive(ActiveLevel, random);
    MakeSprites();
}

// A sprite for every occupied cell, at the frame the state's clock gives.
void TMaps::MakeSprites() {
    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++) {
            uint8_t c = State.Code(x, y);
            if (c == Cell::Blank || c == Cell::Player) continue;
            TImage* picture = Picture(TBlockFacts::CellImage(c, State.Variants[y][x]));
            std::unique_ptr<TSprite> sprite;
            int sx = x * CELL_SIZE, sy = y * CELL_SIZE + PLAYFIELD_TOP;
            // A picture wider than a cell is a strip of frames. It loops, starting at the frame
            // the cell's clock has reached: a clock of 9 with a delay of 2 gives frame 9 / 3 = 3.
            if (picture->Width() > CELL_SIZE) {
                sprite = std::make_unique<TSprite>(sx, sy, CELL_SIZE, SPRITE_LOOP, picture);
                sprite->CurrentFrame = State.Clocks[y][x] / (State.CellTiming(x, y).Delay + 1);
            } else {
                sprite = std::make_unique<TSprite>(sx, sy, picture);
            }
            sprite->Delay = 2;
            CellSprites[x][y] = std::move(sprite);
            // Each sprite is drawn as soon as it is made.
            CellSprites[x][y]->Draw();
        }
}

void TMaps::RestoreState(const TMapState& state) {
    if (!CurrentMap) return;
    // Replaces the whole state. The sprites are rebuilt from the cell pictures but not drawn here.
    State = state;
    ClearMoves();
    ClearSprites();
    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++) {
            const TCellPicture shown = State.CellPicture(x, y);
            // Cells whose picture name is empty get no sprite.
            if (shown.Image.empty()) continue;
            const uint8_t c = State.Code(x, y);
            // Explosions and the door's stages play once; the rest loops.
            const bool once = (c >= Cell::Explosion1 && c <= Cell::Explosion5) || c == Cell::ExitOpening ||
                              c == Cell::ExitRequested;
            TImage* picture = Picture(shown.Image);
            std::unique_ptr<TSprite> sprite;
            const int sx = x * CELL_SIZE, sy = y * CELL_SIZE + PLAYFIELD_TOP;
            if (picture->Width() > CELL_SIZE)
                sprite = std::make_unique<TSprite>(sx, sy, CELL_SIZE, once ? 0u : SPRITE_LOOP, picture);
            else
                sprite = std::make_unique<TSprite>(sx, sy, picture);
            sprite->CurrentFrame = shown.Frame;
            // Explosion frames change on every step. Other animations use a delay of 2.
            sprite->Delay = c >= Cell::Explosion1 && c <= Cell::Explosion5 ? 0 : 2;
            CellSprites[x][y] = std::move(sprite);
        }
}

void TMaps::FindPlayer() {
    if (!CurrentMap) {
        // With no map, the player position is reset to 0,0.
        PlayerX = PlayerY = 0;
        return;
    }
    // The level's cells are refreshed from the current map before the state searches them.
    ActiveLevel.SetCells(*CurrentMap);
    State.FindPlayer();
}

void TMaps::CountDiamonds() {
    if (!CurrentMap) {
        DiamondsLeft = 0;
        return;
    }
    ActiveLevel.SetCells(*CurrentMap);
    State.CountDiamonds();
}

void TMaps::StartMap(int index, unsigned seed, TRulesObserver* observer) {
    // The same seed always gives the same start draws. The death counter starts again at 0.
    TSeededRandom random(seed);
    DeathCounter = 0;
    SetActiveWith(static_cast<uint16_t>(index), random);
    FindPlayer();
    CountDiamonds();
    PlayerImage = "*D";
    // A map with no diamonds opens its exit at once. Without an observer, this TMaps is told.
    if (DiamondsLeft == 0) State.OpenExit(observer ? observer : this);
}

bool TMaps::GlideOffset(int x, int y, int glideLeft, int& dx, int& dy) const {
    // Nothing glides once glideLeft is 0 or below.
    if (glideLeft <= 0) return false;
    for (const TMove& m : Moves)
        if (m.ToX == x && m.ToY == y) {
            const int sx = m.FromX - x, sy = m.FromY - y;
            // Only one-cell moves glide. Any other move into the cell draws it in place.
            if (std::abs(sx) + std::abs(sy) != 1) return false;
            // The offset points back toward the old cell and shrinks as glideLeft falls. A move
            // from the left (FromX = x - 1) with glideLeft at half of CELL_GLIDE_STEPS gives dx =
            // -CELL_SIZE / 2.
            dx = sx * CELL_SIZE * glideLeft / CELL_GLIDE_STEPS;
            dy = sy * CELL_SIZE * glideLeft / CELL_GLIDE_STEPS;
            return true;
        }
    return false;
}

void TMaps::Draw(int glideLeft) {
    if (!CurrentMap) return;
    // Gliding pictures are drawn last, over the cells they pass.
    for (int pass = 0; pass < 2; pass++)
        for (int y = 0; y < MAP_ROWS; y++)
            for (int x = 0; x < MAP_COLUMNS; x++) {
                uint8_t c = Code(x, y);
                int sx = x * CELL_SIZE, sy = y * CELL_SIZE + PLAYFIELD_TOP;
                int dx = 0, dy = 0;
                const bool glide = c != Cell::Player && GlideOffset(x, y, glideLeft, dx, dy);
                // Pass 0 draws every cell and blanks the gliding ones. Pass 1 draws only the
                // gliding pictures, so they lie over the neighbours pass 0 drew.
                if (pass == 1 && !glide) continue;
                if (c == Cell::JustLeft || c == Cell::Blank || (glide && pass == 0)) {
                    // The fill is skipped when there is no drawing target.
                    if (DrawingTarget()) FillBox(sx, sy, sx + CELL_SIZE - 1, sy + CELL_SIZE - 1, 0, 0, 0);
                } else if (c != Cell::Player) {
                    if (TSprite* sprite = CellSprites[x][y].get()) {
                        sprite->MoveTo(sx + dx, sy + dy);
                        sprite->Draw();
                    }
                }
            }
    // Counts one frame for each Draw call made with a map.
    State.Frames++;
}

void TMaps::ClearSprites() {
    for (auto& column : CellSprites)
        for (auto& sprite : column) sprite.reset();
}

uint8_t TMaps::Code(int x, int y) const {
    // Reads outside the map, or with no map, give Blank. Rows are bounded by MAP_FILE_ROWS.
    if (!CurrentMap || x < 0 || x >= MAP_COLUMNS || y < 0 || y >= MAP_FILE_ROWS) return Cell::Blank;
    return State.Code(x, y);
}

void TMaps::SetCode(int x, int y, uint8_t code) {
    // Writes outside the map, or with no map, are ignored.
    if (CurrentMap && TMapState::Inside(x, y)) State.SetCode(x, y, code);
}
