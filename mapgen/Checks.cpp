#include "Checks.h"

#include "MapRunner.h"

bool HoldsForEverySeed(const TLevel& level, const std::string& keys, std::string& proved) {
    // The last key held longer until every seed 0..15 completes.
    size_t last = keys.find_last_not_of('.');
    if (last == std::string::npos) return false;
    for (int hold = 0; hold <= 60; hold++) {
        std::string k = keys.substr(0, last + 1) + std::string(static_cast<size_t>(hold), keys[last]);
        bool all = true;
        for (unsigned seed = 0; seed < 16 && all; seed++) {
            TMapState s;
            s.Start(level, seed);
            bool done = false;
            for (char c : k) {
                TStepResult r = s.Step(KeysOf(c));
                if (r.Completed) { done = true; break; }
                if (r.Died) break;
            }
            all = done;
        }
        if (all) {
            proved = k;
            return true;
        }
    }
    return false;
}
