// The keys of play around the rules: Z undoes a move, a death waits for the
// player, P pauses, Backspace rewinds quickly through quiet ticks, the key
// repeat delay, playbacks, the hint on H and the summary of a completed map.
// Keys arrive as SDL events through the input layer, as a player's would.
#include <filesystem>

#include "MapRunner.h"
#include "PWControls.h"
#include "PWPlay1Map.h"
#include "Replay.h"
#include "ScreensFixture.h"

namespace {

void PushKey(SDLKey key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}
void PushButton(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}
// Down and up before the next frame: the game sees the press as a tap.
void TapKey(SDLKey key) {
    PushKey(key, true);
    PushKey(key, false);
}
void TapButton(int button) {
    PushButton(button, true);
    PushButton(button, false);
}

class PlayKeysTest : public ScreensTest {
protected:
    void TearDown() override {
        Controls = DefaultControls();
        ScreensTest::TearDown();
    }
    int BoulderRow(int x) const {
        for (int y = 0; y < MAP_ROWS; y++)
            if (Maps.Code(x, y) == Cell::Boulder) return y;
        return -1;
    }
};

// A boulder falls in column 3 from the top; the hero on the floor row below
// walks into its way with two taps of Right (after ticks 1 and 3) and is
// crushed at tick 5. Z (or the controller's X), pressed while he explodes,
// goes back to the tick where the second step began, then to the first, then
// to the start, and stays there.
TEST_F(PlayKeysTest, ZUndoesOneMoveAtATimeDownToTheStart) {
    AddMaps(1, {"   @", "", "", "", "", " *", "%%%%%%"});
    struct Case {
        const char* Name;
        std::function<void()> Undo;
    };
    const Case cases[] = {{"Z", [] { TapKey(SDLK_z); }}, {"controller X", [] { TapButton(2); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlay1Map play(0);
        uint64_t start = 0, firstMove = 0, secondMove = 0;
        int step = 0, at = 0;
        std::vector<uint64_t> undone;  // the state after each Z
        OnFrame = [&](int frame) {
            if (step == 0 && play.Ticks == 1) {
                firstMove = play.History.back().Hash();
                TapKey(SDLK_RIGHT);
                step++;
            } else if (step == 1 && play.Ticks == 3) {
                EXPECT_EQ(Maps.PlayerX, 2);
                secondMove = play.History.back().Hash();
                TapKey(SDLK_RIGHT);
                step++;
            } else if (step == 2 && Maps.DeathCounter == 5) {
                EXPECT_EQ(Maps.PlayerX, 3);
                c.Undo();
                at = frame;
                step++;
            } else if (step >= 3 && step < 7 && frame == at + 2) {
                // The undo came with the events of the frame before; no tick since.
                // The state the map went back to, which is the one in play
                // (drawn once since: the frame count aside).
                undone.push_back(play.History.back().Hash());
                EXPECT_TRUE(SameBoard(Maps.State, play.History.back()));
                EXPECT_EQ(Maps.State.Ticks, play.History.back().Ticks);
                if (step == 3) {
                    EXPECT_EQ(Maps.DeathCounter, 0);
                    EXPECT_EQ(play.Run.size(), 3u);
                    EXPECT_EQ(BoulderRow(3), 3);
                }
                if (step < 6) c.Undo();
                else Press(SDLK_F10);
                at = frame;
                step++;
            }
        };
        Frame = 0;
        EXPECT_FALSE(play.Play());
        Release(SDLK_F10);
        ASSERT_EQ(step, 7);
        // The map's start as the engine makes it from the run's seed.
        TMapRunner runner(Maps);
        runner.Start(0, play.Seed);
        start = Maps.State.Hash();
        EXPECT_NE(firstMove, start);
        EXPECT_EQ(undone, (std::vector<uint64_t>{secondMove, firstMove, start, start}));
        EXPECT_EQ(play.Starts, 1);
    }
}

// A press that changed nothing (walking into steel) is no move to undo: Z
// goes back past it to the last press that did something.
TEST_F(PlayKeysTest, ZPassesOverAPressThatChangedNothing) {
    AddMaps(1, {"", "", "", "", "", " *  %", "%%%%%%"});
    TPlay1Map play(0);
    int step = 0, at = 0;
    int undoneTo = -1;
    OnFrame = [&](int frame) {
        if (step < 3 && play.Ticks == 1 + 2 * step) {
            EXPECT_EQ(Maps.PlayerX, 1 + std::min(step, 2));
            TapKey(SDLK_RIGHT);  // the third one walks into the steel
            step++;
        } else if (step == 3 && play.Ticks == 7) {
            EXPECT_EQ(Maps.PlayerX, 3);
            TapKey(SDLK_z);
            at = frame;
            step++;
        } else if (step == 4 && frame == at + 2) {
            undoneTo = Maps.PlayerX;
            Press(SDLK_F10);
            step++;
        }
    };
    Frame = 0;
    EXPECT_FALSE(play.Play());
    Release(SDLK_F10);
    ASSERT_EQ(step, 5);
    EXPECT_EQ(undoneTo, 2);  // where the second step began, not 3 where the bump began
    EXPECT_EQ(play.Run.size(), 3u);
}

// With Rewind on, the map stands still once the explosion has played out,
// under the cause and the keys, until Escape restarts it; with Rewind off the
// map starts over by itself as it always did.
TEST_F(PlayKeysTest, ADeathWaitsForThePlayerOnlyWithRewindOn) {
    struct Case {
        const char* Name;
        int Map;  // 0: a boulder falls on the hero, 1: a barrel
        bool Rewind;
        TDeathCause Cause;
    };
    const Case cases[] = {{"boulder", 0, true, TDeathCause::Crushed},
                          {"barrel", 1, true, TDeathCause::BlownUp},
                          {"rewind off", 0, false, TDeathCause::Crushed}};
    AddMaps(1, {"     @", "", "     *", "     #"});
    AddMaps(1, {"     &", "", "     *", "     #"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Controls.Rewind = c.Rewind;
        TPlay1Map play(c.Map);
        int waitFrom = -1;
        uint32_t ticksThen = 0;
        bool promptShown = false;
        OnFrame = [&](int frame) {
            if (play.Starts > 1) return Press(SDLK_F10);
            if (waitFrom < 0 && play.DeathWaits()) {
                waitFrom = frame;
                ticksThen = Maps.State.Ticks;
            }
            if (waitFrom >= 0 && frame == waitFrom + 200) {
                EXPECT_EQ(Maps.State.Ticks, ticksThen);
                EXPECT_EQ(play.Death(), c.Cause);
                promptShown = ShowsText(101, 191, 538, 280, [&](TImage* image) {
                    FontCollection->OutTextOn(image, "\x04" + DeathTitle(c.Cause), 320, 202, ALIGN_CENTER);
                    FontCollection->OutTextOn(image, std::string("\x08") + DeathKeysLine, 320, 250, ALIGN_CENTER);
                });
                Press(SDLK_ESCAPE);
            }
        };
        Frame = 0;
        EXPECT_FALSE(play.Play());
        Release(SDLK_ESCAPE);
        Release(SDLK_F10);
        EXPECT_EQ(play.Starts, 2);
        EXPECT_EQ(waitFrom >= 0, c.Rewind);
        EXPECT_EQ(promptShown, c.Rewind);
    }
    EXPECT_EQ(DeathTitle(TDeathCause::Crushed), "Crushed!");
    EXPECT_EQ(DeathTitle(TDeathCause::BlownUp), "Blown up!");
}

// P or the controller's Start stops play: no tick, no frame of the clock, a
// boulder in mid-fall stays where it is, under "Paused"; the same key goes on.
TEST_F(PlayKeysTest, PauseStopsTheClockUntilTheSameKeyGoesOn) {
    AddMaps(1, {"   @", "", "", "", "", "", "", " *"});
    struct Case {
        const char* Name;
        std::function<void()> Pause;
    };
    const Case cases[] = {{"P", [] { TapKey(SDLK_p); }}, {"controller Start", [] { TapButton(6); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlay1Map play(0);
        uint32_t ticks = 0, frames = 0;
        int row = -1, ticksAfter = -1;
        bool boxShown = false;
        OnFrame = [&](int frame) {
            if (frame == 10) c.Pause();
            if (frame == 12) {
                EXPECT_TRUE(play.Paused);
                ticks = Maps.State.Ticks;
                frames = Maps.State.Frames;
                row = BoulderRow(3);
            }
            if (frame == 100) {
                EXPECT_TRUE(play.Paused);
                EXPECT_EQ(Maps.State.Ticks, ticks);
                EXPECT_EQ(Maps.State.Frames, frames);
                EXPECT_EQ(BoulderRow(3), row);
                boxShown = ShowsText(101, 191, 538, 280, [](TImage* image) {
                    FontCollection->OutTextOn(image, "\x05Paused", 320, 202, ALIGN_CENTER);
                    FontCollection->OutTextOn(image, std::string("\x08") + PauseKeysLine, 320, 250, ALIGN_CENTER);
                });
                c.Pause();
            }
            if (frame == 102) {
                EXPECT_FALSE(play.Paused);
            }
            if (frame == 120) {
                ticksAfter = static_cast<int>(Maps.State.Ticks);
                Press(SDLK_F10);
            }
        };
        Frame = 0;
        EXPECT_FALSE(play.Play());
        Release(SDLK_F10);
        EXPECT_EQ(ticks, 1u);
        EXPECT_TRUE(boxShown);
        EXPECT_GT(ticksAfter, static_cast<int>(ticks));
    }
}

// A press of Right held for 8 frames (128 ms) spans two ticks: with the
// default delay of 150 ms it moves the hero once, with no delay twice. Held
// for 30 frames, the delay costs the second tick only. Either way it is one
// move for Z.
TEST_F(PlayKeysTest, TheKeyRepeatDelayHoldsBackTheSecondStepOfAPress) {
    AddMaps(1, {"", " *", "%%%%%%%%%%%%%%%%%%%%"});
    struct Case {
        int Delay, HeldFrames, Cells;
    };
    EXPECT_EQ(DefaultControls().KeyRepeatDelay, 150);
    for (const Case& c : {Case{150, 8, 1}, Case{0, 8, 2}, Case{150, 30, 4}, Case{0, 30, 5}}) {
        SCOPED_TRACE(std::to_string(c.Delay) + " ms, " + std::to_string(c.HeldFrames) + " frames");
        Controls.KeyRepeatDelay = c.Delay;
        TPlay1Map play(0);
        OnFrame = [&](int frame) {
            // Down in the frame before the first tick, up after the tick that
            // follows the hold.
            if (frame == 5) PushKey(SDLK_RIGHT, true);
            if (frame == 5 + c.HeldFrames) PushKey(SDLK_RIGHT, false);
            if (frame == 60) Press(SDLK_F10);
        };
        Frame = 0;
        EXPECT_FALSE(play.Play());
        Release(SDLK_F10);
        EXPECT_EQ(Maps.PlayerX - 1, c.Cells);
        EXPECT_EQ(play.MoveStarts, std::vector<size_t>{0});
    }
}

// Two steps, then 40 ticks in which nothing happens: Backspace runs back
// through the quiet ticks eight at a time, through the steps one at a time.
TEST_F(PlayKeysTest, RewindRunsBackThroughQuietTicksEightAtATime) {
    AddMaps(1, {"", " *", "%%%%%%%%%%%%%%%%%%%%"});
    TPlay1Map play(0);
    std::vector<size_t> sizes;
    OnFrame = [&](int frame) {
        if (frame == 1 || frame == 8) KeyTaps[SDLK_RIGHT] |= TAP_KEYBOARD;
        if (play.Ticks == 42 && sizes.empty()) Press(SDLK_BACKSPACE);
        if (KeyStates[SDLK_BACKSPACE] && (sizes.empty() || sizes.back() != play.History.size()))
            sizes.push_back(play.History.size());
        if (sizes.size() > 1 && sizes.back() == 1) {
            Release(SDLK_BACKSPACE);
            Press(SDLK_F10);
        }
    };
    EXPECT_FALSE(play.Play());
    Release(SDLK_F10);
    EXPECT_EQ(sizes, (std::vector<size_t>{43, 35, 27, 19, 11, 3, 2, 1}));
    EXPECT_EQ(Maps.PlayerX, 1);
}

// A playback runs the quiet stretch of a run (no key, nothing moving) eight
// times as fast and ends where the engine ends the same keys; a tap of Space
// makes the rest four times as fast and says so in the replay line.
TEST_F(PlayKeysTest, PlaybackHurriesThroughQuietTicksAndSpaceTogglesFastForward) {
    AddMaps(1, {"", " *", "%%%%%%%%%%%%%%%%%%%%"});
    const std::string keys = "R" + std::string(40, '.') + "RR";
    const auto lineShows = [](const char* speed) {
        return ShowsText(0, 0, 235, 43, [speed](TImage* image) {
            FontCollection->OutTextOn(image, "\x05Replay", 16, 8, ALIGN_LEFT);
            FontCollection->OutTextOn(image, std::string("\x08Space: ") + speed, ReplayKeysX, 5, ALIGN_LEFT);
            FontCollection->OutTextOn(image, "\x08" "any key: stop", ReplayKeysX, 21, ALIGN_LEFT);
        });
    };
    int frames[2] = {};
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        TPlay1Map play(0);
        bool faster = false, slower = false;
        OnFrame = [&](int frame) {
            if (frame == 2) faster = lineShows("faster");
            if (fast && frame == 3) TapKey(SDLK_SPACE);
            if (fast && frame == 5) slower = lineShows("slower");
        };
        Frame = 0;
        play.PlayBack(keys, 5);
        frames[fast] = Frame;
        EXPECT_TRUE(faster);
        EXPECT_EQ(slower, fast);
        // The keys, then ten ticks without a key (the playback's end).
        EXPECT_EQ(play.Run, keys + std::string(10, '.'));
        TMapRunner runner(Maps);
        const uint64_t played = Maps.State.Hash();
        EXPECT_EQ(runner.Run(0, play.Run, 0, 5).Hash, played);
    }
    // At one tick in seven frames the 53 ticks would take 371 frames.
    EXPECT_LT(frames[0], 100);
    EXPECT_LT(frames[1], frames[0]);
}

// H shows the hint during play (or says there is none), on any map; the hint
// comes by itself at a start only once the player has restarted the map or
// died on it.
TEST_F(PlayKeysTest, TheHintComesOnHAndByItselfOnlyAfterARestart) {
    TMapNotes notes;
    notes.Hint = "The boulder is on your side.";
    Maps.AddMap(MakeMap({" *$", " ..."}), notes);
    Maps.AddMap(MakeMap({" *$", " ..."}));
    Maps.CountVariants();
    const auto statusShows = [](const std::string& line) {
        return ShowsText(0, 437, 639, 479, [&](TImage* image) {
            FontCollection->OutTextOn(image, "\x08" + line, 320, HINT_LINE1_Y + 8, ALIGN_CENTER);
        });
    };
    struct Case {
        int Map;
        bool ShowHint;
        std::string Line;  // what H shows
        bool AfterRestart;  // the hint shows after Escape
    };
    for (const Case& c : {Case{0, true, notes.Hint, true}, Case{0, false, notes.Hint, false},
                          Case{1, true, NoHintText, false}}) {
        SCOPED_TRACE(c.Map * 10 + c.ShowHint);
        TPlay1Map play(c.Map);
        play.ShowHint = c.ShowHint;
        bool atStart = true, onH = false, afterRestart = false;
        OnFrame = [&](int frame) {
            if (frame == 2) atStart = statusShows(c.Line);
            if (frame == 5) TapKey(SDLK_h);
            if (frame == 7) onH = statusShows(c.Line);
            if (frame == HINT_FRAMES + 20) Press(SDLK_ESCAPE);
            if (frame == HINT_FRAMES + 21) {
                Release(SDLK_ESCAPE);
                afterRestart = statusShows(c.Line);
                Press(SDLK_F10);
            }
        };
        Frame = 0;
        EXPECT_FALSE(play.Play());
        Release(SDLK_F10);
        EXPECT_FALSE(atStart);
        EXPECT_TRUE(onH);
        EXPECT_EQ(afterRestart, c.AfterRestart);
        EXPECT_TRUE(play.Tried);
    }
}

// "Map Completed!" tells the time, the par and a new best.
TEST(CompletedSummaryTest, TimeParAndNewBest) {
    struct Case {
        int Ticks, OldBest;
        std::string Line;
    };
    for (const Case& c : {Case{100, -1, ""}, Case{100, 120, "New best! (was 13.4 s)"}, Case{100, 100, ""},
                          Case{130, 120, ""}}) {
        SCOPED_TRACE(c.Ticks * 1000 + c.OldBest);
        EXPECT_EQ(TPlay1Map::NewBestLine(c.Ticks, c.OldBest), c.Line);
    }
}

// The player's second run of a map beats the first: its ending shows the
// time with the map's par and "New best!" with the first run's time; the
// first ending shows no such line.
TEST_F(PlayKeysTest, ABetterRunEndsWithNewBestAndThePar) {
    TMapNotes notes;
    notes.Par = 277;
    Maps.AddMap(MakeMap({"", " *!", "%%%"}), notes);
    Maps.CountVariants();
    std::filesystem::remove_all("Replays");
    int firstTicks = -1;
    bool timeShown[2] = {}, bestShown[2] = {};
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        TPlay1Map play(0);
        play.PackFile = "door.pw";
        play.Player = "Ann";
        int ending = 0;
        OnFrame = [&](int frame) {
            if (!play.Completed) {
                // The first run waits a second before it walks out.
                if (frame > (run == 0 ? 60 : 0)) Press(SDLK_RIGHT);
                return;
            }
            if (++ending != 5) return;
            const int ticks = static_cast<int>(play.Run.size());
            timeShown[run] = ShowsText(101, 262, 538, 297, [&](TImage* image) {
                FontCollection->OutTextOn(image, "\x01Time " + TicksAsSeconds(ticks) + "   par 31.0 s", 320, 262,
                                          ALIGN_CENTER);
            });
            // The first run's box ends under the time; the second one's holds the new best.
            if (run == 0) bestShown[run] = (BackImage->GetPixel(320, 299) & 0xFFFFFF) == 0x707070u;
            else
                bestShown[run] = ShowsText(101, 298, 538, 330, [&](TImage* image) {
                    FontCollection->OutTextOn(image, "\x06New best! (was " + TicksAsSeconds(firstTicks) + ")", 320,
                                              298, ALIGN_CENTER);
                });
            if (run == 0) firstTicks = ticks;
            Press(SDLK_SPACE);
        };
        EXPECT_TRUE(play.Play());
        Release(SDLK_RIGHT);
        Release(SDLK_SPACE);
    }
    EXPECT_TRUE(timeShown[0] && timeShown[1]);
    EXPECT_TRUE(bestShown[0] && bestShown[1]);
    std::filesystem::remove_all("Replays");
}

}  // namespace
