// Reading the map sources: a complete source, and faulty ones reported with
// the line at fault.
#include <gtest/gtest.h>

#include <string>

#include "Blocks.h"
#include "MapSource.h"

namespace {

// Feeds map source text to ParseMapSource and LoadMapSource and checks the results: a well-formed
// pack is read into names, rows and one joined solution and carried by ToMapPack into the editor's
// model and notes, and each malformed text is rejected with an error naming the line or map at
// fault. The tests build their texts from Rows and Source, so the expected line numbers follow
// from that layout. Each row of Rows is a bar, 20 map characters, a bar and a newline: 23
// characters, 12 rows.
const std::string Rows =
    "|%%%%%%%%%%%%%%%%%%%%|\n"
    "|%* .$             !%|\n"
    "|%&@0#=<>           %|\n"
    "|%                  %|\n"
    "|%                  %|\n"
    "|%                  %|\n"
    "|%                  %|\n"
    "|%                  %|\n"
    "|%                  %|\n"
    "|%                  %|\n"
    "|%                  %|\n"
    "|%%%%%%%%%%%%%%%%%%%%|\n";

std::string Source(const std::string& rows = Rows, const std::string& solution = "solution: RR R\n   RR..\n") {
    return "; a comment\npack: Test Trails\nauthor: Pebblewick Team\n\nmap: Walk\nauthor: Tester\nidea: walk right\n" +
           rows + solution;
}

TEST(MapSourceTest, ReadsPackMapsRowsAndSolution) {
    TSourcePack pack;
    std::string error;
    ASSERT_TRUE(ParseMapSource(Source(), pack, error)) << error;
    EXPECT_EQ(pack.Name, "Test Trails");
    EXPECT_EQ(pack.Author, "Pebblewick Team");
    ASSERT_EQ(pack.Maps.size(), 1u);
    const TSourceMap& m = pack.Maps[0];
    EXPECT_EQ(m.Name, "Walk");
    EXPECT_EQ(m.Author, "Tester");
    EXPECT_EQ(m.Idea, "walk right");
    // The continuation is joined to the first line and spaces are dropped: "RR R" and "RR.." give
    // "RRRRR..".
    EXPECT_EQ(m.Solution, "RRRRR..");
    ASSERT_EQ(m.Rows.size(), 12u);
    EXPECT_EQ(m.Rows[1], "%* .$             !%");

    // In the editor's model every character becomes its block.
    TMapPack model = ToMapPack(pack);
    ASSERT_EQ(model.Maps.size(), 1u);
    // The list entry joins name and author with " \001 ".
    EXPECT_EQ(model.MapList[0], "Walk \001 Tester");
    const char* line = "%&@0#=<>";
    // Each character of row 2 becomes a block whose BlockCodes entry is that same character; a
    // blank cell is block 0.
    for (int x = 0; line[x]; x++) EXPECT_EQ(BlockCodes[model.Maps[0].Get(x, 2)], uint8_t(line[x])) << x;
    EXPECT_EQ(BlockCodes[model.Maps[0].Get(1, 1)], uint8_t('*'));
    EXPECT_EQ(model.Maps[0].Get(5, 5), 0);
    EXPECT_FALSE(m.MovingStart);
    EXPECT_FALSE(model.Notes[0].MovingStart);
}

// A map that plays by itself says so, and its notes carry it into the pack.
TEST(MapSourceTest, MovingStartReachesTheNotes) {
    TSourcePack pack;
    std::string error;
    std::string text = Source();
    // Inserted before the idea line, so the key falls inside the map.
    text.insert(text.find("idea:"), "start: moving\n");
    ASSERT_TRUE(ParseMapSource(text, pack, error)) << error;
    EXPECT_TRUE(pack.Maps[0].MovingStart);
    const TMapPack model = ToMapPack(pack);
    EXPECT_TRUE(model.Notes[0].MovingStart);
    EXPECT_NE(FormatMapNotes(model.Notes[0]).find("\r\nstart=moving\r\n"), std::string::npos);
}

struct TBadCase {
    const char* What;
    std::string Text;
    const char* Error;
};

TEST(MapSourceTest, FaultsNameTheirLine) {
    // Blanking the only '*' leaves no player; turning '$' into '*' makes two.
    std::string noPlayer = Rows;
    noPlayer.replace(noPlayer.find('*'), 1, " ");
    std::string twoPlayers = Rows;
    twoPlayers.replace(twoPlayers.find('$'), 1, "*");
    auto withIdea = [](const std::string& idea) {
        std::string text = Source();
        return text.replace(text.find("walk right"), 10, idea);
    };
    const TBadCase cases[] = {
        {"short row", Source("|%%%|\n"), "line 8: a map row is 20 characters between two bars"},
        {"foreign character", Source("|%%%%%%%%%%%%%%%%%%%X|\n"), "line 8: 'X' is not a map character"},
        {"thirteen rows", Source(Rows + "|%%%%%%%%%%%%%%%%%%%%|\n"), "line 20: a map has only 12 rows"},
        {"eleven rows", Source(Rows.substr(23)), "map \"Walk\" has 11 rows, not 12"},
        {"no player", Source(noPlayer), "map \"Walk\" has 0 players, not 1"},
        {"two players", Source(twoPlayers), "map \"Walk\" has 2 players, not 1"},
        {"bad key", Source(Rows, "solution: RRX\n"), "line 20: a solution holds only U, D, L, R and '.', not 'X'"},
        {"bad continuation", Source(Rows, "solution: RR\n  R?\n"), "line 21: a solution holds only"},
        {"no solution", Source(Rows, ""), "map \"Walk\" has no solution"},
        {"idea too long for a hint", withIdea(std::string(201, 'a')),
         "map \"Walk\" has an idea of 201 characters, more than 200"},
        {"idea the fonts cannot print", withIdea("walk\x01right"),
         "map \"Walk\" has a character in its idea that the game cannot print"},
        {"unknown key", Source() + "colour: red\n", "line 22: unknown key \"colour\""},
        {"start that is not moving", Source() + "start: later\n", "line 22: \"start:\" can only say \"moving\""},
        {"start before a map", "pack: P\nauthor: A\nstart: moving\n", "line 3: \"start:\" belongs to a map"},
        {"row before a map", "pack: P\nauthor: A\n" + Rows, "line 3: a map row before the first \"map:\" line"},
        {"no maps", "pack: P\nauthor: A\n", "the pack has no maps"},
        {"no pack name", Source().substr(Source().find("author")), "the pack has no name"},
    };
    for (const auto& c : cases) {
        TSourcePack pack;
        std::string error;
        // Errors are matched as substrings, so a case may give only the start of its message.
        EXPECT_FALSE(ParseMapSource(c.Text, pack, error)) << c.What;
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.What << ": " << error;
    }
}

TEST(MapSourceTest, MissingFileIsAFault) {
    TSourcePack pack;
    std::string error;
    EXPECT_FALSE(LoadMapSource("no-such-source.txt", pack, error));
    EXPECT_EQ(error, "cannot read no-such-source.txt");
}

}  // namespace
