// What a tick did, told from the states around it: whether the board changed
// and what killed the hero.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MapRunner.h"
#include "TickFacts.h"

namespace {

// A level from text rows (the floor row is steel).
std::unique_ptr<TLevel> LevelOf(const std::vector<std::string>& rows) {
    auto facts = std::make_shared<TBlockFacts>();
    TPictureFacts strip;
    strip.Width = 8 * CELL_SIZE;
    for (const char* name : {"$1", "!", "!1", "!2", "X", "01"}) facts->Add(name, strip);
    TPictureFacts single;
    single.Width = CELL_SIZE;
    for (const char* name : {"@1", "&1", ".1", "#"}) facts->Add(name, single);
    facts->CountVariants();
    auto level = std::make_unique<TLevel>();
    for (int y = 0; y < MAP_FILE_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            char c = y == MAP_ROWS ? '%' : ' ';
            if (y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size())) c = rows[y][x];
            level->Stored[y][x] = static_cast<uint8_t>(c);
        }
    level->SetFacts(facts);
    return level;
}

TEST(DeathCause, TellsAFallingObjectFromABlast) {
    struct Case {
        const char* Name;
        std::vector<std::string> Rows;
        std::string Keys;
        TDeathCause Cause;
    };
    const Case cases[] = {
        // A boulder falls on the hero who waits.
        {"boulder", {" @", "", " *", " #"}, "....", TDeathCause::Crushed},
        // A diamond does the same.
        {"diamond", {" $", "", " *", " #"}, "....", TDeathCause::Crushed},
        // The hero walks under a boulder in mid-fall.
        {"walked under", {"  @", "", "", "", " *", "###"}, "...R", TDeathCause::Crushed},
        // A barrel lands on the hero and goes off: its blast kills him.
        {"barrel", {" &", "", " *", " #"}, "....", TDeathCause::BlownUp},
        // A boulder lands on the barrel beside the hero.
        {"barrel beside", {"  @", "", " *&", " #%"}, "....", TDeathCause::BlownUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto level = LevelOf(c.Rows);
        TMapState state;
        state.Start(*level, 1);
        TDeathCause seen = TDeathCause::None;
        int deaths = 0;
        for (char key : c.Keys + std::string(10, '.')) {
            const TMapState before = state;
            const TStepResult step = state.Step(KeysOf(key));
            const TDeathCause cause = DeathCause(before, state);
            EXPECT_EQ(step.Died, cause != TDeathCause::None);
            if (cause != TDeathCause::None) {
                seen = cause;
                deaths++;
            }
        }
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(seen, c.Cause);
    }
}

TEST(SameBoard, OnlyTimePassingKeepsTheBoard) {
    // A boulder that falls one row onto steel and rests there; the hero
    // steps right and back; a closed door runs its animation all along.
    auto level = LevelOf({" @", "", " %  *  !$", "%%%%%%%%%%"});
    TMapState state;
    state.Start(*level, 3);
    std::string changed;
    for (char key : std::string("...R.L.")) {
        const TMapState before = state;
        state.Step(KeysOf(key));
        changed += SameBoard(before, state) ? '-' : '+';
    }
    EXPECT_EQ(changed, "++-+-+-");
}

}  // namespace
