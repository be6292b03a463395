/*
 * Builds a one-level pack from the rows and plays the keys from every start that matters; proved
 * is left unchanged whenever false is returned, and keys made only of dots fail at once.
 */
#include "Checks.h"

#include "LevelRows.h"
#include "MapPack.h"
#include "StartProof.h"

bool HoldsForEverySeed(const std::vector<std::string>& rows, std::shared_ptr<const TBlockFacts> facts,
                       const std::string& keys, std::string& proved) {
    if (keys.find_first_not_of('.') == std::string::npos) return false;
    TPack pack;
    if (facts) pack.SetFacts(facts);
    pack.AddLevel(LevelFromRows(rows, facts));
    const TStartProof proof = ProveFromEveryStart(StartsThatMatter(pack, 0), keys, 60);
    if (!proof.Holds) return false;
    proved = proof.Keys;
    return true;
}
