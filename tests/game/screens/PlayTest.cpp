// Playing one map on the dummy screen with keys from a frame script.
#include "MapRunner.h"
#include "PWControls.h"
#include "PWPlay1Map.h"
#include "PWSelectMap.h"
#include "Replay.h"
#include "ScreensFixture.h"

namespace {

using PlayTest = ScreensTest;

// The hero next to a door; the map has no diamonds, so the door opens at once.
const std::vector<std::string> kDoorMap = {"", " *!", "%%%"};

TEST_F(PlayTest, WalkingIntoTheOpenDoorCompletesTheMapAndDissolvesIt) {
    AddMaps(1, kDoorMap);
    TPlay1Map play(0);
    int completedFrames = 0;
    bool levelSongStopped = false, endSongPlayed = false;
    OnFrame = [&](int) {
        if (!play.Completed) {
            Press(SDLK_RIGHT);
            return;
        }
        if (completedFrames++ == 0) {
            EXPECT_EQ(KeyStates[SDLK_RIGHT], 1);  // still held when play ends ...
            return;
        }
        EXPECT_EQ(KeyStates[SDLK_RIGHT], 0);  // ... and cleared for the ending
        levelSongStopped = !Playing("level0");
        endSongPlayed = Playing("done");
    };
    TLogCapture cap;
    EXPECT_TRUE(play.Play());
    EXPECT_TRUE(play.Completed);
    EXPECT_EQ(play.Starts, 1);
    EXPECT_TRUE(levelSongStopped);
    EXPECT_TRUE(endSongPlayed);
    EXPECT_FALSE(Playing("done"));  // stopped when the ending is over
    // The last frame of play, then 340 frames of the ending.
    EXPECT_EQ(completedFrames, 1 + 340);
    // Every cell with an object was taken away during the ending.
    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++) EXPECT_EQ(Maps.CellSprites[x][y], nullptr) << x << "," << y;
    EXPECT_EQ(CountLines(cap, "Audio: Music started."), 2);
}

// Space or F2 ends the ending early.
TEST_F(PlayTest, SpaceOrF2EndsTheEndingEarly) {
    for (SDLKey key : {SDLK_SPACE, SDLK_F2}) {
        SCOPED_TRACE(key);
        Maps.ClearSprites();
        if (Maps.MapCount() == 0) AddMaps(1, kDoorMap);
        TPlay1Map play(0);
        int ending = 0;
        OnFrame = [&](int) {
            if (!play.Completed) return Press(SDLK_RIGHT);
            if (++ending == 10) Press(key);
        };
        EXPECT_TRUE(play.Play());
        EXPECT_EQ(ending, 10);
        Release(key);
    }
}

// A Space pressed just as "Map Completed!" ends by itself was meant for the
// ending: the map selection that comes next does not take it as a choice
// (it would start the map again).
TEST_F(PlayTest, ASpacePressedAsTheEndingEndsDoesNotActOnTheNextScreen) {
    AddMaps(1, kDoorMap);
    TPlay1Map play(0);
    int ending = 0;
    OnFrame = [&](int) {
        if (!play.Completed) return Press(SDLK_RIGHT);
        // The last frame of play, then 340 of the ending.
        if (++ending == 1 + 340) {
            // Pressed on the ending's last frame: the event is still on its way.
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = SDLK_SPACE;
            SDL_PushEvent(&e);
        }
    };
    ASSERT_TRUE(play.Play());
    ASSERT_EQ(ending, 1 + 340);
    ASSERT_TRUE(PlayerReg->AddPlayer("Ann"));
    TSelectMap screen("door.pw", "Ann");
    OnFrame = [](int frame) {
        if (frame == 5) Press(SDLK_F1);
    };
    Frame = 0;
    EXPECT_EQ(screen.Run(0), SELECT_CHANGE_PLAYER);
    EXPECT_EQ(Frame, 5);
    ClearKeyStates();
}

TEST_F(PlayTest, F10LeavesWithoutTheEndingAndStopsTheSong) {
    AddMaps(1, kDoorMap);
    TPlay1Map play(0);
    bool playing = false;
    OnFrame = [&](int frame) {
        if (frame == 3) playing = Playing("level0");
        if (frame == 5) Press(SDLK_F10);
    };
    TLogCapture cap;
    EXPECT_FALSE(play.Play());
    EXPECT_FALSE(play.Completed);
    EXPECT_EQ(Frame, 5);
    EXPECT_TRUE(playing);
    EXPECT_FALSE(Playing("level0"));
    EXPECT_FALSE(Playing("done"));
    EXPECT_EQ(CountLines(cap, "Audio: Music started."), 1);
}

