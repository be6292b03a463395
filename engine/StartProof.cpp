#include "StartProof.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace {

// The phases a door cell's picture can start in: its variant and the
// animation clock at draw 0, as a map start draws them.
std::vector<std::pair<uint8_t, uint16_t>> DoorPhases(const TBlockFacts& facts) {
    std::vector<std::pair<uint8_t, uint16_t>> phases;
    // A block without variants draws none (0); one with k draws 1..k.
    const int k = facts.VariantCount(Cell::Exit);
    std::vector<int> variants;
    if (k < 0) variants.push_back(0);
    for (int v = 1; v <= std::max(k, 1) && k >= 0; v++) variants.push_back(v);
    for (int v : variants) {
        const TPictureFacts picture = facts.Picture(TBlockFacts::CellImage(Cell::Exit, v));
        const TSpriteTiming timing = TBlockFacts::CellTiming(picture);
        const int frames = picture.Width > CELL_SIZE ? std::max(timing.Frames, 1) : 1;
        for (int f = 0; f < frames; f++) {
            const int start = picture.Width > CELL_SIZE ? f : picture.StartFrame;
            phases.emplace_back(static_cast<uint8_t>(v), static_cast<uint16_t>(start * (timing.Delay + 1)));
        }
    }
    return phases;
}

// What a start gives the door cells: their variants and clocks, in order.
std::vector<uint16_t> DoorKey(const TMapState& s, const std::vector<std::pair<int, int>>& doors) {
    std::vector<uint16_t> key;
    for (auto [x, y] : doors) {
        key.push_back(s.Variants[y][x]);
        key.push_back(s.Clocks[y][x]);
        key.push_back(s.Code(x, y));
    }
    return key;
}

// A map start with the grid given (cells, variants and clocks as drawn): the
// player, the diamonds and the door as TMapState::Start goes on from there.
TMapState StartFromGrid(const TMapState& grid) {
    TMapState s = grid;
    s.DeathCounter = 0;
    s.FindPlayer();
    s.CountDiamonds();
    s.Facing = TFacing::Down;
    if (s.DiamondsLeft == 0) s.OpenExit();
    return s;
}

struct TPlay {
    bool Completed = false, Died = false;
    int Tick = 0;   // of completion or death, or the last tick played
    int Held = 0;   // ticks played beyond the keys
};

TPlay PlayFrom(const TMapState& start, const std::string& keys, char hold, int maxHold) {
    TMapState s = start;
    TPlay play;
    const int total = static_cast<int>(keys.size()) + maxHold;
    for (int i = 0; i < total; i++) {
        const char c = i < static_cast<int>(keys.size()) ? keys[static_cast<size_t>(i)] : hold;
        const TStepResult step = s.Step(KeysOf(c));
        play.Tick = static_cast<int>(s.Ticks);
        play.Held = std::max(0, i + 1 - static_cast<int>(keys.size()));
        if (step.Completed) {
            play.Completed = true;
            return play;
        }
        if (step.Died) {
            play.Died = true;
            return play;
        }
    }
    return play;
}

}  // namespace

std::vector<TProofStart> StartsThatMatter(TMapHost& host, int index, unsigned extraSeed) {
    std::vector<TProofStart> starts;
    if (index < 0 || index >= host.MapCount()) return starts;
    auto seeded = [&](unsigned seed) {
        host.StartMap(index, seed, nullptr);
        starts.push_back({"seed " + std::to_string(seed), host.PlayState()});
    };
    for (unsigned seed = 0; seed < ProofSeeds; seed++) seeded(seed);
    if (extraSeed >= ProofSeeds) seeded(extraSeed);

    const TMapState& first = starts[1].State;  // seed 1
    if (!first.Level) return starts;
    const TLevel& level = *first.Level;
    std::vector<std::pair<int, int>> doors;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++)
            if (level.Stored[y][x] == Cell::Exit) doors.emplace_back(x, y);
    if (doors.empty()) return starts;

    // The grid of seed 1 before the start goes on from it; it must give
    // seed 1's start again, or the door phases are left to the seeds.
    TMapState grid;
    {
        TSeededRandom random(1);
        grid.SetActive(level, random);
    }
    if (!(StartFromGrid(grid) == first)) return starts;

    std::set<std::vector<uint16_t>> met;
    for (const TProofStart& s : starts) met.insert(DoorKey(s.State, doors));
    const auto phases = DoorPhases(*level.Facts);
    for (size_t d = 0; d < doors.size(); d++) {
        const auto [x, y] = doors[d];
        for (size_t p = 0; p < phases.size(); p++) {
            TMapState g = grid;
            g.Variants[y][x] = phases[p].first;
            g.Clocks[y][x] = phases[p].second;
            TMapState s = StartFromGrid(g);
            if (!met.insert(DoorKey(s, doors)).second) continue;
            starts.push_back({"door (" + std::to_string(x) + ", " + std::to_string(y) + ") phase " +
                                  std::to_string(p + 1) + " of " + std::to_string(phases.size()),
                              s});
        }
    }
    return starts;
}

TStartProof ProveFromEveryStart(const std::vector<TProofStart>& starts, const std::string& keys, int maxHold) {
    TStartProof proof;
    proof.Keys = keys;
    proof.Starts = static_cast<int>(starts.size());
    for (const TProofStart& s : starts) proof.Seeds += s.Name.rfind("seed ", 0) == 0;
    if (starts.empty()) {
        proof.Failure = "no start to play";
        return proof;
    }
    const size_t last = keys.find_last_not_of('.');
    const char hold = last == std::string::npos ? '.' : keys[last];

    int held = 0;
    for (size_t i = 0; i < starts.size(); i++) {
        const TPlay play = PlayFrom(starts[i].State, keys, hold, maxHold);
        if (play.Completed) {
            held = std::max(held, play.Held);
            proof.Late += play.Held > 0;
            continue;
        }
        proof.Failed = i;
        proof.Failure = starts[i].Name + ": " +
                        (play.Died ? "died at tick " + std::to_string(play.Tick)
                                   : "not completed after " + std::to_string(play.Tick) + " ticks");
        return proof;
    }
    // Every start completes with the key held that long; played once more as
    // the script now reads, from every start.
    proof.Keys = keys + std::string(static_cast<size_t>(held), hold);
    proof.Held = held;
    for (size_t i = 0; i < starts.size(); i++) {
        const TPlay play = PlayFrom(starts[i].State, proof.Keys, hold, 0);
        if (!play.Completed) {
            proof.Failed = i;
            proof.Failure = starts[i].Name + ": not completed after " + std::to_string(play.Tick) + " ticks";
            return proof;
        }
        proof.LatestTick = std::max(proof.LatestTick, play.Tick);
    }
    proof.Holds = true;
    return proof;
}

std::string ProofText(const TStartProof& proof) {
    const int phases = proof.Starts - proof.Seeds;
    std::string text = "from every start (" + std::to_string(proof.Seeds) + " seeds";
    if (phases > 0) text += ", " + std::to_string(phases) + " door phase" + (phases == 1 ? "" : "s");
    text += ")";
    if (proof.Holds) text += ", by tick " + std::to_string(proof.LatestTick);
    return text;
}
