// PWMapsUnit: loading a map pack and setting up the playing grid of one map.
// The rules that change the grid every tick live in PWRules.cpp.
#include "PWMaps.h"

#include <cstdlib>

#include "BlockImages.h"
#include "Image.h"
#include "Logger.h"
#include "QV_SDL.h"
#include "Stream.h"
#include "Toolbox.h"
#include "VEV4HighLevel.h"
#include "VEV4MidLevel.h"

TXMap* CurrentMap = nullptr;

namespace {
const char* const LoadSource = "PWMapsUnit, TMaps.Load";
const char* const SetActiveSource = "PWMapsUnit, TMaps.SetActive";
const char VariantBlocks[] = {'$', '@', '.', '&', '0'};
}  // namespace

int PWRandom(int n) { return n < 1 ? 0 : std::rand() % n; }

void ReadPackInfoLines(TStream& info, std::string& name, std::string& author) {
    ReadLine(info);
    name = ReadLine(info);
    author = ReadLine(info);
}

bool ReadPackInfo(const std::string& fileName, std::string& name, std::string& author) {
    name.clear();
    author.clear();
    try {
        TMAD4MidLevel pack(TMAD4Flavour::Game);
        pack.Mount(fileName, true);
        if (!pack.Mounted) return false;
        auto info = pack.Open("info");
        if (info) ReadPackInfoLines(*info, name, author);
        pack.Unmount();
        if (info) return true;
        Log->Warning("Map pack without info entry! (" + fileName + ")", "PWMapsUnit, ReadPackInfo");
    } catch (const std::exception& e) {
        Log->Warning("Map pack info is unreadable! (" + fileName + ") " + e.what(), "PWMapsUnit, ReadPackInfo");
        name.clear();
        author.clear();
    }
    return false;
}

TMaps::TMaps() : VariantCounts("11111") {}

TMaps::~TMaps() {
    ClearSprites();
    for (auto& map : Maps)
        if (CurrentMap == map.get()) CurrentMap = nullptr;
}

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
    if (index < 0 || index >= MapCount()) return nullptr;
    return Maps[static_cast<size_t>(index)].get();
}

void TMaps::AddMap(std::unique_ptr<TXMap> map) { Maps.push_back(std::move(map)); }

bool TMaps::Load(const std::string& fileName) {
    if (!FileExists(fileName)) {
        Log->Error("Can't open map file! (" + fileName + ")", LoadSource);
        return false;
    }
    Log->Status("Loading map file (" + fileName + ")", LoadSource);
    if (Blocks()) Blocks()->Clear();
    if (!Volumes) {
        Log->Error("No volume set to mount the map file in! (" + fileName + ")", LoadSource);
        return false;
    }
    try {
        Volumes->Mount(fileName, 1000, true);
    } catch (const std::exception& e) {
        Log->Error(std::string("Can't open map file! (") + fileName + ") " + e.what(), LoadSource);
        return false;
    }
    if (Volumes->IndexOfVolume(fileName) < 0) {
        Log->Error("Not a map pack! (" + fileName + ")", LoadSource);
        return false;
    }

    bool ok = true;
    try {
        if (auto info = Volumes->Open("info")) {
            ReadPackInfoLines(*info, PackName, PackAuthor);
        } else {
            Log->Error("Map pack without info entry! (" + fileName + ")", LoadSource);
            ok = false;
        }
        for (int n = 1; ok; n++) {
            std::string name = IntToStrPad(n, 3, '0') + ".mpp";
            if (!Volumes->IsExists(name)) break;
            auto map = std::make_unique<TXMap>();
            bool read = false;
            try {
                read = map->Load(name);
            } catch (const std::exception& e) {
                Log->Warning("Map " + name + " is unreadable: " + e.what(), LoadSource);
            }
            // The rules work on 20 x 13 cells; any other map ends the list,
            // like a missing number, so the maps before it keep their places.
            if (read && (map->Width() != MAP_COLUMNS || map->Height() != MAP_FILE_ROWS))
                Log->Warning("Map " + name + " is " + std::to_string(map->Width()) + " x " +
                                 std::to_string(map->Height()) + " cells, not 20 x 13; the pack ends before it.",
                             LoadSource);
            if (!read || map->Width() != MAP_COLUMNS || map->Height() != MAP_FILE_ROWS) break;
            Maps.push_back(std::move(map));
        }
        if (ok && Maps.empty()) {
            Log->Error("Map pack holds no maps! (" + fileName + ")", LoadSource);
            ok = false;
        }
        if (ok && Blocks()) Blocks()->Load("controls.ini", "Blocks");
    } catch (const std::exception& e) {
        Log->Error("Map pack is unreadable! (" + fileName + ") " + e.what(), LoadSource);
        ok = false;
    }
    CountVariants();
    Volumes->Unmount(fileName);
    if (!ok) {
        Maps.clear();
        return false;
    }
    Log->Status(std::to_string(Maps.size()) + " maps loaded.", LoadSource);
    return true;
}