TEST_F(PlayTest, EscapeRestartsTheMapWithTheMusicGoingOn) {
    AddMaps(1, {"", " *    $", "......."});
    TPlay1Map play(0);
    int xBeforeEscape = -1, xAfterRestart = -1;
    bool playingAfterRestart = false;
    OnFrame = [&](int frame) {
        if (frame == 1) Press(SDLK_RIGHT);
        if (frame == 20) {  // two ticks of walking
            Release(SDLK_RIGHT);
            xBeforeEscape = Maps.PlayerX;
            Press(SDLK_ESCAPE);
        }
        if (frame == 21) {
            Release(SDLK_ESCAPE);
            xAfterRestart = Maps.PlayerX;
            playingAfterRestart = Playing("level0");
        }
        if (frame == 30) Press(SDLK_F10);
    };
    TLogCapture cap;
    EXPECT_FALSE(play.Play());
    EXPECT_EQ(xBeforeEscape, 3);
    EXPECT_EQ(xAfterRestart, 1);
    EXPECT_EQ(play.Starts, 2);
    EXPECT_TRUE(playingAfterRestart);
    EXPECT_EQ(CountLines(cap, "Audio: Music started."), 1);
}

// With Rewind off (with it on, the death waits for the player).
TEST_F(PlayTest, ADeathRestartsTheMapSixteenTicksLaterAndIgnoresKeysMeanwhile) {
    Controls.Rewind = false;
    // The boulder falls on the hero in the second tick.
    AddMaps(1, {"     @", "", "     *", "     #"});
    TPlay1Map play(0);
    int deathTick = -1, restartTick = -1, lastTicks = 0, clearedTicks = 0;
    OnFrame = [&](int) {
        if (deathTick < 0 && Maps.DeathCounter > 0) deathTick = play.Ticks;
        // Each tick of the dying hero clears the keys held before it.
        if (play.Starts == 1 && Maps.DeathCounter > 1 && play.Ticks != lastTicks) {
            EXPECT_EQ(Maps.PlayerImage, NoPlayerImage);
            if (!KeyStates[SDLK_LEFT]) clearedTicks++;
        }
        lastTicks = play.Ticks;
        if (deathTick >= 0 && play.Starts == 1) Press(SDLK_LEFT);
        if (play.Starts == 2 && restartTick < 0) {
            restartTick = play.Ticks;
            Press(SDLK_F10);
        }
    };
    EXPECT_FALSE(play.Play());
    EXPECT_EQ(deathTick, 2);
    EXPECT_EQ(restartTick - deathTick, 16);
    EXPECT_EQ(clearedTicks, 16);
    EXPECT_EQ(play.Starts, 2);
    Controls.Rewind = true;
}

TEST_F(PlayTest, TheStatusLineShowsTheDiamondsLeftAndTheMapNumber) {
    AddMaps(3, {" *$$", " ...."});
    TPlay1Map play(2);
    auto statusShows = [](int diamonds) {
        return ShowsText(0, 440, 639, 470, [diamonds](TImage* image) {
            FontCollection->OutTextOn(image, std::string(1, '\0') + "Diamonds: \x01" + std::to_string(diamonds), 16,
                                      443, ALIGN_LEFT);
            FontCollection->OutTextOn(image, std::string(1, '\0') + "Map: \x01" "3", 624, 443, ALIGN_RIGHT);
            FontCollection->OutTextOn(image, "\x01" + TicksAsSeconds(static_cast<int>(GameMaps->State.Ticks)), 335, 443,
                                      ALIGN_CENTER);
        });
    };
    OnFrame = [&](int frame) {
        if (frame == 1) {
            EXPECT_TRUE(statusShows(2));
            Press(SDLK_RIGHT);  // the first tick takes one diamond
        }
        if (frame == 8) {
            Release(SDLK_RIGHT);
            EXPECT_EQ(Maps.DiamondsLeft, 1);
            EXPECT_TRUE(statusShows(2));  // redrawn only at the next tick
        }
        if (frame == 14) {
            EXPECT_TRUE(statusShows(1));
            Press(SDLK_F10);
        }
    };
    EXPECT_FALSE(play.Play());
}

TEST_F(PlayTest, TheLevelSongGoesRoundTheInGameList) {
    struct Case {
        int MapIndex;
        std::string Song;
    };
    AddMaps(7, kDoorMap);
    for (const Case& c : {Case{0, "level0"}, Case{2, "level2"}, Case{5, "level0"}, Case{6, "level1"}}) {
        SCOPED_TRACE(c.MapIndex);
        TPlay1Map play(c.MapIndex);
        OnFrame = [](int) { Press(SDLK_F10); };
        EXPECT_FALSE(play.Play());
        EXPECT_EQ(play.Song, c.Song);
        Release(SDLK_F10);
    }
}

