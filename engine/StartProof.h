// Scripts that complete a map from every start.
//
// A map starts differently from seed to seed only in the picture variants and
// the animation phases of its cells, and the rules read those only in the
// exit door's cells: they decide how long the door takes to open once the
// last diamond is taken. A script is therefore played from the starts that
// matter: seeds 0 to 15, and for each door every phase its picture can start
// in (the rest of the map as seed 1 draws it). Where a start only lacks time
// at the door, the script's last key is held longer: the player waits at the
// door until it opens. Every solution the solver prints, and every recorded
// run the editor stores, passes through here.
#pragma once

#include <string>
#include <vector>

#include "MapRunner.h"
#include "MapState.h"

// The seeds every script is played from: 0 .. ProofSeeds - 1.
constexpr unsigned ProofSeeds = 16;

// One start of a map and what it is ("seed 6", "door (12, 4) phase 3").
struct TProofStart {
    std::string Name;
    TMapState State;
};

// The starts that matter for map index of the host: seeds 0..15, then the
// door phases no seed among them starts with; extraSeed (another seed asked
// for) is played too when it is not among them.
std::vector<TProofStart> StartsThatMatter(TMapHost& host, int index, unsigned extraSeed = 0);

struct TStartProof {
    bool Holds = false;      // Keys complete the map from every start
    std::string Keys;        // the script, its last key held longer where a start needed it
    int Held = 0;            // the ticks added to the script
    int Late = 0;            // the starts that needed the key held longer
    int LatestTick = 0;      // the latest tick of completion over the starts (Holds)
    int Starts = 0;          // the starts played
    int Seeds = 0;           // of them seeds; the others are door phases
    // When it does not hold: the first start that fails even with the last
    // key held (an index into the starts) and what happened there, such as
    // "seed 6: died at tick 58".
    size_t Failed = 0;
    std::string Failure;
};

// Plays keys from each start; where a start leaves the map not completed
// when the keys run out, the last key (the last one not '.') is held for up
// to maxHold further ticks. Holds when every start completes (with the
// longest hold any start needed added to Keys).
TStartProof ProveFromEveryStart(const std::vector<TProofStart>& starts, const std::string& keys, int maxHold = 300);

// "from every start (16 seeds, 7 door phases), by tick 61".
std::string ProofText(const TStartProof& proof);
