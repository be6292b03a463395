/*
 * Plays a map host's state tick by tick without a screen, turning script letters into held keys
 * and collecting what happened. TMapRunner is the state's rules observer: it records each effect
 * with the tick it played at, and passes every picture change on to the host's own observer when
 * the host has one. Start clears that record and asks the host to start the map with the runner as
 * observer. Step and Run then advance the host's play state, and Snapshot copies that state into a
 * result.
 */
#include "MapRunner.h"

#include <algorithm>
#include <cstdio>

// keys is cleared first, so on failure it holds the letters accepted before the bad one, and bad
// is written only on failure. For example, "UD x" leaves keys "UD" and bad 'x'.
bool ParseScript(const std::string& text, std::string& keys, char& bad) {
    keys.clear();
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c != 'U' && c != 'D' && c != 'L' && c != 'R' && c != '.') {
            bad = c;
            return false;
        }
        keys += c;
    }
    return true;
}

// Only the key of the letter itself is set, so '.' or any other character gives no key held.
TPlayerKeys KeysOf(char c) {
    TPlayerKeys keys;
    keys.Up = c == 'U';
    keys.Down = c == 'D';
    keys.Left = c == 'L';
    keys.Right = c == 'R';
    return keys;
}

char ScriptLetter(const TPlayerKeys& keys) {
    if (keys.Up) return 'U';
    if (keys.Down) return 'D';
    if (keys.Left) return 'L';
    if (keys.Right) return 'R';
    return '.';
}

TMapRunner::TMapRunner(TMapHost& host) : Host(host) {}

TMapRunner::~TMapRunner() = default;

// The tick is read from the host's state when the effect plays. Start resets Ticks, so its effects
// get 0. PlayTick raises Ticks before the rules run, so each step's effects carry that step's
// number.
void TMapRunner::Effect(TEffect e) { Played.push_back({static_cast<int>(Host.PlayState().Ticks), EffectName(e)}); }

// Picture changes go on to the host's own observer.
void TMapRunner::PictureMoved(int fx, int fy, int tx, int ty) {
    if (TRulesObserver* o = Host.PictureObserver()) o->PictureMoved(fx, fy, tx, ty);
}
void TMapRunner::PictureRemoved(int x, int y) {
    if (TRulesObserver* o = Host.PictureObserver()) o->PictureRemoved(x, y);
}
void TMapRunner::PictureCreated(int x, int y) {
    if (TRulesObserver* o = Host.PictureObserver()) o->PictureCreated(x, y);
}
void TMapRunner::PictureChanged(int x, int y) {
    if (TRulesObserver* o = Host.PictureObserver()) o->PictureChanged(x, y);
}
void TMapRunner::LoopEnded(int x, int y) {
    if (TRulesObserver* o = Host.PictureObserver()) o->LoopEnded(x, y);
}

void TMapRunner::Start(int index, unsigned seed) {
    Played.clear();
    Host.StartMap(index, seed, this);
}

bool TMapRunner::Step(const TPlayerKeys& keys) {
    // Effects are recorded only when someone listens: the host's pictures or us.
    return Host.PlayState().Step(keys, this).Completed;
}

// The tick count is the larger of totalTicks and the script's length. Script "RR" with totalTicks
// 5 plays R, R and then '.' three times; totalTicks 0 plays just the script. The loop stops after
// the tick in which the map is completed or the player dies.
TMapRunResult TMapRunner::Run(int index, const std::string& script, int totalTicks, unsigned seed) {
    Start(index, seed);
    TMapRunResult result;
    TMapState& state = Host.PlayState();
    int ticks = std::max(totalTicks, static_cast<int>(script.size()));
    for (int i = 0; i < ticks; i++) {
        char c = i < static_cast<int>(script.size()) ? script[static_cast<size_t>(i)] : '.';
        TStepResult step = state.Step(KeysOf(c), this);
        if (step.Completed) result.Completed = true;
        if (step.Died) result.Died = true;
        if (result.Completed || result.Died) break;
    }
    // Snapshot knows nothing of this run's outcome, so both flags are copied in afterwards.
    TMapRunResult snap = Snapshot();
    snap.Completed = result.Completed;
    snap.Died = result.Died;
    return snap;
}

TMapRunResult TMapRunner::Snapshot() const {
    const TMapState& s = Host.PlayState();
    TMapRunResult r;
    r.Ticks = static_cast<int>(s.Ticks);
    r.Sounds = Played;
    // The result is indexed [x][y] while the state is read through Code(x, y).
    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++) r.Cells[x][y] = s.Code(x, y);
    r.PlayerX = s.PlayerX;
    r.PlayerY = s.PlayerY;
    r.DiamondsLeft = s.DiamondsLeft;
    r.DeathCounter = s.DeathCounter;
    r.Hash = s.Hash();
    return r;
}

std::string FormatGrid(const TMapRunResult& r) {
    std::string out;
    char buf[8];
    for (int y = 0; y < MAP_ROWS; y++) {
        for (int x = 0; x < MAP_COLUMNS; x++) {
            // Only the first column has no leading space. Each cell is two upper-case hex digits,
            // so 31 prints as "1F".
            std::snprintf(buf, sizeof buf, x ? " %02X" : "%02X", r.Cells[x][y]);
            out += buf;
        }
        out += '\n';
    }
    out += "player " + std::to_string(r.PlayerX) + " " + std::to_string(r.PlayerY) + "\n";
    out += "diamonds " + std::to_string(r.DiamondsLeft) + "\n";
    out += "death " + std::to_string(r.DeathCounter) + "\n";
    return out;
}
