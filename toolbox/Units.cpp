/*
 * Units start in the order they were added and end in reverse. Started counts how many have begun,
 * so a repeated StartAll starts only units added since, and EndAll ends only started units.
 */
#include "Units.h"

#include "Logger.h"

void TUnitSequence::Add(const std::string& name, const std::string& version, std::function<void()> start,
                        std::function<void()> end) {
    Units.push_back({name, version, std::move(start), std::move(end)});
}

void TUnitSequence::StartAll() {
    for (; Started < Units.size(); ++Started) {
        LogUses(Units[Started].Name, Units[Started].Version);
        if (Units[Started].Start) Units[Started].Start();
    }
}

void TUnitSequence::EndAll() {
    while (Started > 0) {
        --Started;
        if (Units[Started].End) Units[Started].End();
    }
}
