// The rules engine: one tick of the grid in five passes, explosions, the exit
// door, and the player's own action.
//
// W is the low byte of a working cell, F its flag, S its sprite. Every test
// reads the grid as it stands at that moment, changes made earlier in the
// same pass included, so the pass directions matter.
#include <cstdlib>

#include "BlockImages.h"
#include "PWMaps.h"
#include "WaveCollection.h"

namespace {
bool IsHeavy(uint8_t c) { return c == Cell::Diamond || c == Cell::Barrel || c == Cell::Boulder; }
// Objects roll off these.
bool IsSloped(uint8_t c) { return c == Cell::Brick || IsHeavy(c); }
// A balloon lifts these.
bool IsLiftable(uint8_t c) { return IsHeavy(c) || c == Cell::Player; }
}  // namespace

void PlayEffect(const std::string& name) {
    if (!WaveCollection) return;
    if (TWaveCollectionItem* item = WaveCollection->Find(name))
        if (item->Wave) item->Wave->Play();
}

void TMaps::Play(const char* name) {
    if (OnSound)
        OnSound(name);
    else
        PlayEffect(name);
}

void TMaps::MoveObject(int fromX, int fromY, int toX, int toY) {
    SetCode(toX, toY, Code(fromX, fromY));
    SetCode(fromX, fromY, Cell::Blank);
    CellSprites[toX][toY] = std::move(CellSprites[fromX][fromY]);
}

void TMaps::CollectDiamond() {
    Play("DiamondPickup");
    DiamondsLeft--;
    if (DiamondsLeft == 0) OpenExit();
}

bool TMaps::IsWalkable(int x, int y) const {
    uint8_t c = Code(x, y);
    return c == Cell::Blank || c == Cell::Diamond || c == Cell::Sand || c == Cell::ExitOpen;
}

bool TMaps::TunnelIsFree(int x, int y, int d) const {
    for (;;) {
        x += d;
        if (x < 0 || x >= MAP_COLUMNS) return false;  // beyond the edge is solid
        uint8_t c = Code(x, y);
        if (c == Cell::Blank || c == Cell::Diamond || c == Cell::Sand) return true;
        if (c != Cell::TunnelLeft && c != Cell::TunnelRight) return false;
    }
}

void TMaps::RemoveObject(int x, int y) {
    if (x < 0 || x >= MAP_COLUMNS || y < 0 || y >= MAP_ROWS || !CellSprites[x][y]) return;
    FreeSprite(x, y);
    SetCode(x, y, Cell::Blank);
}

void TMaps::Blast(int x, int y) {
    uint8_t c = Code(x, y);
    if (c == Cell::Explosion1) return;
    if (c == Cell::Player) DeathCounter = 1;
    SetCode(x, y, Cell::Explosion1);
    CellSprites[x][y] = NewSprite(x, y, 0, "X");
}

void TMaps::Explode(int x, int y) {
    Blast(x, y);
    Play("Explosion");
    auto neighbour = [this](int nx, int ny) {
        uint8_t c = Code(nx, ny);
        if (c == Cell::Barrel) CellFlags[nx][ny] = Flag::FuseLit;
        if (c != Cell::Steel) Blast(nx, ny);
    };
    if (x > 0) neighbour(x - 1, y);
    if (x < MAP_COLUMNS - 1) neighbour(x + 1, y);
    if (y > 0) neighbour(x, y - 1);
    if (y < MAP_ROWS - 1) neighbour(x, y + 1);
}

void TMaps::OpenExit() {
    if (CurrentMap)
        for (int y = 0; y < MAP_ROWS; y++)
            for (int x = 0; x < MAP_COLUMNS; x++)
                if ((CurrentMap->GetStoredTile(x, y) & 0xFF) == Cell::Exit && CellSprites[x][y])
                    SetCode(x, y, Cell::ExitRequested);
    Play("ExitOpen");
}

// The player leaves tunnel cell (x, y) in direction d: on to the next tunnel
// cell of the same direction, or out of the chain.
void TMaps::PlayerLeavesTunnel(int x, int y, int d) {
    const bool right = d > 0;
    const uint8_t tunnel = right ? Cell::TunnelRight : Cell::TunnelLeft;
    int nx = x + d;
    PlayerX += d;
    if (PlayerX >= 0 && PlayerX < MAP_COLUMNS && PlayerY >= 0 && PlayerY < MAP_ROWS) {
        uint8_t t = Code(PlayerX, PlayerY);
        if (t == Cell::Sand) Play("EatSand");
        if (t == Cell::Diamond) CollectDiamond();
    }
    SetCode(x, y, tunnel);
    SetSpriteImage(x, y, right ? ">" : "<");
    if (nx < 0 || nx >= MAP_COLUMNS) {
        // A chain can only be entered when it leads to a free cell, so this
        // never happens; should it, the player steps out onto the tunnel cell.
        PlayerX = x;
        FreeSprite(x, y);
        SetCode(x, y, Cell::Player);
        PlayerImage = right ? "*R" : "*L";
        Play("TunnelEnd");
        return;
    }
    if (Code(nx, y) == tunnel) {
        Play("TunnelItem");
        SetCode(nx, y, right ? Cell::PlayerInRight : Cell::PlayerInLeft);
        CellFlags[nx][y] = Flag::Rested;
        SetSpriteImage(nx, y, right ? ">2" : "<2");
    } else {
        FreeSprite(nx, y);
        SetCode(nx, y, Cell::Player);
        PlayerImage = right ? "*R" : "*L";
        Play("TunnelEnd");
    }
}

