// The rules engine, tick by tick, on small maps.
#include <algorithm>

#include "RulesFixture.h"

// --- falling and rolling ----------------------------------------------------

struct RollCase {
    // Used as the suffix of the test's name.
    const char* name;
    char support;   // what the boulder rests on (row 11)
    // Whether the boulder leaves (5,10) after the first tick.
    bool rolls;
};

class RollTest : public RulesTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(RollTest, BoulderRollsOnlyOffSlopedBlocks) {
    const RollCase& c = GetParam();
    std::string support(1, c.support);
    // The boulder is at (5,10) over the support at (5,11), and the steel floor is row 12, so a
    // boulder that rolls left comes to rest at (4,11) beside the support.
    Start({"", "", "", "", "", "", "", "", "", "", "     @", "     " + support});
    Play(".");
    if (c.rolls) {
        EXPECT_EQ(Row(10), "    @");  // left is tried first
        // On the second tick the rolled boulder falls into (4,11) and lies on the floor row.
        Play(".");
        EXPECT_EQ(Row(11), "    @" + support);
    } else {
        EXPECT_EQ(Row(10), "     @");
        // Two more idle ticks, three in all, with no movement.
        Play("..");
        EXPECT_EQ(Row(10), "     @");
    }
}

// Brick, boulder, diamond and barrel let a boulder roll off; steel, plasma, sand and door hold it.
INSTANTIATE_TEST_SUITE_P(Supports, RollTest,
                         ::testing::Values(RollCase{"Brick", '#', true}, RollCase{"Boulder", '@', true},
                                           RollCase{"Diamond", '$', true}, RollCase{"Barrel", '&', true},
                                           RollCase{"Steel", '%', false}, RollCase{"Plasma", '=', false},
                                           RollCase{"Sand", '.', false}, RollCase{"Door", '!', false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, BoulderRollsRightWhenLeftIsBlocked) {
    // A brick at (4,10) blocks the left roll, and the brick at (5,11) still holds up the boulder,
    // so only the right side is free.
    Start({"", "", "", "", "", "", "", "", "", "", "    #@", "     #"});
    Play(".");
    EXPECT_EQ(Row(10), "    # @");
}

TEST_F(RulesTest, DiamondPlaysDiamondDownOnceWhenItStops) {
    // The diamond starts at (5,0) with sand at (5,4) and falls one row per tick: row 1, then 2,
    // then 3, with no sound while it moves.
    Start({"     $", "", "", "", "     ."});
    Play("...");
    EXPECT_EQ(Row(3), "     $");
    EXPECT_TRUE(Sounds().empty());
    Play("...");
    // The sound comes only at tick 4, when the sand stops the diamond, and not on the idle ticks
    // after it.
    EXPECT_EQ(Sounds(), (Effects{"4:DiamondDown"}));
}

TEST_F(RulesTest, BoulderOnPlayersHeadIsHarmlessButAFallingOneKills) {
    // The boulder at (5,1) already lies on the player at (5,2), who stands on brick, so five idle
    // ticks never kill him.
    Start({"", "     @", "     *", "     #"});
    Play(".....");
    EXPECT_EQ(Maps.DeathCounter, 0);
}

TEST_F(RulesTest, FallingBoulderKillsThePlayer) {
    Start({"     @", "", "     *", "     #"});
    // Tick 1 only moves the boulder from (5,0) to (5,1).
    Play(".");
    EXPECT_EQ(Maps.DeathCounter, 0);
    // At tick 2 the boulder, still falling, reaches the player at (5,2), so the death counter
    // becomes 1.
    Play(".");
    EXPECT_EQ(Maps.DeathCounter, 1);
    EXPECT_EQ(Maps.Code(5, 2), Cell::Explosion1);  // the explosion centres on the player
    // The boulder's cell was blasted too; it still holds the flag of its fall
    // and so waits a tick before its explosion advances.
    EXPECT_EQ(Maps.Code(5, 1), Cell::Explosion1);
    EXPECT_EQ(Sounds(), (Effects{"2:Explosion"}));
}

TEST_F(RulesTest, PlayerSteppingOutFromUnderABoulderIsNotFollowedAtOnce) {
    // The player at (5,2) holds up the boulder at (5,1), and there is sand to his left at (4,2).
    Start({"", "     @", "    .*", "     #"});
    Play("L");
    // In the tick the player leaves, the boulder stays where it is.
    EXPECT_EQ(Row(1), "     @");
    EXPECT_EQ(Row(2), "    *");
    Play(".");
    // A tick later the boulder falls into (5,2), beside the player and not onto him.
    EXPECT_EQ(Row(2), "    *@");
    EXPECT_EQ(Maps.DeathCounter, 0);
}

// --- barrels and explosions ----------------------------------------------------

TEST_F(RulesTest, BoulderOntoBarrelExplodesItAndChainsTheNeighbourTwoTicksLater) {
    // The boulder falls from (5,0) to (5,1) at tick 1. The barrels are at (5,2) and (6,2), on
    // brick from column 3 to 12.
    Start({"     @", "", "     &&", "   ##########"});
    Play(".");
    EXPECT_TRUE(Sounds().empty());
    Play(".");
    EXPECT_EQ(Sounds(), (Effects{"2:Explosion"}));
    // The plus around the hit barrel: left, right (the second barrel), up
    // (the boulder) and down (the brick).
    EXPECT_EQ(Maps.Code(5, 1), Cell::Explosion1);
    EXPECT_EQ(Maps.Code(5, 2), Cell::Explosion1);
    EXPECT_EQ(Maps.Code(6, 2), Cell::Explosion1);
    // The cells that were blank or brick, (4,2) and (5,3), already advance one stage in the
    // blast's tick. The boulder cell and the second barrel stay at Explosion1.
    EXPECT_EQ(Maps.Code(4, 2), Cell::Explosion1 + 1);
    EXPECT_EQ(Maps.Code(5, 3), Cell::Explosion1 + 1);
    // The second barrel keeps flag 9, and its own blast follows two ticks later at tick 4.
    EXPECT_EQ(Maps.CellFlags[6][2], 9);
    Play(".");
    // Tick 3 brings no new sound.
    EXPECT_EQ(Sounds().size(), 1u);
    Play(".");
    EXPECT_EQ(Sounds(), (Effects{"2:Explosion", "4:Explosion"}));
    // The second barrel's plus reaches right (7,2), up (6,1) and down (6,3), each one stage on in
    // that tick.
    EXPECT_EQ(Maps.Code(7, 2), Cell::Explosion1 + 1);
    EXPECT_EQ(Maps.Code(6, 1), Cell::Explosion1 + 1);
    EXPECT_EQ(Maps.Code(6, 3), Cell::Explosion1 + 1);
}

struct LandingCase {
    const char* name;
    char support;
    bool explodes;
};

class BarrelLandingTest : public RulesTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(BarrelLandingTest, BarrelExplodesOnlyOnHardGround) {
    const LandingCase& c = GetParam();
    // The barrel falls from (5,3) into (5,4) at tick 1 and lands on the support at (5,5) at tick
    // 2. The brick row 6 holds the support up.
    Start({"", "", "", "     &", "", std::string("     ") + c.support, "####################"});
    Play("..");
    EXPECT_EQ(Sounds().empty(), !c.explodes);
    if (c.explodes) {
        // The blast centres on the cell where the barrel came to rest.
        EXPECT_EQ(Maps.Code(5, 4), Cell::Explosion1);
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, BarrelLandingTest,
                         ::testing::Values(LandingCase{"Brick", '#', true}, LandingCase{"Steel", '%', true},
                                           LandingCase{"Boulder", '@', true}, LandingCase{"Sand", '.', false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, BarrelLandingOnABalloonDoesNotExplode) {
    // The balloon rises under the falling barrel and meets it.
    Start({"", "", "     &", "", "", "     0", "     #"});
    Play("......");
    for (const auto& s : Sounds()) EXPECT_EQ(s.find("Explosion"), std::string::npos) << s;
}

TEST_F(RulesTest, BarrelLandingOnTheFloorRowExplodesAboveItOnly) {
    // The barrel starts at (5,10) and reaches (5,11) at tick 1, just above the steel row 12 that
    // the fixture adds.
    Start({"", "", "", "", "", "", "", "", "", "", "     &"});
    Play(".");
    EXPECT_EQ(Row(11), "     &");
    Play(".");
    EXPECT_EQ(Sounds(), (Effects{"2:Explosion"}));
    EXPECT_EQ(Maps.Code(5, 11), Cell::Explosion1);      // the centre waits a tick
    EXPECT_EQ(Maps.Code(4, 11), Cell::Explosion1 + 1);  // neighbours advance in the same tick
    EXPECT_EQ(Maps.Code(6, 11), Cell::Explosion1 + 1);
    EXPECT_EQ(Maps.Code(5, 10), Cell::Explosion1 + 1);
    // The steel floor row survives the blast in every column.
    for (int x = 0; x < MAP_COLUMNS; x++) EXPECT_EQ(Maps.Code(x, 12), '%');
    Play("..");
    // By tick 4 a neighbour has reached its last stage.
    EXPECT_EQ(Maps.Code(4, 11), Cell::Explosion4);
    Play(".");  // third tick after the blast: the neighbours are gone
    EXPECT_EQ(Maps.Code(4, 11), Cell::Blank);
    // The centre stays one stage behind its neighbours.
    EXPECT_EQ(Maps.Code(5, 11), Cell::Explosion4);
    // A cell that has become blank keeps no sprite.
    EXPECT_FALSE(Maps.CellSprites[4][11]);
    Play(".");
    // At tick 6 the centre is gone too, and both rows the blast touched are empty.
    EXPECT_EQ(Row(11), "");
    EXPECT_EQ(Row(10), "");
}

TEST_F(RulesTest, ExplosionSparesSteelAndDestroysEverythingElse) {
    // Around the barrel at (5,2) lie sand above, steel to the left, plasma to the right and a
    // diamond below. Explode is called directly, outside a tick, so no cell advances past
    // Explosion1.
    Start({"", "     .", "    %&=", "     $", "     #"});
    Maps.Explode(5, 2);
    EXPECT_EQ(Maps.Code(4, 2), '%');
    for (auto [x, y] : {std::pair{5, 1}, {6, 2}, {5, 3}, {5, 2}}) EXPECT_EQ(Maps.Code(x, y), Cell::Explosion1);
    EXPECT_EQ(Maps.DiamondsLeft, 1);  // a destroyed diamond still counts
}

// --- balloons -------------------------------------------------------------------

TEST_F(RulesTest, BalloonLiftsADiamondEverySecondTick) {
    // The diamond at (5,8) rests on the balloon at (5,9), which rests on brick at (5,10).
    Start({"", "", "", "", "", "", "", "", "     $", "     0", "     #"});
    Play(".");
    // At tick 1 both move up one row together.
    EXPECT_EQ(Row(7), "     $");
    EXPECT_EQ(Row(8), "     0");
    Play(".");
    // Tick 2 moves nothing.
    EXPECT_EQ(Row(7), "     $");
    Play(".");
    // At tick 3 both move up again, so the pair climbs one row every second tick.
    EXPECT_EQ(Row(6), "     $");
    EXPECT_EQ(Row(7), "     0");
    // The balloon's sound comes on each tick it rises. The diamond's landing sound comes at tick
    // 3.
    EXPECT_EQ(Sounds(), (Effects{"1:BalloonUp", "3:DiamondDown", "3:BalloonUp"}));
}

TEST_F(RulesTest, BalloonSinksUnderTwoBoulders) {
    // A shaft of brick keeps the boulders from rolling off.
    Start({"", "", "", "    #@#", "    #@#", "    #0#", "    # #", "    # #", "    ###"});
    Play(".");
    EXPECT_EQ(Row(3), "    #@#");
    EXPECT_EQ(Row(4), "    # #");  // the upper boulder falls after it next tick
    EXPECT_EQ(Row(5), "    #@#");
    // At tick 1 the balloon sinks one row with the lower boulder, and the upper boulder stays put.
    EXPECT_EQ(Row(6), "    #0#");
    Play("..");
    EXPECT_EQ(Row(4), "    #@#");
    EXPECT_EQ(Row(5), "    # #");
    EXPECT_EQ(Row(6), "    #@#");
    EXPECT_EQ(Row(7), "    #0#");
    // Two boulder landings and a balloon sound at tick 3 follow the balloon sound at tick 1.
    EXPECT_EQ(Sounds(), (Effects{"1:BalloonUp", "3:BoulderDown", "3:BoulderDown", "3:BalloonUp"}));
    Play("....");
    EXPECT_EQ(Row(5), "    #@#");
    EXPECT_EQ(Row(6), "    #@#");
    EXPECT_EQ(Row(7), "    #0#");  // the brick stops it
    // The four idle ticks, ending at tick 7, add two more sounds, six in all, while the balloon
    // stays on the brick at row 7.
    EXPECT_EQ(Sounds().size(), 6u);  // and two more landings, no more sinking
}

TEST_F(RulesTest, FreeBalloonRisesEveryTick) {
    // A balloon with nothing on it rises from row 2 one row per tick.
    Start({"", "", "     0"});
    Play(".");
    EXPECT_EQ(Row(1), "     0");
    Play(".");
    EXPECT_EQ(Row(0), "     0");
    Play(".");
    // Row 0 is the top of the map, so the balloon stops there.
    EXPECT_EQ(Row(0), "     0");
}

TEST_F(RulesTest, BalloonLiftsThePlayer) {
    // The player at (5,9) stands on the balloon at (5,10), which rests on brick at (5,11).
    Start({"", "", "", "", "", "", "", "", "", "     *", "     0", "     #"});
    Play(".");
    // At tick 1 the player and the balloon rise together, as a diamond does.
    EXPECT_EQ(Maps.PlayerY, 8);
    EXPECT_EQ(Maps.Code(5, 8), '*');
    Play("..");
    // Ticks 2 and 3 add only one more row, with the balloon now under the player at (5,8).
    EXPECT_EQ(Maps.PlayerY, 7);
    EXPECT_EQ(Maps.Code(5, 7), '*');
    EXPECT_EQ(Maps.Code(5, 8), '0');
}

// --- the player's action ------------------------------------------------------------

struct PushCase {
    const char* name;
    std::vector<std::string> rows;
    char key;
    // Whether the player's column changes and the first sound of tick 1 is "Pushing".
    bool pushed;
};

class PushTest : public RulesTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushTest, PushNeedsARestingObjectAndABlankCell) {
    const PushCase& c = GetParam();
    Start(c.rows);
    int x = Maps.PlayerX;
    Play(std::string(1, c.key));
    EXPECT_EQ(Maps.PlayerX != x, c.pushed);
    // When the push fails there must be no sound at all, or at least none that starts with
    // "1:Pushing".
    EXPECT_EQ(!Sounds().empty() && Sounds()[0] == "1:Pushing", c.pushed);
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, PushTest,
    ::testing::Values(PushCase{"BoulderRight", {"", " *@", "#####"}, 'R', true},
                      PushCase{"BarrelLeft", {"", "  &*", "#####"}, 'L', true},
                      PushCase{"BalloonUnderSteel", {" %", " *0", "####"}, 'R', false},
                      PushCase{"BalloonUnderBrick", {"  #", " *0", "####"}, 'R', true},
                      PushCase{"BalloonInRowZero", {" *0"}, 'R', true},
                      PushCase{"BoulderOverAGap", {"", " *@", "## ##"}, 'R', false},
                      PushCase{"BalloonFreeAbove", {"", " *0", "####"}, 'R', false},
                      PushCase{"IntoAWall", {"", " *@#", "#####"}, 'R', false},
                      PushCase{"AtTheEdge", {"", "                  *@", "####################"}, 'R', false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, PushedObjectRestsForTheTick) {
    // The player is at (1,1) with a boulder at (2,1). The brick row 2 has a gap at column 3, just
    // where the boulder is pushed.
    Start({"", " *@ ", "### #"});
    Play("R");
    // The boulder stands over the gap but does not fall in the tick of the push.
    EXPECT_EQ(Row(1), "  *@");
    Play(".");
    // On the next tick the boulder falls into the gap at (3,2).
    EXPECT_EQ(Row(2), "###@#");
}

TEST_F(RulesTest, UpAndDownWinOverLeftAndRight) {
    // The player at (2,2) is surrounded by sand. PlayerAction is called directly, so no tick runs
    // unless Tick is called.
    Start({"", " ...", " .*.", " ..."});
    TPlayerKeys keys;
    keys.Left = keys.Up = true;
    Maps.PlayerAction(keys);
    EXPECT_EQ(Maps.PlayerY, 1);
    EXPECT_EQ(Maps.PlayerImage, "*U");
    // The cell the player left is marked JustLeft, not blank.
    EXPECT_EQ(Maps.Code(2, 2), Cell::JustLeft);
    // Tick runs between the two actions so that the second one starts from a settled grid.
    Maps.Tick();
    keys = TPlayerKeys{};
    keys.Right = keys.Down = true;
    Maps.PlayerAction(keys);
    EXPECT_EQ(Maps.PlayerY, 2);
    EXPECT_EQ(Maps.PlayerImage, "*D");
}

TEST_F(RulesTest, WalkingEatsSandAndCollectsDiamonds) {
    // The player is at (1,1), then sand, then diamonds at (3,1) and (4,1), on a brick floor. The
    // door is below at (2,3).
    Start({"", " *.$$", "####################", "  !"});
    Play("RR");
    EXPECT_EQ(Maps.DiamondsLeft, 1);
    Play("R");
    EXPECT_EQ(Maps.DiamondsLeft, 0);
    EXPECT_EQ(Sounds(), (Effects{"1:EatSand", "2:DiamondPickup", "3:DiamondPickup", "3:ExitOpen"}));
    // The door cell shows the request to open, not that it is open.
    EXPECT_EQ(Maps.Code(2, 3), Cell::ExitRequested);
}

// --- the exit door -------------------------------------------------------------------

TEST_F(RulesTest, MapWithoutDiamondsOpensItsDoorAtOnce) {
    Start({"", " *!", "####"});
    // With no diamonds, the exit sound comes at tick 0, when the map starts.
    EXPECT_EQ(Sounds(true), (Effects{"0:ExitOpen"}));
    EXPECT_EQ(Maps.Code(2, 1), Cell::ExitRequested);
    // Not walkable until fully open.
    EXPECT_FALSE(Play("R"));
    EXPECT_EQ(Maps.PlayerX, 1);
    int ticks = 1;
    // Idle ticks run until the door is open, with a limit of 20 ticks so that the loop cannot run
    // forever.
    while (Maps.Code(2, 1) != Cell::ExitOpen && ticks < 20) {
        EXPECT_FALSE(Play("."));
        ticks++;
    }
    ASSERT_EQ(Maps.Code(2, 1), Cell::ExitOpen);
    EXPECT_TRUE(Play("R"));
}

TEST_F(RulesTest, DoorStagesFollowTheirAnimations) {
    // A closed door of 4 frames at a known frame: 4 frames x 3 draws.
    Start({"", " *!", "####"});
    ASSERT_TRUE(Maps.CellSprites[2][1]);
    // The door sprite is set to the last of its four frames.
    Maps.CellSprites[2][1]->CurrentFrame = 3;
    Maps.CellSprites[2][1]->DelayCounter = -1;
    // The door still loops until the first tick asks it to stop: frame 1 at
    // tick 1, its last frame shown out by tick 3.
    Play("..");
    EXPECT_EQ(Maps.Code(2, 1), Cell::ExitRequested);
    Play(".");
    // The opening stage starts at tick 3.
    EXPECT_EQ(Maps.Code(2, 1), Cell::ExitOpening);
    // "!1": 4 frames x 3 draws = 12 draws; one in tick 3's frame, 7 per tick.
    Play(".");
    EXPECT_EQ(Maps.Code(2, 1), Cell::ExitOpening);
    Play(".");
    // Two ticks later, at tick 5, the door is open.
    EXPECT_EQ(Maps.Code(2, 1), Cell::ExitOpen);
}

TEST_F(RulesTest, SingleFrameOrMissingDoorPicturesStillOpen) {
    // One-frame pictures take the place of the four-frame strips.
    Blocks.Add("!", std::make_unique<TImage>(32, 32));  // one frame, not animated
    Blocks.Add("!1", std::make_unique<TImage>(32, 32));
    // Two doors at (2,1) and (7,1) on a map with no diamonds.
    Start({"", " *!    !", "########"});
    Play("....");
    // Both doors are open after four idle ticks, like a door with its full animation.
    EXPECT_EQ(Maps.Code(2, 1), Cell::ExitOpen);
    EXPECT_EQ(Maps.Code(7, 1), Cell::ExitOpen);
}

TEST_F(RulesTest, DoorWithoutAnyPictureOpens) {
    TSimpleBlockImages none;
    // An empty picture set leaves no sprites at all, and the door still opens and can be entered.
    Maps.Images = &none;
    Start({"", " *!", "####"});
    Play("....");
    EXPECT_EQ(Maps.Code(2, 1), Cell::ExitOpen);
    EXPECT_TRUE(Play("R"));
}

TEST_F(RulesTest, DoorDestroyedByAnExplosionStaysGone) {
    // The barrel falls onto the brick; its explosion takes the door beside it.
    Start({"      &", "       !", "      #", "", "  *$", "####################"});
    Play("..");
    EXPECT_EQ(Maps.Code(7, 1), Cell::Explosion1 + 1);
    Play(".....");
    // By tick 7 the door cell is blank.
    EXPECT_EQ(Maps.Code(7, 1), Cell::Blank);
    Play("R");
    EXPECT_EQ(Maps.DiamondsLeft, 0);
    // Taking the diamond at tick 8 still plays the exit sound, though no door is left.
    EXPECT_EQ(Sounds().back(), "8:ExitOpen");
    Play("..........");
    // Ten more ticks, and no door comes back.
    EXPECT_EQ(Maps.Code(7, 1), Cell::Blank);
}

TEST_F(RulesTest, DoorStillExplodingWhenTheLastDiamondIsTakenOpens) {
    Start({"      &", "       !", "      #", "", "  *$", "####################"});
    // At tick 3 the door cell is still in the blast that began at tick 2.
    Play("..R");  // the diamond is taken while the door cell still burns
    // The explosion's strip has run out already, so the opening starts at once.
    EXPECT_EQ(Maps.Code(7, 1), Cell::ExitOpening);
    Play("..");
    EXPECT_EQ(Maps.Code(7, 1), Cell::ExitOpen);
}

// --- tunnels ------------------------------------------------------------------------------

TEST_F(RulesTest, TunnelChainOfThreeCells) {
    // The player is at (5,1) with three left tunnels at columns 2 to 4.
    Start({"", "  <<<*", "#######"});
    Play("L");
    // While inside a tunnel the player has no picture and stands in the tunnel cell's code.
    EXPECT_EQ(Maps.PlayerImage, NoPlayerImage);
    EXPECT_EQ(Maps.Code(4, 1), Cell::PlayerInLeft);
    Play("R");  // no input while inside
    EXPECT_EQ(Maps.Code(3, 1), Cell::PlayerInLeft);
    // The tunnel cell the player moved out of shows '<' again.
    EXPECT_EQ(Maps.Code(4, 1), '<');
    Play(".");
    EXPECT_EQ(Maps.Code(2, 1), Cell::PlayerInLeft);
    Play(".");
    // After the last tunnel cell the player comes out onto the blank cell at (1,1), facing left.
    EXPECT_EQ(Row(1), " *<<<");
    EXPECT_EQ(Maps.PlayerX, 1);
    EXPECT_EQ(Maps.PlayerImage, "*L");
    // One sound on entry, one for each inner step, and one on leaving.
    EXPECT_EQ(Sounds(), (Effects{"1:TunnelStart", "2:TunnelItem", "3:TunnelItem", "4:TunnelEnd"}));
}

TEST_F(RulesTest, RightTunnelCarriesThePlayerOntoTheLastDiamond) {
    // The player at (0,1) is carried through tunnels at columns 1 and 2 onto the diamond at (3,1).
    // The door is at (1,3).
    Start({"", "*>>$", "####################", " !"});
    Play("R..");
    EXPECT_EQ(Maps.PlayerX, 3);
    EXPECT_EQ(Maps.DiamondsLeft, 0);
    // At tick 3 the pickup and the exit sound come before the end of the tunnel.
    EXPECT_EQ(Sounds(), (Effects{"1:TunnelStart", "2:TunnelItem", "3:DiamondPickup", "3:ExitOpen", "3:TunnelEnd"}));
    EXPECT_EQ(Maps.Code(1, 3), Cell::ExitRequested);
}

struct TunnelCase {
    const char* name;
    std::string row;
    char key;
};

class ClosedTunnelTest : public RulesTest, public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(ClosedTunnelTest, ChainWithoutAFreeEndCannotBeEntered) {
    Start({"", GetParam().row, "####################"});
    int x = Maps.PlayerX;
    Play(std::string(1, GetParam().key));
    EXPECT_EQ(Maps.PlayerX, x);
    EXPECT_TRUE(Sounds().empty());
}

INSTANTIATE_TEST_SUITE_P(Chains, ClosedTunnelTest,
                         ::testing::Values(TunnelCase{"GridEdge", "<<<*", 'L'},
                                           TunnelCase{"Wall", "#<<*", 'L'},
                                           TunnelCase{"Boulder", "@<*", 'L'},
                                           TunnelCase{"LeftIntoRightTunnel", "  >*", 'L'},
                                           TunnelCase{"RightIntoLeftTunnel", " *<  ", 'R'},
                                           TunnelCase{"RightEdge", "                 *>>", 'R'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, ExplosionInATunnelHoldingThePlayerIsNoDeath) {
    // Left tunnels are at columns 2 and 3, and the player starts at (4,1).
    Start({"", "  <<*", "#####"});
    Play("L");
    // The blast centres on the brick at (3,2). Its plus reaches (3,1), where the player sits
    // inside the tunnel.
    Maps.Explode(3, 2);
    EXPECT_EQ(Maps.DeathCounter, 0);
    Play("....");
    // Four ticks later the player is still without a picture.
    EXPECT_EQ(Maps.PlayerImage, NoPlayerImage);
}

// --- sprites follow their objects ---------------------------------------------------------

TEST_F(RulesTest, SpritesMoveWithTheirObjectsAndOnlyOccupiedCellsHaveOne) {
    // A diamond at (1,0) over blank cell (1,1) and steel at (1,2). A balloon at (4,0). A boulder
    // at (2,1) over barrels at (2,2) and (3,2). The player at (4,2) under sand. Brick at (3,3) and
    // a door at (2,4).
    Start({" $  0", "  @ .", " %&&*", "   #", "  !"});
    TSprite* diamond = Maps.CellSprites[1][0].get();
    Play("D.L.R.UU...");
    // The same sprite object has moved with the diamond from (1,0) to (1,1), where the steel stops
    // it.
    EXPECT_EQ(Maps.CellSprites[1][1].get(), diamond);  // fell one cell
    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++) {
            uint8_t c = Maps.Code(x, y);
            // Across the play rows, a cell has a sprite exactly when it holds an object, that is,
            // anything but blank, JustLeft or the player.
            bool object = c != Cell::Blank && c != Cell::JustLeft && c != Cell::Player;
            EXPECT_EQ(object, Maps.CellSprites[x][y] != nullptr) << x << "," << y;
        }
}