TEST_F(PlayTest, F12ShowsTheOptionsWithPlayStandingStill) {
    // A boulder in mid-fall when the options open.
    AddMaps(1, {"   @", "", "", "", "", "   .", "", " *"});
    TPlay1Map play(0);
    int shown = 0, rowAtOptions = -1;
    OptionsScreenHook = [&] {
        shown++;
        rowAtOptions = -1;
        for (int y = 0; y < MAP_ROWS; y++)
            if (Maps.Code(3, y) == Cell::Boulder) rowAtOptions = y;
        const int ticks = play.Ticks;
        // What the options screen does with the frames changes nothing in play.
        for (int i = 0; i < 50; i++) Flip();
        EXPECT_EQ(play.Ticks, ticks);
        Press(SDLK_ESCAPE);  // the key that leaves the options screen
    };
    int rowAfter = -1;
    OnFrame = [&](int frame) {
        if (frame == 15) Press(SDLK_F12);
        if (frame == 16) {
            EXPECT_EQ(KeyStates[SDLK_F12], 0);
        }
        if (frame == 22) {  // one tick after the options closed
            for (int y = 0; y < MAP_ROWS; y++)
                if (Maps.Code(3, y) == Cell::Boulder) rowAfter = y;
            Press(SDLK_F10);
        }
    };
    EXPECT_FALSE(play.Play());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rowAtOptions, 2);  // two ticks of falling
    EXPECT_EQ(rowAfter, 3);      // and on from there
    EXPECT_EQ(play.Starts, 1);   // the Escape that closed the options did not restart
}

TEST_F(PlayTest, WithoutAPackPlayReturnsAtOnce) {
    TPlay1Map play(0);
    TLogCapture cap;
    EXPECT_FALSE(play.Play());
    EXPECT_TRUE(cap.ContainsPart("No map pack loaded!"));
    EXPECT_EQ(Frame, 0);
}

}  // namespace

namespace {

TEST(WrapTextTest, BreaksAtBlanksAndCutsTheLastLine) {
    struct Case {
        std::string Text;
        size_t Columns, MaxLines;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"", 10, 2, {}},
        {"  short  ", 10, 2, {"short"}},
        {"dig the sand first", 10, 2, {"dig the", "sand first"}},
        {"dig the sand first then wait", 10, 2, {"dig the", "sand fi..."}},
        {"abcdefghijklmnop", 10, 2, {"abcdefghij", "klmnop"}},  // no blank: cut in the word
        {"one two three", 20, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(WrapText(c.Text, c.Columns, c.MaxLines), c.Lines);
    }
}

TEST(TicksAsSecondsTest, SevenFramesOfSixteenMillisecondsATick) {
    EXPECT_EQ(TicksAsSeconds(0), "0.0 s");
    EXPECT_EQ(TicksAsSeconds(1), "0.1 s");     // 112 ms
    EXPECT_EQ(TicksAsSeconds(111), "12.4 s");  // 12.432 s
    EXPECT_EQ(TicksAsSeconds(9), "1.0 s");     // 1.008 s
}

// The hint of a map not completed yet that the player has tried before covers
// the status line for its first 250 frames, at every start; the status line
// comes back after them.
TEST_F(PlayTest, TheHintTakesTheStatusLineForTheFirstFourSeconds) {
    TMapNotes notes;
    notes.Hint = "Dig the sand under the boulder first, then wait for it to fall before you take the diamond.";
    Maps.AddMap(MakeMap({" *$", " ..."}), notes);
    Maps.CountVariants();
    const auto hintShows = [&] {
        return ShowsText(0, 437, 639, 479, [&](TImage* image) {
            const auto lines = WrapText(notes.Hint, HINT_COLUMNS, 2);
            ASSERT_EQ(lines.size(), 2u);
            for (size_t i = 0; i < lines.size(); i++)
                FontCollection->OutTextOn(image, "\x08" + lines[i], 320, HINT_LINE1_Y + 16 * static_cast<int>(i),
                                          ALIGN_CENTER);
        });
    };
    const auto statusShows = [&] {
        return ShowsText(0, 437, 639, 479, [&](TImage* image) {
            FontCollection->OutTextOn(image, std::string(1, '\0') + "Diamonds: \x01" + std::to_string(Maps.DiamondsLeft),
                                      16, 443, ALIGN_LEFT);
            FontCollection->OutTextOn(image, "\x01" + TicksAsSeconds(static_cast<int>(Maps.State.Ticks)), 335, 443,
                                      ALIGN_CENTER);
            FontCollection->OutTextOn(image, std::string(1, '\0') + "Map: \x01" "1", 624, 443, ALIGN_RIGHT);
        });
    };
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        TPlay1Map play(0);
        play.ShowHint = show;
        play.Tried = true;
        int restartFrame = -1;
        OnFrame = [&](int frame) {
            if (frame == 1 || frame == HINT_FRAMES - 1) {
                EXPECT_EQ(hintShows(), show) << frame;
            }
            if (frame == HINT_FRAMES + 1) {
                EXPECT_TRUE(statusShows());
                Press(SDLK_ESCAPE);
                restartFrame = frame;
            }
            if (frame == restartFrame + 1) {
                Release(SDLK_ESCAPE);
                EXPECT_EQ(hintShows(), show);  // shown again after the restart
                Press(SDLK_F10);
            }
        };
        Frame = 0;
        EXPECT_FALSE(play.Play());
        Release(SDLK_F10);
    }
}

}  // namespace