void TMaps::Tick() {
    if (!CurrentMap) return;
    auto& F = CellFlags;

    // Phase 1, rows up: objects that moved last tick land; fuses burn down.
    for (int y = MAP_ROWS - 1; y >= 0; y--)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            if (F[x][y] == Flag::Moved) {
                uint8_t c = Code(x, y);
                uint8_t below = Code(x, y + 1);  // row 12 is the floor
                bool onFloor = y == MAP_ROWS - 1;
                if (c == Cell::Diamond || c == Cell::Boulder) {
                    if (below == Cell::Blank) {
                        F[x][y] = Flag::Idle;
                    } else if (below == Cell::Barrel && !onFloor) {
                        F[x][y + 1] = Flag::Rested;
                        Explode(x, y + 1);
                    } else if (below == Cell::Player && !onFloor) {
                        DeathCounter = 1;
                        Explode(x, y + 1);
                        F[x][y + 1] = Flag::Rested;
                    } else {
                        F[x][y] = Flag::Idle;
                        Play(c == Cell::Diamond ? "DiamondDown" : "BoulderDown");
                    }
                } else if (c == Cell::Barrel) {
                    if (below == Cell::Blank || below == Cell::Sand || below == Cell::Balloon) {
                        F[x][y] = Flag::Idle;
                    } else {
                        F[x][y] = Flag::Rested;
                        Explode(x, y);
                    }
                } else {
                    F[x][y] = Flag::Idle;
                }
            }
            if (F[x][y] == Flag::FuseOut) {
                F[x][y] = Flag::Rested;
                Explode(x, y);
            }
        }

    // Phase 2, rows up: carried objects and fuses count down.
    for (int y = MAP_ROWS - 1; y >= 0; y--)
        for (int x = 0; x < MAP_COLUMNS; x++)
            if (F[x][y] >= 5 && F[x][y] <= 10) F[x][y]--;

    // Phase 3, rows down: balloons sink under two heavy objects, rise, or lift.
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            if (F[x][y] != Flag::Idle || Code(x, y) != Cell::Balloon) continue;
            if (y > 1 && y < MAP_ROWS - 1 && Code(x, y + 1) == Cell::Blank && IsHeavy(Code(x, y - 1)) &&
                IsHeavy(Code(x, y - 2))) {
                SetCode(x, y + 1, Cell::Balloon);
                SetCode(x, y, Code(x, y - 1));
                SetCode(x, y - 1, Cell::Blank);
                CellSprites[x][y + 1] = std::move(CellSprites[x][y]);
                CellSprites[x][y] = std::move(CellSprites[x][y - 1]);
                F[x][y + 1] = Flag::Carried;
                F[x][y] = Flag::Carried;
                F[x][y - 1] = Flag::Idle;
                F[x][y - 2] = Flag::Moved;
                Play("BalloonUp");
            } else if (y > 0 && Code(x, y - 1) == Cell::Blank) {
                MoveObject(x, y, x, y - 1);
                F[x][y - 1] = Flag::Moved;
                F[x][y] = Flag::Idle;
                Play("BalloonUp");
            } else if (y > 1 && IsLiftable(Code(x, y - 1)) && Code(x, y - 2) == Cell::Blank) {
                uint8_t load = Code(x, y - 1);
                SetCode(x, y - 2, load);
                SetCode(x, y - 1, Cell::Balloon);
                SetCode(x, y, Cell::Blank);
                if (load == Cell::Player) PlayerY--;
                CellSprites[x][y - 2] = std::move(CellSprites[x][y - 1]);
                CellSprites[x][y - 1] = std::move(CellSprites[x][y]);
                F[x][y - 2] = Flag::Carried;
                F[x][y - 1] = Flag::Carried;
                F[x][y] = Flag::Idle;
                Play("BalloonUp");
            }
        }

    // Phase 4, rows down: falling and rolling, the player in a tunnel,
    // explosions advancing.
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            if (F[x][y] != Flag::Idle) continue;
            uint8_t c = Code(x, y);
            if (IsHeavy(c)) {
                if (y >= MAP_ROWS - 1) continue;  // row 11 rests on the floor
                if (Code(x, y + 1) == Cell::Blank) {
                    MoveObject(x, y, x, y + 1);
                    F[x][y + 1] = Flag::Moved;
                } else if (IsSloped(Code(x, y + 1))) {
                    if (x > 0 && Code(x - 1, y) == Cell::Blank && Code(x - 1, y + 1) == Cell::Blank) {
                        MoveObject(x, y, x - 1, y);
                        F[x - 1][y] = Flag::Moved;
                    } else if (x < MAP_COLUMNS - 1 && Code(x + 1, y) == Cell::Blank &&
                               Code(x + 1, y + 1) == Cell::Blank) {
                        MoveObject(x, y, x + 1, y);
                        F[x + 1][y] = Flag::Moved;
                    }
                }
            } else if (c == Cell::PlayerInRight) {
                PlayerLeavesTunnel(x, y, +1);
            } else if (c == Cell::PlayerInLeft) {
                PlayerLeavesTunnel(x, y, -1);
            } else if (c >= Cell::Explosion1 && c <= Cell::Explosion4) {
                SetCode(x, y, static_cast<uint8_t>(c + 1));
            }
        }

    // Phase 5, rows up, every cell: markers and the exit door stages.
    for (int y = MAP_ROWS - 1; y >= 0; y--)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            uint8_t c = Code(x, y);
            TSprite* sprite = CellSprites[x][y].get();
            // A door picture of a single frame never animates; it counts as done.
            bool done = !sprite || !sprite->Animated || sprite->Finished;
            if (c == Cell::JustLeft) {
                SetCode(x, y, Cell::Blank);
            } else if (c == Cell::Explosion5) {
                SetCode(x, y, Cell::Blank);
                FreeSprite(x, y);
            } else if (c == Cell::ExitRequested) {
                if (sprite) sprite->Loop = false;
                if (done) {
                    SetCode(x, y, Cell::ExitOpening);
                    CellSprites[x][y] = NewSprite(x, y, 0, "!1");
                    CellSprites[x][y]->Delay = 2;
                }
            } else if (c == Cell::ExitOpening) {
                if (done) {
                    SetCode(x, y, Cell::ExitOpen);
                    CellSprites[x][y] = NewSprite(x, y, SPRITE_LOOP, "!2");
                    CellSprites[x][y]->Delay = 2;
                }
            }
        }
}

