// The rules operations of TMaps: the engine's rules on the map in play, with
// the sounds played and the sprites kept in step.
#include "BlockImages.h"
#include "PWMaps.h"
#include "WaveCollection.h"

// Does nothing when no wave collection is loaded, when the name is not found in it or when the
// item found has no wave.
void PlayEffect(const std::string& name) {
    if (!WaveCollection) return;
    if (TWaveCollectionItem* item = WaveCollection->Find(name))
        if (item->Wave) item->Wave->Play();
}

// A set OnSound callback gets the effect's name in place of the sound, so the effect is then never
// played here.
void TMaps::Effect(TEffect effect) {
    if (OnSound)
        OnSound(EffectName(effect));
    else
        PlayEffect(EffectName(effect));
}

// The sprite goes with the picture to its new cell. When a move of this tick already ends at the
// from cell, that move is stretched, so one entry spans the whole path: (2,3)→(3,3) then
// (3,3)→(4,3) leaves one move (2,3)→(4,3). PlayTick empties Moves before each tick.
void TMaps::PictureMoved(int fx, int fy, int tx, int ty) {
    CellSprites[tx][ty] = std::move(CellSprites[fx][fy]);
    // A picture moved on in the same tick keeps where it came from.
    for (TMove& m : Moves)
        if (m.ToX == fx && m.ToY == fy) {
            m.ToX = tx;
            m.ToY = ty;
            return;
        }
    Moves.push_back({fx, fy, tx, ty});
}

void TMaps::PictureRemoved(int x, int y) { CellSprites[x][y].reset(); }

// The new cell's code picks the sprite: an opening exit plays its images once, an open exit loops,
// and every other code is taken as an explosion.
void TMaps::PictureCreated(int x, int y) {
    switch (State.Code(x, y)) {
        case Cell::ExitOpening:
            CellSprites[x][y] = NewSprite(x, y, 0, "!1");
            CellSprites[x][y]->Delay = 2;
            break;
        case Cell::ExitOpen:
            CellSprites[x][y] = NewSprite(x, y, SPRITE_LOOP, "!2");
            CellSprites[x][y]->Delay = 2;
            break;
        default:  // an explosion
            CellSprites[x][y] = NewSprite(x, y, 0, "X");
            break;
    }
}

// Any code but the three named ones gets the "<" picture.
void TMaps::PictureChanged(int x, int y) {
    switch (State.Code(x, y)) {
        case Cell::PlayerInRight: SetSpriteImage(x, y, ">2"); break;
        case Cell::PlayerInLeft: SetSpriteImage(x, y, "<2"); break;
        case Cell::TunnelRight: SetSpriteImage(x, y, ">"); break;
        default: SetSpriteImage(x, y, "<"); break;
    }
}

// The sprite stays and ends on its current picture; only its looping stops.
void TMaps::LoopEnded(int x, int y) {
    if (CellSprites[x][y]) CellSprites[x][y]->Loop = false;
}

// Each rules operation below goes to State only while a map is in play; without one it does
// nothing, or returns false.
void TMaps::Tick() {
    if (CurrentMap) State.Tick(this);
}

void TMaps::Explode(int x, int y) {
    if (CurrentMap) State.Explode(x, y, this);
}

void TMaps::Blast(int x, int y) {
    if (CurrentMap) State.Blast(x, y, this);
}

// Without a map in play the exit-open sound still plays.
void TMaps::OpenExit() {
    if (CurrentMap)
        State.OpenExit(this);
    else
        Effect(TEffect::ExitOpen);
}

bool TMaps::IsWalkable(int x, int y) const { return CurrentMap && State.IsWalkable(x, y); }

bool TMaps::TunnelIsFree(int x, int y, int d) const { return CurrentMap && State.TunnelIsFree(x, y, d); }

void TMaps::RemoveObject(int x, int y) {
    if (CurrentMap) State.RemoveObject(x, y, this);
}

bool TMaps::PlayerAction(const TPlayerKeys& keys) { return CurrentMap && State.PlayerAction(keys, this); }

// Moves are cleared before the map check, so a tick with no map in play also empties them and
// returns an empty result.
TStepResult TMaps::PlayTick(const TPlayerKeys& keys) {
    ClearMoves();
    if (!CurrentMap) return {};
    return State.PlayTick(keys, this);
}
