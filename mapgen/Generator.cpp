#include "Generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "Checks.h"
#include "MapMeasures.h"
#include "MapRunner.h"
#include "Solver.h"
#include "LevelRows.h"
#include "Walker.h"

namespace {

constexpr int QuietTicks = 40;
constexpr int SettleTicks = 80;
constexpr int SeedsThatMatter = 16;
constexpr int MinOpenCells = 150;
constexpr int MaxSolutionTicks = 400;
constexpr double MaxStraightShare = 0.5;
constexpr uint64_t MinChangedBudget = 12000;
constexpr int Lines = 3;        // of descent climbing at once
constexpr int StallLimit = 24;  // changes of a line judged without more decisions before it is given up

bool IsMapCharacter(uint8_t c) { return std::strchr(" 0&@$*!.=%<>#", c) != nullptr && c != 0; }

// The board after SettleTicks ticks with no key: what a quiet start would
// show. False when the player died or something is still on its way (an
// explosion, a cell left) so that the board cannot be written as a map.
bool Settle(const TBoard& board, const TFactsPtr& facts, TBoard& settled) {
    auto level = LevelFromRows(board, facts);
    TMapState s;
    s.Start(*level, 0);
    for (int t = 0; t < SettleTicks; t++) {
        TStepResult r = s.Step(TPlayerKeys{});
        if (r.Died || s.DeathCounter != 0) return false;
    }
    settled = board;
    for (int y = 0; y < BoardRows; y++)
        for (int x = 0; x < BoardColumns; x++) {
            uint8_t c = s.Code(x, y);
            if (c == '!' || level->Stored[y][x] == '!') c = level->Stored[y][x] == '!' ? '!' : c;
            if (!IsMapCharacter(c)) return false;
            settled[static_cast<size_t>(y)][static_cast<size_t>(x)] = static_cast<char>(c);
        }
    return true;
}

// Ticks between taking the last diamond and entering the exit.
int TicksAfterLastDiamond(const TLevel& level, const std::string& solution) {
    TMapState s;
    s.Start(level, 0);
    int last = 0;
    for (size_t i = 0; i < solution.size(); i++) {
        int before = s.DiamondsLeft;
        s.Step(KeysOf(solution[i]));
        if (before > 0 && s.DiamondsLeft == 0) last = static_cast<int>(i) + 1;
    }
    return static_cast<int>(solution.size()) - last;
}

double ScoreOf(const TGenFigures& f) {
    return 10.0 * f.Decisions + 4.0 * f.NonLocalDecisions - 20.0 * f.StraightShare - 0.03 * f.SolutionTicks -
           (f.WalkBack ? 6.0 : 0.0) - 0.05 * (BoardColumns * BoardRows - f.OpenCells) - (f.GreedyCompletes ? 40.0 : 0.0);
}

uint64_t SolverBudget(TDifficulty d) {
    switch (d) {
    case TDifficulty::Easy: return 20000;
    case TDifficulty::Medium: return 25000;
    case TDifficulty::Hard: return 40000;
    }
    return 25000;
}

// Smaller than an author's measure, so that many boards can be judged; a
// board the search keeps is measured again in full before it is written.
TDecisionLimits DecisionBounds(TDifficulty d) {
    TDecisionLimits limits;
    limits.ProofStates = d == TDifficulty::Hard ? 6000 : 3000;
    return limits;
}

const char* const NameFirst[] = {"Crooked", "Hollow", "Quiet",  "Sunken", "Narrow", "Broken", "Silent", "Windy",
                                 "Deep",    "Tilted", "Hidden", "Lower",  "Upper",  "Double", "Second", "Last"};
const char* const NameSecond[] = {"Shaft",  "Ledge", "Gallery", "Cellar", "Passage", "Crossing", "Chamber", "Well",
                                  "Hollow", "Vault", "Stair",   "Burrow", "Quarry",  "Landing",  "Pocket",  "Run"};

std::string MapName(uint64_t seed, std::vector<std::string>& used) {
    TGenRandom r(seed ^ 0x6E616D65ULL);
    for (int i = 0; i < 64; i++) {
        std::string name = std::string(NameFirst[r.Below(16)]) + " " + NameSecond[r.Below(16)];
        if (std::find(used.begin(), used.end(), name) == used.end()) {
            used.push_back(name);
            return name;
        }
    }
    std::string name = "Generated " + std::to_string(used.size() + 1);
    used.push_back(name);
    return name;
}

struct TCandidate {
    TBoard Board;     // as built
    TBoard Settled;   // as judged and written
    TGenFigures Figures;
    std::string Solution;
    bool Valid = false;  // solved and the walker fails
    uint64_t SolverStates = 0;  // the bound for the solver; 0: the difficulty's
};

// The cells the player passes playing the solution from seed 0, each once, in
// the order first met.
std::vector<std::pair<int, int>> RouteOf(const TCandidate& c, const TFactsPtr& facts) {
    std::vector<std::pair<int, int>> route;
    auto level = LevelFromRows(c.Settled, facts);
    TMapState s;
    s.Start(*level, 0);
    auto note = [&] {
        std::pair<int, int> at{s.PlayerX, s.PlayerY};
        if (at.first > 0 && at.first < BoardColumns - 1 && at.second > 0 && at.second < BoardRows - 1 &&
            std::find(route.begin(), route.end(), at) == route.end())
            route.push_back(at);
    };
    note();
    for (char k : c.Solution) {
        TStepResult r = s.Step(KeysOf(k));
        if (r.Completed || r.Died) break;
        note();
    }
    return route;
}

void Judge(TCandidate& c, const TFactsPtr& facts, TDifficulty difficulty) {
    c.Valid = JudgeBoard(c.Board, facts, difficulty, c.Figures, c.Solution, c.Settled, c.SolverStates);
}

// Judges the candidates of a batch on up to threads threads; the results do
// not depend on how many.
void JudgeBatch(std::vector<TCandidate>& batch, const TFactsPtr& facts, TDifficulty difficulty, unsigned threads) {
    if (threads <= 1 || batch.size() <= 1) {
        for (auto& c : batch) Judge(c, facts, difficulty);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; t++)
        pool.emplace_back([&] {
            for (size_t i = next++; i < batch.size(); i = next++) Judge(batch[i], facts, difficulty);
        });
    for (auto& t : pool) t.join();
}

}  // namespace