void TMaps::CountVariants() {
    VariantCounts.clear();
    TBlockImages* blocks = Blocks();
    auto exists = [blocks](char c, int n) { return blocks && blocks->Exists(std::string(1, c) + std::to_string(n)); };
    for (char c : VariantBlocks) {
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
    return std::make_unique<TSprite>(x * CELL_SIZE, y * CELL_SIZE + PLAYFIELD_TOP, CELL_SIZE, options,
                                     Picture(imageName));
}

void TMaps::SetSpriteImage(int x, int y, const std::string& imageName) {
    if (CellSprites[x][y]) CellSprites[x][y]->SetImage(Picture(imageName));
}

void TMaps::SetActive(uint16_t index) {
    if (index >= Maps.size()) {
        Log->Warning("Invalid map number! (" + std::to_string(index) + ")", SetActiveSource);
        Log->Warning("Using 0 instead...", SetActiveSource);
        index = 0;
    }
    ClearSprites();
    for (auto& row : CellFlags)
        for (auto& flag : row) flag = Flag::Idle;
    if (Maps.empty()) {
        CurrentMap = nullptr;
        return;
    }
    CurrentMap = Maps[index].get();
    for (int y = 0; y < CurrentMap->Height(); y++)
        for (int x = 0; x < CurrentMap->Width(); x++) CurrentMap->SetTile(x, y, CurrentMap->GetStoredTile(x, y));

    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++) {
            uint8_t c = Code(x, y);
            if (c == Cell::Blank || c == Cell::Player) continue;
            std::string name(1, static_cast<char>(c));
            size_t at = VariantCounts.find(static_cast<char>(c));
            // Variant pairs sit at even positions; a count of 0 asks for "c1",
            // which then draws as a placeholder.
            if (at != std::string::npos && at % 2 == 0 && at + 1 < VariantCounts.size()) {
                int k = static_cast<uint8_t>(VariantCounts[at + 1]);
                name += std::to_string(PWRandom(k) + 1);
            }
            TImage* picture = Picture(name);
            std::unique_ptr<TSprite> sprite;
            int sx = x * CELL_SIZE, sy = y * CELL_SIZE + PLAYFIELD_TOP;
            if (picture->Width() > CELL_SIZE) {
                // Plasma animates in step; every other block starts at a random
                // frame, drawn here from our own seeded generator so that a
                // run can be repeated exactly.
                sprite = std::make_unique<TSprite>(sx, sy, CELL_SIZE, SPRITE_LOOP, picture);
                if (c != Cell::Plasma) sprite->CurrentFrame = PWRandom(sprite->FrameCount);
            } else {
                sprite = std::make_unique<TSprite>(sx, sy, picture);
            }
            sprite->Delay = 2;
            CellSprites[x][y] = std::move(sprite);
            CellSprites[x][y]->Draw();
        }
}

void TMaps::FindPlayer() {
    PlayerX = 0;
    PlayerY = 0;
    if (!CurrentMap) return;
    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++)
            if ((CurrentMap->GetStoredTile(x, y) & 0xFF) == Cell::Player) {
                PlayerX = x;
                PlayerY = y;
                return;
            }
}

void TMaps::CountDiamonds() {
    DiamondsLeft = 0;
    if (!CurrentMap) return;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++)
            if ((CurrentMap->GetStoredTile(x, y) & 0xFF) == Cell::Diamond) DiamondsLeft++;
}

void TMaps::Draw() {
    if (!CurrentMap) return;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            uint8_t c = Code(x, y);
            int sx = x * CELL_SIZE, sy = y * CELL_SIZE + PLAYFIELD_TOP;
            if (c == Cell::JustLeft || c == Cell::Blank) {
                if (DrawingTarget()) FillBox(sx, sy, sx + CELL_SIZE - 1, sy + CELL_SIZE - 1, 0, 0, 0);
            } else if (c != Cell::Player) {
                if (TSprite* sprite = CellSprites[x][y].get()) {
                    sprite->MoveTo(sx, sy);
                    sprite->Draw();
                }
            }
        }
}

void TMaps::ClearSprites() {
    for (auto& column : CellSprites)
        for (auto& sprite : column) sprite.reset();
}

uint8_t TMaps::Code(int x, int y) const {
    return CurrentMap ? static_cast<uint8_t>(CurrentMap->GetTile(x, y) & 0xFF) : Cell::Blank;
}

void TMaps::SetCode(int x, int y, uint8_t code) {
    if (CurrentMap && y < MAP_ROWS) CurrentMap->SetTile(x, y, code);
}
