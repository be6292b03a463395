#include "TickFacts.h"

#include <cstring>

bool SameBoard(const TMapState& a, const TMapState& b) {
    return std::memcmp(a.Codes, b.Codes, sizeof a.Codes) == 0 && std::memcmp(a.Flags, b.Flags, sizeof a.Flags) == 0 &&
           a.PlayerX == b.PlayerX && a.PlayerY == b.PlayerY && a.Facing == b.Facing &&
           a.DiamondsLeft == b.DiamondsLeft && a.DeathCounter == b.DeathCounter;
}

TDeathCause DeathCause(const TMapState& before, const TMapState& after) {
    if (before.DeathCounter != 0 || after.DeathCounter == 0) return TDeathCause::None;
    // A heavy object falling onto the hero's cell lands on him in the first
    // phase of the tick; everything else that kills is a blast.
    const int x = after.PlayerX, y = after.PlayerY;
    if (TMapState::Inside(x, y) && y > 0) {
        const uint8_t above = before.Code(x, y - 1);
        if ((above == Cell::Boulder || above == Cell::Diamond) && before.Flag(x, y - 1) == Flag::Moved)
            return TDeathCause::Crushed;
    }
    return TDeathCause::BlownUp;
}
