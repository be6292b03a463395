#include "Walker.h"

#include <queue>
#include <unordered_set>
#include <vector>

#include "MapRunner.h"
#include "Solver.h"

namespace {

constexpr int Cells = MAP_ROWS * MAP_COLUMNS;

bool IsHeavy(uint8_t c) { return c == Cell::Diamond || c == Cell::Boulder || c == Cell::Barrel; }
// Heavy objects roll off these.
bool IsSloped(uint8_t c) { return IsHeavy(c) || c == Cell::Brick; }
bool IsExit(uint8_t c) {
    return c == Cell::Exit || c == Cell::ExitRequested || c == Cell::ExitOpening || c == Cell::ExitOpen;
}
// Cells an object falls or rolls through; the player's own counts, since he
// moves on.
bool IsOpen(uint8_t c) { return c == Cell::Blank || c == Cell::JustLeft || c == Cell::Player; }
bool LitBarrel(const TMapState& s, int x, int y) {
    return s.Code(x, y) == Cell::Barrel && s.Flag(x, y) >= Flag::FuseOut && s.Flag(x, y) <= Flag::FuseLit;
}

// Whether something could come down on the player at (x, y): a heavy object
// over an open gap or falling already, or one poised to roll into the open
// column over the cell.
bool Hanging(const TMapState& s, int x, int y) {
    for (int above = y - 1; above >= 0; above--) {
        const uint8_t c = s.Code(x, above);
        if (IsHeavy(c)) return above < y - 1 || s.Flag(x, above) == Flag::Moved;
        if (!IsOpen(c)) return false;
        if (above == y - 1) continue;  // nothing rolls onto a cell over the player
        for (int side : {-1, 1}) {
            const int sx = x + side;
            if (TMapState::Inside(sx, above) && IsHeavy(s.Code(sx, above)) && IsSloped(s.Code(sx, above + 1)))
                return true;
        }
    }
    return false;
}

// Whether the player may stand at (x, y) as far as the walker can tell.
bool Safe(const TMapState& s, int x, int y) {
    if (Hanging(s, x, y)) return false;
    static constexpr int dx[] = {0, 0, 0, -1, 1}, dy[] = {0, -1, 1, 0, 0};
    for (int k = 0; k < 5; k++)
        if (TMapState::Inside(x + dx[k], y + dy[k]) && LitBarrel(s, x + dx[k], y + dy[k])) return false;
    return true;
}

// The rules' test whether an object can be pushed: a boulder or barrel that
// rests on something, a balloon that cannot rise.
bool Pushable(const TMapState& s, int x, int y) {
    const uint8_t c = s.Code(x, y);
    if (c == Cell::Boulder || c == Cell::Barrel) return s.Code(x, y + 1) != Cell::Blank;
    if (c == Cell::Balloon) return y == 0 || s.Code(x, y - 1) != Cell::Blank;
    return false;
}

struct TWay {
    bool Found = false;
    char Key = '.';
};

// The first step of the shortest way to the nearest target, by Dijkstra over
// the cells as they are now. A step costs a tick, a tunnel ride a tick per
// cell passed.
TWay FindWay(const TMapState& s, TWalkerSkill skill) {
    TWay way;
    const bool toExit = s.DiamondsLeft <= 0;
    std::vector<int> cost(Cells, -1);
    std::vector<char> first(Cells, '.');
    struct TOpen {
        int Cost, Order, Cell;
        bool operator<(const TOpen& o) const { return Cost != o.Cost ? Cost > o.Cost : Order > o.Order; }
    };
    std::priority_queue<TOpen> open;
    int order = 0;
    const int from = s.PlayerY * MAP_COLUMNS + s.PlayerX;
    open.push({0, order++, from});
    std::vector<int> best(Cells, INT32_MAX);
    best[from] = 0;
    static constexpr char Keys[] = {'U', 'D', 'L', 'R'};
    static constexpr int dx[] = {0, 0, -1, 1}, dy[] = {-1, 1, 0, 0};
    while (!open.empty()) {
        const TOpen at = open.top();
        open.pop();
        if (cost[at.Cell] >= 0) continue;
        cost[at.Cell] = at.Cost;
        const int x = at.Cell % MAP_COLUMNS, y = at.Cell / MAP_COLUMNS;
        const uint8_t here = s.Code(x, y);
        if (at.Cell != from && (toExit ? IsExit(here) : here == Cell::Diamond)) {
            way.Found = true;
            way.Key = first[at.Cell];
            return way;
        }
        if (at.Cell != from && IsExit(here)) continue;  // a closed door is no way through
        for (int k = 0; k < 4; k++) {
            const int nx = x + dx[k], ny = y + dy[k];
            if (!TMapState::Inside(nx, ny)) continue;
            const uint8_t c = s.Code(nx, ny);
            int tx = nx, step = 1;
            if (s.IsWalkable(nx, ny) || (toExit && IsExit(c))) {
                // a plain step
            } else if (dx[k] && skill != TWalkerSkill::Walk &&
                       c == (dx[k] < 0 ? Cell::TunnelLeft : Cell::TunnelRight) && s.TunnelIsFree(x, y, dx[k])) {
                while (TMapState::Inside(tx, ny) && s.Code(tx, ny) == c) tx += dx[k], step++;
                if (!TMapState::Inside(tx, ny)) continue;
            } else if (dx[k] && skill == TWalkerSkill::Push && Pushable(s, nx, ny) &&
                       TMapState::Inside(nx + dx[k], ny) && s.Code(nx + dx[k], ny) == Cell::Blank) {
                // pushes the object on and steps into its cell
            } else {
                continue;
            }
            if (!Safe(s, tx, ny)) continue;
            const int to = ny * MAP_COLUMNS + tx;
            if (cost[to] >= 0 || best[to] <= at.Cost + step) continue;
            best[to] = at.Cost + step;
            first[to] = at.Cell == from ? Keys[k] : first[at.Cell];
            open.push({at.Cost + step, order++, to});
        }
    }
    return way;
}

// A step out from under something about to come down, when there is one.
char Flee(const TMapState& s) {
    static constexpr char Keys[] = {'L', 'R', 'U', 'D'};
    static constexpr int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
    for (int k = 0; k < 4; k++) {
        const int nx = s.PlayerX + dx[k], ny = s.PlayerY + dy[k];
        if (TMapState::Inside(nx, ny) && s.IsWalkable(nx, ny) && Safe(s, nx, ny)) return Keys[k];
    }
    return '.';
}

TWay Decide(const TMapState& s, TWalkerSkill skill) {
    if (s.Facing == TFacing::Hidden || !TMapState::Inside(s.PlayerX, s.PlayerY)) return {true, '.'};
    TWay way = FindWay(s, skill);
    if (!way.Found && !Safe(s, s.PlayerX, s.PlayerY)) way.Key = Flee(s);
    return way;
}

}  // namespace