namespace {

// The boulder falls on a hero who waits; Backspace held while he explodes
// runs play back to the start, and the run that then walks out to the door is
// the one kept: the engine plays it to the same tick and state. With rewind
// off, Backspace does nothing and the death restarts the map.
TEST_F(PlayTest, BackspaceRewindsAFatalWaitAndTheKeptRunIsTheTimelineAfterIt) {
    AddMaps(1, {"     @", "", "     * !", "     ###"});
    for (bool rewind : {true, false}) {
        SCOPED_TRACE(rewind);
        Controls.Rewind = rewind;
        TPlay1Map play(0);
        bool died = false, rewound = false;
        int backAtStart = -1;
        uint64_t hash = 0;
        OnFrame = [&](int frame) {
            if (play.Completed && hash == 0) hash = Maps.State.Hash();  // the state the run ends in
            if (play.Starts > 1) return Press(SDLK_F10);
            if (Maps.DeathCounter > 3 && !died) {
                died = true;
                Press(SDLK_BACKSPACE);
            }
            if (died && play.History.size() == 1 && backAtStart < 0) {
                backAtStart = frame;
                rewound = Maps.DeathCounter == 0 && Maps.Code(5, 0) == Cell::Boulder;
            }
            if (backAtStart >= 0 && frame == backAtStart + 10) {
                Release(SDLK_BACKSPACE);
                Press(SDLK_RIGHT);
            }
        };
        Frame = 0;
        const bool completed = play.Play();
        Release(SDLK_RIGHT);
        Release(SDLK_F10);
        Release(SDLK_BACKSPACE);
        EXPECT_TRUE(died);
        EXPECT_EQ(completed, rewind);
        if (!rewind) {
            EXPECT_EQ(play.Starts, 2);
            continue;
        }
        EXPECT_TRUE(rewound);
        EXPECT_EQ(play.Starts, 1);
        EXPECT_EQ(play.Run.substr(0, 1), "R");
        EXPECT_EQ(play.History.size(), play.Run.size() + 1);
        TMapRunner runner(Maps);
        const TMapRunResult result = runner.Run(0, play.Run, 0, play.Seed);
        EXPECT_TRUE(result.Completed);
        EXPECT_EQ(result.Ticks, static_cast<int>(play.Run.size()));
        EXPECT_EQ(result.Hash, hash);
    }
    Controls.Rewind = true;
}

}  // namespace

namespace {

// A falling boulder glides down over the frames of the tick: in the tick's
// own frame it is 6/7 of a cell above its new cell, in the last frame before
// the next tick in it. Objects that did not move do not glide.
TEST_F(PlayTest, WhatMovedOneCellGlidesFromItsOldCell) {
    AddMaps(1, {"   @", "", "", "   #", " *"});
    TPlay1Map play(0);
    std::vector<std::pair<int, int>> offsets;  // (frame counter, dy) of the boulder
    OnFrame = [&](int) {
        if (play.Ticks != 1) {
            if (play.Ticks > 1) Press(SDLK_F10);
            return;
        }
        int dx = 0, dy = 0;
        if (Maps.GlideOffset(3, 1, play.FrameCounter - 1, dx, dy)) offsets.push_back({play.FrameCounter, dy});
        EXPECT_EQ(dx, 0);
        EXPECT_FALSE(Maps.GlideOffset(3, 3, 6, dx, dy));  // the brick
    };
    EXPECT_FALSE(play.Play());
    Release(SDLK_F10);
    const std::vector<std::pair<int, int>> expected = {{7, -27}, {6, -22}, {5, -18}, {4, -13}, {3, -9}, {2, -4}};
    EXPECT_EQ(offsets, expected);
}

}  // namespace