bool TMaps::Pushable(int x, int y) const {
    uint8_t c = Code(x, y);
    if (c == Cell::Barrel || c == Cell::Boulder) return Code(x, y + 1) != Cell::Blank;  // it rests on something
    if (c == Cell::Balloon) return y == 0 || Code(x, y - 1) != Cell::Blank;           // it cannot rise
    return false;
}

bool TMaps::PlayerAction(const TPlayerKeys& keys) {
    if (!CurrentMap) return false;
    const int px = PlayerX, py = PlayerY;
    bool completed = false;

    auto walk = [&](int tx, int ty, const char* facing) {
        PlayerImage = facing;
        SetCode(px, py, Cell::JustLeft);
        PlayerX = tx;
        PlayerY = ty;
        FreeSprite(tx, ty);
        uint8_t t = Code(tx, ty);
        if (t == Cell::Sand) Play("EatSand");
        if (t == Cell::Diamond) CollectDiamond();
        if (t == Cell::ExitOpen) completed = true;
        SetCode(tx, ty, Cell::Player);
    };
    auto enterTunnel = [&](int d) {
        int tx = px + d;
        PlayerImage = NoPlayerImage;
        SetCode(px, py, Cell::JustLeft);
        PlayerX = tx;
        SetSpriteImage(tx, py, d < 0 ? "<2" : ">2");
        SetCode(tx, py, d < 0 ? Cell::PlayerInLeft : Cell::PlayerInRight);
        CellFlags[tx][py] = Flag::Rested;
        Play("TunnelStart");
    };
    auto push = [&](int d) {
        PlayerImage = d < 0 ? "*L" : "*R";
        SetCode(px + 2 * d, py, Code(px + d, py));
        CellSprites[px + 2 * d][py] = std::move(CellSprites[px + d][py]);
        CellFlags[px + 2 * d][py] = Flag::Rested;
        SetCode(px, py, Cell::JustLeft);
        PlayerX = px + d;
        SetCode(PlayerX, py, Cell::Player);
        Play("Pushing");
    };

    if (px < 0 || px >= MAP_COLUMNS || py < 0 || py >= MAP_ROWS) return false;
    if (keys.Up && py > 0 && IsWalkable(px, py - 1))
        walk(px, py - 1, "*U");
    else if (keys.Down && py < MAP_ROWS - 1 && IsWalkable(px, py + 1))
        walk(px, py + 1, "*D");
    else if (keys.Left && px > 0 && IsWalkable(px - 1, py))
        walk(px - 1, py, "*L");
    else if (keys.Left && px > 0 && Code(px - 1, py) == Cell::TunnelLeft && TunnelIsFree(px, py, -1))
        enterTunnel(-1);
    else if (keys.Left && px > 1 && Code(px - 2, py) == Cell::Blank && Pushable(px - 1, py))
        push(-1);
    else if (keys.Right && px < MAP_COLUMNS - 1 && IsWalkable(px + 1, py))
        walk(px + 1, py, "*R");
    else if (keys.Right && px < MAP_COLUMNS - 1 && Code(px + 1, py) == Cell::TunnelRight && TunnelIsFree(px, py, 1))
        enterTunnel(1);
    else if (keys.Right && px < MAP_COLUMNS - 2 && Code(px + 2, py) == Cell::Blank && Pushable(px + 1, py))
        push(1);
    return completed;
}