const char* WalkerSkillName(TWalkerSkill skill) {
    switch (skill) {
    case TWalkerSkill::Walk: return "walk";
    case TWalkerSkill::Tunnels: return "tunnels";
    case TWalkerSkill::Push: return "push";
    }
    return "";
}

bool ParseWalkerSkill(const std::string& name, TWalkerSkill& skill) {
    for (TWalkerSkill s : WalkerSkills)
        if (name == WalkerSkillName(s)) {
            skill = s;
            return true;
        }
    return false;
}

const char* WalkOutcomeName(TWalkOutcome outcome) {
    switch (outcome) {
    case TWalkOutcome::Completed: return "completed";
    case TWalkOutcome::Died: return "died";
    case TWalkOutcome::Stuck: return "stuck";
    case TWalkOutcome::OutOfTicks: return "out of ticks";
    }
    return "";
}

char WalkerKey(const TMapState& state, TWalkerSkill skill) { return Decide(state, skill).Key; }

TWalkResult WalkMap(const TMapState& start, TWalkerSkill skill, int maxTicks) {
    TWalkResult result;
    TMapState s = start;
    std::unordered_set<uint64_t> met;
    while (static_cast<int>(result.Script.size()) < maxTicks) {
        const TWay way = Decide(s, skill);
        // The walker decides from what the key holds, so a board met again
        // would be met again and again.
        if (!met.insert(AlikeStateKey(s, false)).second) {
            result.Outcome = TWalkOutcome::Stuck;
            result.Why = way.Found ? "going round in circles"
                                   : (s.DiamondsLeft > 0 ? "no way to a diamond" : "no way to the exit");
            result.Ticks = static_cast<int>(result.Script.size());
            return result;
        }
        result.Script += way.Key;
        const TStepResult step = s.Step(KeysOf(way.Key));
        if (step.Completed || step.Died) {
            result.Outcome = step.Completed ? TWalkOutcome::Completed : TWalkOutcome::Died;
            result.Ticks = static_cast<int>(s.Ticks - start.Ticks);
            return result;
        }
    }
    result.Outcome = TWalkOutcome::OutOfTicks;
    result.Why = "out of ticks";
    result.Ticks = static_cast<int>(result.Script.size());
    return result;
}