const char* DifficultyName(TDifficulty d) {
    switch (d) {
    case TDifficulty::Easy: return "easy";
    case TDifficulty::Medium: return "medium";
    case TDifficulty::Hard: return "hard";
    }
    return "medium";
}

bool ParseDifficulty(const std::string& text, TDifficulty& d) {
    for (TDifficulty v : {TDifficulty::Easy, TDifficulty::Medium, TDifficulty::Hard})
        if (text == DifficultyName(v)) {
            d = v;
            return true;
        }
    return false;
}

int MinDecisions(TDifficulty d) {
    switch (d) {
    case TDifficulty::Easy: return 1;
    case TDifficulty::Medium: return 3;
    case TDifficulty::Hard: return 5;
    }
    return 3;
}

bool QuietStart(const TBoard& board, TFactsPtr facts) {
    auto level = LevelFromRows(board, facts);
    return FirstMovingTick(*level, QuietTicks, SeedsThatMatter) == 0;
}

bool JudgeBoard(const TBoard& board, TFactsPtr facts, TDifficulty difficulty, TGenFigures& f, std::string& solution,
                TBoard& settled, uint64_t solverStates) {
    f = TGenFigures{};
    solution.clear();
    if (!Settle(board, facts, settled)) return false;
    if (CountOf(settled, '*') != 1 || CountOf(settled, '!') < 1 || CountOf(settled, '$') < 1) return false;
    f.OpenCells = OpenCells(settled);
    if (f.OpenCells < MinOpenCells) return false;
    if (!QuietStart(settled, facts)) return false;
    auto level = LevelFromRows(settled, facts);
    TMapState start;
    start.Start(*level, 0);
    if (!ImpossibleAtStart(start).empty()) return false;

    // The walker first: a board it completes needs no proof.
    TWalkResult walk = WalkMap(start, TWalkerSkill::Push, MaxSolutionTicks * 2);
    f.GreedyCompletes = walk.Outcome == TWalkOutcome::Completed;
    if (f.GreedyCompletes) return false;

    TSolverLimits limits;
    limits.Seconds = 120;  // the state budget ends the search first
    limits.MaxTicks = MaxSolutionTicks;
    limits.Threads = 1;
    limits.MaxExplored = solverStates ? solverStates : SolverBudget(difficulty);
    limits.Shorten = false;
    TSolverResult solved = SolveMap(start, limits);
    f.SolverStates = solved.Stats.Explored;
    if (solved.Outcome != TSolverOutcome::Solved) return false;
    if (!HoldsForEverySeed(settled, facts, solved.Solution, solution)) return false;
    f.SolutionTicks = static_cast<int>(solution.size());
    f.StraightShare = StraightRunShare(solution);
    f.WalkBack = TicksAfterLastDiamond(*level, solution) > 16;
    // A solution that is mostly long straight runs is a walk, whatever its
    // decisions: not worth their count.
    if (f.StraightShare > MaxStraightShare) return false;
    TDecisionReport decisions = FindDecisions(start, solution, DecisionBounds(difficulty));
    f.Decisions = decisions.Count();
    f.NonLocalDecisions = decisions.FarCount();
    f.Score = ScoreOf(f);
    return true;
}

std::vector<TGeneratedMap> GenerateMaps(const TGenOptions& options, TFactsPtr facts,
                                        const std::function<void(const TGenProgress&)>& progress,
                                        const std::atomic<bool>* cancel) {
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };
    auto stopped = [&] {
        return (cancel && cancel->load()) || (options.LimitSeconds > 0 && elapsed() >= options.LimitSeconds);
    };
    unsigned threads = options.Threads ? options.Threads : std::max(1u, std::thread::hardware_concurrency());
    const int need = MinDecisions(options.Difficulty);
    const unsigned batchSize = 4;  // fixed, so that the results do not depend on the cores
    const int buildLimit = options.BuildLimit, climbLimit = options.ClimbLimit, patience = options.Patience;

    std::vector<TGeneratedMap> maps;
    std::vector<std::string> names;
    TGenRandom seeds(options.Seed);
    for (int k = 0; k < options.Count && !stopped(); k++) {
        TGeneratedMap out;
        out.MapSeed = seeds.Next();
        TGenRandom r(out.MapSeed);
        // A few lines of descent climb at once, each from a fresh board that
        // was proved and beats the walker: each batch changes the lines' boards
        // in turn (mostly along the way their solutions take, where changes
        // meet the solution) and a change is kept when it scores better. A
        // line that stalls below the difficulty gives way to a fresh board,
        // and fresh boards now and then keep the search from settling on a
        // poor shape. The best board of all is kept apart.
        struct TLine {
            TCandidate Board;
            std::vector<std::pair<int, int>> Route;  // of its solution
            int Stalled = 0;  // changes judged since it last improved
        };
        std::vector<TLine> lines;
        TCandidate best;
        int judged = 0, sinceBetter = 0, turn = 0, metAt = -1;
        auto report = [&] {
            if (!progress) return;
            TGenProgress p;
            p.Map = k + 1;
            p.Count = options.Count;
            p.Candidates = judged;
            p.BestDecisions = best.Valid ? best.Figures.Decisions : -1;
            p.Elapsed = elapsed();
            progress(p);
        };
        while (!stopped()) {
            const bool climbing = best.Valid;
            if (!climbing && judged >= buildLimit) break;
            // Once the difficulty is met, Patience more boards at most polish it.
            if (climbing && best.Figures.Decisions >= need && metAt < 0) metAt = judged;
            if (climbing && (judged >= buildLimit + climbLimit ||
                             (metAt >= 0 && (sinceBetter >= patience || judged >= metAt + patience))))
                break;
            std::vector<TCandidate> batch(batchSize);
            std::vector<int> from(batchSize, -1);  // the line a changed board comes from
            for (size_t i = 0; i < batch.size(); i++) {
                TCandidate& c = batch[i];
                if (!lines.empty() && (static_cast<int>(lines.size()) >= Lines || r.Chance(50)) && r.Chance(85)) {
                    const int l = turn++ % static_cast<int>(lines.size());
                    from[i] = l;
                    c.Board = lines[static_cast<size_t>(l)].Board.Board;
                    // A small change seldom makes a board much harder to solve: a change
                    // that needs many times its board's states is not worth them.
                    c.SolverStates = std::min(SolverBudget(options.Difficulty),
                                              std::max<uint64_t>(MinChangedBudget, 4 * lines[static_cast<size_t>(l)].Board.Figures.SolverStates));
                    const auto& route = lines[static_cast<size_t>(l)].Route;
                    for (int m = r.Between(1, 3); m > 0; m--) {
                        if (!route.empty() && r.Chance(70)) {
                            const auto [x, y] = route[static_cast<size_t>(r.Below(static_cast<int>(route.size())))];
                            MutateNear(c.Board, r, options.Mechanisms, x, y);
                        } else {
                            MutateBoard(c.Board, r, options.Mechanisms);
                        }
                    }
                } else {
                    c.Board = BuildBoard(r, options.Mechanisms);
                }
            }
            JudgeBatch(batch, facts, options.Difficulty, threads);
            for (size_t i = 0; i < batch.size(); i++) {
                TCandidate& c = batch[i];
                judged++;
                const int l = from[i];
                if (!c.Valid) {
                    if (l >= 0 && l < static_cast<int>(lines.size())) lines[static_cast<size_t>(l)].Stalled++;
                    sinceBetter++;
                    continue;
                }
                if (!best.Valid || c.Figures.Score > best.Figures.Score) {
                    best = c;
                    sinceBetter = 0;
                } else {
                    sinceBetter++;
                }
                if (l >= 0 && l < static_cast<int>(lines.size())) {
                    TLine& line = lines[static_cast<size_t>(l)];
                    if (c.Figures.Score > line.Board.Figures.Score) {
                        // Only more decisions count as progress against stalling: a line
                        // that just shortens its solution a tick at a time goes nowhere.
                        if (c.Figures.Decisions > line.Board.Figures.Decisions) line.Stalled = 0;
                        else line.Stalled++;
                        line.Board = std::move(c);
                        line.Route = RouteOf(line.Board, facts);
                    } else {
                        line.Stalled++;
                    }
                    continue;
                }
                // A fresh board starts a line of its own, or takes the place of the
                // weakest line when it scores better.
                auto weakest = std::min_element(lines.begin(), lines.end(), [](const TLine& x, const TLine& y) {
                    return x.Board.Figures.Score < y.Board.Figures.Score;
                });
                if (static_cast<int>(lines.size()) < Lines) {
                    lines.push_back({});
                    weakest = lines.end() - 1;
                } else if (c.Figures.Score <= weakest->Board.Figures.Score) {
                    continue;
                }
                weakest->Board = std::move(c);
                weakest->Route = RouteOf(weakest->Board, facts);
                weakest->Stalled = 0;
            }
            // Lines that stalled below the difficulty are given up.
            std::erase_if(lines, [&](const TLine& line) {
                return line.Stalled >= StallLimit && line.Board.Figures.Decisions < need;
            });
            report();
        }
        if (!best.Valid) continue;
        // The kept board's decisions measured as an author's tools measure them.
        {
            auto level = LevelFromRows(best.Settled, facts);
            TMapState start;
            start.Start(*level, 0);
            TDecisionReport full = FindDecisions(start, best.Solution);
            best.Figures.Decisions = full.Count();
            best.Figures.NonLocalDecisions = full.FarCount();
        }
        out.Rows = best.Settled;
        out.Solution = best.Solution;
        out.Figures = best.Figures;
        out.Candidates = judged;
        out.Mechanisms = MechanismsOnBoard(best.Settled) | (options.Mechanisms & MechPushing);
        out.MeetsDifficulty = best.Figures.Decisions >= need;
        out.Name = MapName(out.MapSeed, names);
        maps.push_back(std::move(out));
    }
    return maps;
}

std::string GeneratedNotesLine(const TGeneratedMap& map, TDifficulty difficulty) {
    char share[16];
    std::snprintf(share, sizeof share, "%.0f%%", map.Figures.StraightShare * 100);
    return "generated=seed " + std::to_string(map.MapSeed) + ", " + DifficultyName(difficulty) +
           ", greedy " + (map.Figures.GreedyCompletes ? "completes" : "fails") + ", decisions " +
           std::to_string(map.Figures.Decisions) + " (" + std::to_string(map.Figures.NonLocalDecisions) +
           " not local), straight runs " + share + ", solver states " + std::to_string(map.Figures.SolverStates) +
           ", mechanisms " + MechanismNames(map.Mechanisms);
}
