// The map selection screen: progress, cursor, choices and the author line.
#include "ListBox.h"
#include "PWSelectMap.h"
#include "PlayerHistory.h"
#include "Replay.h"

#include <filesystem>
#include "ScreensFixture.h"

namespace {

class SelectMapTest : public ScreensTest {
protected:
    // A pack file of n maps named "Map 1" .. "Map n", loaded into Maps.
    void LoadPack(int n) {
        std::vector<std::pair<std::string, std::string>> entries = {{"info", InfoText(" Ten Maps ", " Pack Maker ")}};
        for (int i = 1; i <= n; i++) {
            char name[16];
            std::snprintf(name, sizeof name, "%03d.mpp", i);
            entries.push_back({name, MapText({"", " *"}, "  Map " + std::to_string(i) + " ")});
        }
        WritePack("pack.pw", entries);
        ASSERT_TRUE(Maps.Load("pack.pw"));
        ASSERT_EQ(Maps.MapCount(), n);
        ASSERT_TRUE(PlayerReg->AddPlayer("Ann"));
        PlayerReg->AddLevelPack("pack.pw");
    }

    // The state marks of the items, one digit each ("5554" ...).
    static std::string Marks(const TSelectMap& screen) {
        std::string s;
        for (const std::string& item : screen.List->Items) s += static_cast<char>('0' + item[0]);
        return s;
    }
    std::string States(int count) {
        std::string s;
        for (int i = 0; i < count; i++) s += static_cast<char>('0' + PlayerReg->GetMapState("pack.pw", "Ann", i));
        return s;
    }

    // Runs the screen; on the first frame inspect is called, then the key is
    // held (and, when it has not ended the run after a few frames, Escape).
    // The question Escape asks is answered with Return on the next frame.
    int32_t RunWith(TSelectMap& screen, int32_t previous, SDLKey key, const std::function<void()>& inspect = {}) {
        int escaped = -1;
        OnFrame = [&](int frame) {
            if (frame == escaped + 1) Press(SDLK_RETURN);
            if (frame == 1 && inspect) inspect();
            if (frame == 2) Press(key);
            if (frame == 2 && key == SDLK_ESCAPE) escaped = 2;
            if (frame == 6) {
                Press(SDLK_ESCAPE);
                escaped = 6;
            }
        };
        Frame = 0;
        const int32_t result = screen.Run(previous);
        ClearKeyStates();
        return result;
    }
};

TEST_F(SelectMapTest, ANewPlayerFindsTheFirstThreeMapsOpenAndTheCursorOnTheFirst) {
    LoadPack(10);
    TSelectMap screen("pack.pw", "Ann");
    ASSERT_EQ(screen.List->Items.size(), 11u);
    EXPECT_EQ(screen.List->Items[0], "\x04" "1. Map 1");  // numbered, names trimmed
    EXPECT_EQ(screen.List->Items[9], "\x04" "10. Map 10");
    EXPECT_EQ(screen.List->Items[10], "\x04" "Congratulations");
    std::string marks;
    EXPECT_EQ(RunWith(screen, SELECT_FIRST_RUN, SDLK_RETURN, [&] { marks = Marks(screen); }), 0);
    EXPECT_EQ(marks, "55544444444");
    EXPECT_EQ(States(11), "11100000000");
}

TEST_F(SelectMapTest, CompletingAMapOpensTheNextAndTheCursorReturnsToIt) {
    LoadPack(10);
    TSelectMap screen("pack.pw", "Ann");
    EXPECT_EQ(RunWith(screen, SELECT_FIRST_RUN, SDLK_ESCAPE), SELECT_QUIT);
    PlayerReg->SetMapState("pack.pw", "Ann", MapCompleted, 1);  // map 2 done
    std::string marks;
    int32_t cursor = -1;
    EXPECT_EQ(RunWith(screen, 1, SDLK_SPACE, [&] {
                  marks = Marks(screen);
                  cursor = screen.List->ItemIndex;
              }),
              1);
    EXPECT_EQ(marks, "56554444444");
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(States(11), "12110000000");
}

// Return or Space on a red item does nothing; the run ends with Escape.
TEST_F(SelectMapTest, ALockedItemCannotBeChosen) {
    LoadPack(10);
    TSelectMap screen("pack.pw", "Ann");
    for (int locked : {3, 9, 10}) {
        for (SDLKey key : {SDLK_RETURN, SDLK_SPACE}) {
            SCOPED_TRACE(std::to_string(locked) + " " + std::to_string(key));
            EXPECT_EQ(RunWith(screen, SELECT_FIRST_RUN, key, [&] { screen.List->SetItemIndex(locked); }), SELECT_QUIT);
        }
    }
}

TEST_F(SelectMapTest, CongratulationsOpensOnlyWhenEveryMapIsCompleted) {
    LoadPack(10);
    for (int i = 0; i < 10; i++) PlayerReg->SetMapState("pack.pw", "Ann", MapCompleted, i);
    TSelectMap screen("pack.pw", "Ann");
    std::string marks;
    EXPECT_EQ(RunWith(screen, 4, SDLK_RETURN, [&] {
                  marks = Marks(screen);
                  screen.List->SetItemIndex(10);
              }),
              SELECT_OUTRO);
    EXPECT_EQ(marks, "66666666665");
    // A completed map may be played again.
    EXPECT_EQ(RunWith(screen, SELECT_OUTRO, SDLK_RETURN, [&] { screen.List->SetItemIndex(7); }), 7);
}

TEST_F(SelectMapTest, TwoMapsAreBothOpenAndTheLastItemIsOpenedInTheRegistryToo) {
    LoadPack(2);
    TSelectMap screen("pack.pw", "Ann");
    std::string marks;
    EXPECT_EQ(RunWith(screen, SELECT_FIRST_RUN, SDLK_ESCAPE, [&] { marks = Marks(screen); }), SELECT_QUIT);
    EXPECT_EQ(marks, "554");
    EXPECT_EQ(States(3), "111");
}

// F1, F2 and Escape work wherever the cursor is; a later key in that order wins.
TEST_F(SelectMapTest, KeysForPlayerPackAndQuit) {
    LoadPack(10);
    TSelectMap screen("pack.pw", "Ann");
    struct Case {
        SDLKey Key;
        int32_t Result;
    };
    for (int cursor : {0, 6}) {
        for (const Case& c : {Case{SDLK_F1, SELECT_CHANGE_PLAYER}, Case{SDLK_F2, SELECT_CHANGE_PACK},
                              Case{SDLK_ESCAPE, SELECT_QUIT}}) {
            SCOPED_TRACE(std::to_string(cursor) + " " + std::to_string(c.Key));
            EXPECT_EQ(RunWith(screen, SELECT_FIRST_RUN, c.Key, [&] { screen.List->SetItemIndex(cursor); }), c.Result);
        }
    }
    OnFrame = [](int) {
        Press(SDLK_RETURN);
        Press(SDLK_F1);
        Press(SDLK_F2);
    };
    EXPECT_EQ(screen.Run(0), SELECT_CHANGE_PACK);
}

TEST_F(SelectMapTest, TheCursorStaysAfterAChangeOfPlayerOrPackAndFollowsThePreviousMap) {
    LoadPack(10);
    TSelectMap screen("pack.pw", "Ann");
    struct Case {
        int32_t Previous;
        int32_t Expected;
    };
    // Before each run the cursor is put on item 2.
    for (const Case& c : {Case{SELECT_CHANGE_PLAYER, 2}, Case{SELECT_CHANGE_PACK, 2}, Case{SELECT_OUTRO, 2},
                          Case{1, 1}, Case{SELECT_FIRST_RUN, 0}, Case{99, 2}}) {
        SCOPED_TRACE(c.Previous);
        screen.List->SetItemIndex(2);
        int32_t cursor = -1;
        RunWith(screen, c.Previous, SDLK_ESCAPE, [&] { cursor = screen.List->ItemIndex; });
        EXPECT_EQ(cursor, c.Expected);
    }
}

TEST_F(SelectMapTest, HeaderAndAuthorLineFollowingTheCursor) {
    Maps.AddMap(MakeMap({}, " First ", "  Alice "));
    Maps.AddMap(MakeMap({}, "Second", "Bob"));
    Maps.PackName = " Small Pack ";
    Maps.PackAuthor = " Pack Maker";
    TSelectMap screen("small.pw", "Ann");
    ASSERT_EQ(screen.Authors, (std::vector<std::string>{"Alice", "Bob", SelectMapCreditLine}));
    auto authorShows = [](const std::string& author) {
        return ShowsText(0, SELECT_AUTHOR_Y, 639, 479, [&](TImage* image) {
            FontCollection->OutTextOn(image, std::string(1, '\0') + "Author: \x01" + author, 320, SELECT_AUTHOR_Y,
                                      ALIGN_CENTER);
        });
    };
    // The labels end 16 pixels after the widest one (6 characters of 8
    // pixels here), the values start 10 pixels after them.
    OnFrame = [&](int frame) {
        if (frame == 1) {
            EXPECT_TRUE(authorShows("Alice"));
            EXPECT_TRUE(ShowsText(0, 50, 639, 66, [](TImage* image) {
                FontCollection->OutTextOn(image, std::string(1, '\0') + "Player", 64, 50, ALIGN_RIGHT);
                FontCollection->OutTextOn(image, "\x01" "Ann", 74, 50, ALIGN_LEFT);
                FontCollection->OutTextOn(image, "\x03(F1)", 632, 50, ALIGN_RIGHT);
            }));
            EXPECT_TRUE(ShowsText(0, 90, 639, 146, [](TImage* image) {
                FontCollection->OutTextOn(image, std::string(1, '\0') + "Pack", 64, 90, ALIGN_RIGHT);
                FontCollection->OutTextOn(image, "\x01Small Pack", 74, 90, ALIGN_LEFT);
                FontCollection->OutTextOn(image, "\x03(F2)", 632, 90, ALIGN_RIGHT);
                FontCollection->OutTextOn(image, std::string(1, '\0') + "Author", 64, 130, ALIGN_RIGHT);
                FontCollection->OutTextOn(image, "\x01Pack Maker", 74, 130, ALIGN_LEFT);
            }));
            screen.List->SetItemIndex(2);
        }
        if (frame == 2) {
            EXPECT_TRUE(authorShows(SelectMapCreditLine));
            Press(SDLK_ESCAPE);
        }
        if (frame == 3) Press(SDLK_RETURN);  // yes, leave
    };
    EXPECT_EQ(screen.Run(SELECT_FIRST_RUN), SELECT_QUIT);
}

// The hints come from the pack's notes entries and show only for maps the
// player has started (or completed): under the author line, in a block of
// small lines that never reaches into it; nothing for a map without notes.
TEST_F(SelectMapTest, TheHintOfAStartedMapUnderTheAuthorLine) {
    const std::string longHint = "Push the boulder over the buried diamonds into the empty pits, then take the "
                                 "diamonds one by one.";
    WritePack("hints.pw", {{"info", InfoText()},
                           {"001.mpp", MapText({"", " *"}, "One")},
                           {"001.txt", "hint=Dig first.\r\npar=3\r\n"},
                           {"002.mpp", MapText({"", " *"}, "Two")},
                           {"002.txt", "hint=" + longHint + "\n"},
                           {"003.mpp", MapText({"", " *"}, "Three")},
                           {"004.mpp", MapText({"", " *"}, "Four")},
                           {"004.txt", "hint=Not yet.\n"}});
    ASSERT_TRUE(Maps.Load("hints.pw"));
    ASSERT_EQ(Maps.MapCount(), 4);
    EXPECT_EQ(Maps.Notes(0).Par, 3);
    ASSERT_TRUE(PlayerReg->AddPlayer("Ann"));
    PlayerReg->AddLevelPack("hints.pw");
    PlayerReg->SetMapState("hints.pw", "Ann", MapCompleted, 0);  // done before anything was remembered
    std::remove("hints.history");
    TPlayerHistory history("hints.history");
    history.SetTried("Ann", "hints.pw", 1);
    history.SetTried("Ann", "hints.pw", 2);
    const std::vector<std::string> two = WrapText(longHint, SELECT_HINT_COLUMNS, HintLines);
    ASSERT_EQ(two.size(), 2u);
    TSelectMap screen("hints.pw", "Ann");
    screen.History = &history;
    auto shows = [](const std::vector<std::string>& lines) {
        return ShowsText(0, SELECT_AUTHOR_Y, 639, 479, [&](TImage* image) {
            FontCollection->OutTextOn(image, std::string(1, '\0') + "Author: \x01" "Author", 320, SELECT_AUTHOR_Y,
                                      ALIGN_CENTER);
            for (size_t i = 0; i < lines.size(); i++)
                FontCollection->OutTextOn(image, "\x08" + lines[i], 320, SELECT_HINT_Y + 16 * static_cast<int>(i),
                                          ALIGN_CENTER);
        });
    };
    // The block starts below the author line's font and ends on the screen.
    EXPECT_GE(SELECT_HINT_Y, SELECT_AUTHOR_Y + 26);
    EXPECT_LE(SELECT_HINT_Y + static_cast<int>(HintLines) * SmallFontHeight, 480);
    OnFrame = [&](int frame) {
        if (frame == 1) {  // on the first map not completed
            EXPECT_TRUE(shows(two));
            screen.List->SetItemIndex(0);
        }
        if (frame == 2) {
            EXPECT_TRUE(shows({"Dig first."}));
            screen.List->SetItemIndex(2);
        }
        if (frame == 3) {
            EXPECT_TRUE(shows({}));
            screen.List->SetItemIndex(3);
        }
        if (frame == 4) {
            EXPECT_TRUE(shows({}));  // open, never started
            Press(SDLK_ESCAPE);
        }
        if (frame == 5) Press(SDLK_RETURN);  // yes, leave
    };
    EXPECT_EQ(screen.Run(SELECT_FIRST_RUN), SELECT_QUIT);
}

// Return, Space, W and S on a locked item say what opens it, in the hint
// block, until the cursor moves; S does not play a locked map's solution.
// W without a kept run says so too. The message never reaches the author line.
TEST_F(SelectMapTest, KeysOnALockedMapOrWithoutARunSayWhy) {
    TMapNotes notes;
    notes.Solution = std::string(20, 'R');
    for (int i = 1; i <= 6; i++) Maps.AddMap(MakeMap({"", " *"}, "Map " + std::to_string(i)), notes);
    Maps.CountVariants();
    ASSERT_TRUE(PlayerReg->AddPlayer("Ann"));
    PlayerReg->AddLevelPack("pack.pw");
    PlayerReg->SetMapState("pack.pw", "Ann", MapCompleted, 0);
    std::filesystem::remove_all("Replays");
    TSelectMap screen("pack.pw", "Ann");
    auto says = [](const std::string& message) {
        return ShowsText(0, SELECT_AUTHOR_Y + 20, 639, 479, [&](TImage* image) {
            if (!message.empty()) FontCollection->OutTextOn(image, "\x04" + message, 320, SELECT_HINT_Y, ALIGN_CENTER);
        });
    };
    struct Case {
        int Item;
        SDLKey Key;
        const char* Message;
    } cases[] = {
        {4, SDLK_RETURN, "Locked: complete Map 2 first"}, {5, SDLK_SPACE, "Locked: complete Map 2 first"},
        {4, SDLK_w, "Locked: complete Map 2 first"},      {4, SDLK_s, "Locked: complete Map 2 first"},
        {6, SDLK_RETURN, "Locked: complete every map first"}, {1, SDLK_w, "No run of this map yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Item) + " " + std::to_string(c.Key));
        bool before = false, during = false, held = false, after = false;
        OnFrame = [&](int frame) {
            if (frame == 1) {
                screen.List->SetItemIndex(c.Item);
                Maps.PlayerX = -1;
            }
            if (frame == 2) {
                before = says("");
                Press(c.Key);
            }
            if (frame == 4) {
                during = says(c.Message);
                held = KeyStates[c.Key] == 0;  // one message per press
                Release(c.Key);
                Press(SDLK_UP);
            }
            if (frame == 5) Release(SDLK_UP);
            if (frame == 6) {
                after = !says(c.Message);
                Press(SDLK_F1);
            }
        };
        Frame = 0;
        EXPECT_EQ(screen.Run(SELECT_FIRST_RUN), SELECT_CHANGE_PLAYER);
        ClearKeyStates();
        EXPECT_TRUE(before);
        EXPECT_TRUE(during);
        EXPECT_TRUE(held);
        EXPECT_TRUE(after);
        EXPECT_EQ(Maps.PlayerX, -1) << "a map was played";
    }
}

// A long message is printed in the small font within the hint block.
TEST_F(SelectMapTest, ALongMessageStaysInTheHintBlock) {
    const std::string name(60, 'N');
    Maps.AddMap(MakeMap({"", " *"}, "First"));
    Maps.AddMap(MakeMap({"", " *"}, name));
    for (int i = 0; i < 4; i++) Maps.AddMap(MakeMap({"", " *"}, "Later"));
    Maps.CountVariants();
    ASSERT_TRUE(PlayerReg->AddPlayer("Ann"));
    TSelectMap screen("long.pw", "Ann");
    PlayerReg->AddLevelPack("long.pw");
    PlayerReg->SetMapState("long.pw", "Ann", MapCompleted, 0);
    const std::vector<std::string> lines = WrapText("Locked: complete " + name + " first", SELECT_HINT_COLUMNS, HintLines);
    bool shown = false;
    OnFrame = [&](int frame) {
        if (frame == 1) screen.List->SetItemIndex(4);
        if (frame == 2) Press(SDLK_RETURN);
        if (frame == 4) {
            shown = ShowsText(0, SELECT_AUTHOR_Y, 639, 479, [&](TImage* image) {
                FontCollection->OutTextOn(image, std::string(1, '\0') + "Author: \x01" "Author", 320, SELECT_AUTHOR_Y,
                                          ALIGN_CENTER);
                for (size_t i = 0; i < lines.size(); i++)
                    FontCollection->OutTextOn(image, "\x08" + lines[i], 320, SELECT_HINT_Y + 16 * static_cast<int>(i),
                                              ALIGN_CENTER);
            });
            Press(SDLK_F1);
        }
    };
    EXPECT_EQ(screen.Run(SELECT_FIRST_RUN), SELECT_CHANGE_PLAYER);
    EXPECT_TRUE(shown);
}

// The player's best run of the selected map, from its replay; a damaged
// replay shows nothing and is logged.
TEST_F(SelectMapTest, TheBestTimeOfTheSelectedMapFromThePlayersReplay) {
    LoadPack(3);
    std::filesystem::remove_all("Replays");
    TReplay best;
    best.Keys = std::string(111, 'R');
    std::string error;
    ASSERT_TRUE(WriteReplayFile(ReplayPath("", "pack.pw", 1, "Ann"), best, error)) << error;
    WriteBytes(ReplayPath("", "pack.pw", 2, "Ann"), {'R', 'X', '#'});
    TSelectMap screen("pack.pw", "Ann");
    auto bestShows = [](const std::string& time) {
        return ShowsText(400, 130, 639, 165, [&](TImage* image) {
            if (!time.empty())
                FontCollection->OutTextOn(image, std::string(1, '\0') + "Best: \x01" + time, 632, 130, ALIGN_RIGHT);
        });
    };
    TLogCapture cap;
    OnFrame = [&](int frame) {
        if (frame == 1) {
            EXPECT_TRUE(bestShows("12.4 s"));
            screen.List->SetItemIndex(1);
        }
        if (frame == 2) {
            EXPECT_TRUE(bestShows(""));
            Press(SDLK_ESCAPE);
        }
        if (frame == 3) Press(SDLK_RETURN);  // yes, leave
    };
    EXPECT_EQ(screen.Run(SELECT_FIRST_RUN), SELECT_QUIT);
    EXPECT_EQ(screen.BestTicks, (std::vector<int>{111, -1, -1}));
    EXPECT_EQ(CountLines(cap, "Replay not used"), 1);
}

// S plays the stored solution back under the "Replay" label, four times as
// fast after a tap of Space; any other key ends it. Nothing is recorded.
TEST_F(SelectMapTest, SPlaysTheStoredSolutionBackWithoutRecordingAnything) {
    TMapNotes notes;
    notes.Solution = std::string(30, 'R');
    Maps.AddMap(MakeMap({"", " *!"}), notes);
    Maps.CountVariants();
    ASSERT_TRUE(PlayerReg->AddPlayer("Ann"));
    PlayerReg->AddLevelPack("solo.pw");
    std::filesystem::remove_all("Replays");
    struct Case {
        SDLKey Held;  // during the playback (0: none)
        bool Completes;
    };
    int normalFrames = 0;
    for (const Case& c : {Case{SDLKey(0), true}, Case{SDLK_SPACE, true}, Case{SDLK_LEFT, false}}) {
        SCOPED_TRACE(c.Held);
        TSelectMap screen("solo.pw", "Ann");
        int labelFrames = 0, start = -1;
        int done = 0;  // the frame the playback was seen ending
        const auto labelShows = [] {
            return ShowsText(0, 0, 115, 40, [](TImage* image) { FontCollection->OutTextOn(image, "\x05Replay", 16, 8, ALIGN_LEFT); });
        };
        OnFrame = [&](int frame) {
            if (frame == 2) Press(SDLK_s);
            if (done) {
                if (frame == done + 1) Press(SDLK_ESCAPE);
                if (frame == done + 2) Press(SDLK_RETURN);  // yes, leave
                return;
            }
            if (labelShows() && frame > 2) {
                if (start < 0) start = frame;
                labelFrames++;
                if (c.Held && frame == start + 2) {
                    Press(c.Held);
                    KeyTaps[c.Held] |= TAP_KEYBOARD;
                }
            } else if (start > 0) {
                done = frame;
            }
        };
        Frame = 0;
        EXPECT_EQ(screen.Run(SELECT_FIRST_RUN), SELECT_QUIT);
        ClearKeyStates();
        EXPECT_EQ(Maps.PlayerX == 2, c.Completes);
        if (!c.Held) normalFrames = labelFrames;
        if (c.Held == SDLK_SPACE) {
            EXPECT_LT(labelFrames, normalFrames / 3);
        }
        if (c.Held == SDLK_LEFT) {
            EXPECT_EQ(labelFrames, 3);
        }
        EXPECT_EQ(PlayerReg->GetMapState("solo.pw", "Ann", 0), MapOpen);
        EXPECT_FALSE(std::filesystem::exists("Replays"));
    }
    EXPECT_GT(normalFrames, 7 * 2);
}

TEST_F(SelectMapTest, ARegistryThatCannotBeReadLeavesTheMapsLockedAndOpensThree) {
    LoadPack(5);
    TSelectMap screen("pack.pw", "Nobody");  // not in the registry: every read fails
    std::string marks;
    TLogCapture cap;
    EXPECT_EQ(RunWith(screen, SELECT_FIRST_RUN, SDLK_ESCAPE, [&] { marks = Marks(screen); }), SELECT_QUIT);
    EXPECT_EQ(marks, "555444");
    EXPECT_TRUE(cap.ContainsPart("PlayerRegistry read error! (PL: Nobody, LP: pack.pw MapNo: 0"));
}

// Escape asks before it ends the game: Escape in the question keeps the
// screen (its list still moves), Return leaves.
TEST_F(SelectMapTest, EscapeAsksBeforeLeaving) {
    LoadPack(10);
    TSelectMap screen("pack.pw", "Ann");
    int cursorAfterNo = -1;
    OnFrame = [&](int frame) {
        switch (frame) {
            case 2: Press(SDLK_ESCAPE); break;  // the question
            case 4:
                // The question covers the middle of the screen.
                EXPECT_TRUE(ShowsText(21, 201, 618, 270, [](TImage* image) {
                    FontCollection->OutTextOn(image, "\x05Leave the game?", 320, 206, ALIGN_CENTER);
                    FontCollection->OutTextOn(image, "\x03(Return = yes, Escape = no)", 320, 238, ALIGN_CENTER);
                }));
                Press(SDLK_ESCAPE);  // no
                break;
            case 6: Press(SDLK_DOWN); break;
            case 7: Release(SDLK_DOWN); break;
            case 9:
                cursorAfterNo = screen.List->ItemIndex;
                Press(SDLK_ESCAPE);
                break;
            case 11: Press(SDLK_RETURN); break;  // yes
            case 40: ADD_FAILURE() << "still running"; Press(SDLK_F1); break;
        }
    };
    EXPECT_EQ(screen.Run(SELECT_FIRST_RUN), SELECT_QUIT);
    EXPECT_EQ(cursorAfterNo, 1);
    EXPECT_LT(Frame, 40);
}

// Each state has a mark of its own shape beside the name, from the list
// section "MapMarks"; here each mark is a square of its own colour.
TEST_F(SelectMapTest, EachStateHasItsOwnMarkBesideTheName) {
    const struct {
        const char* Name;
        uint8_t R, G, B;
    } marks[] = {{"Locked", 200, 10, 10}, {"Open", 10, 200, 10}, {"Completed", 10, 10, 200}};
    std::string ini = "[*MapMarks]\r\n";
    for (const auto& m : marks) {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 24, 24, 24, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, m.R, m.G, m.B));
        SDL_SaveBMP(s, (std::string(m.Name) + ".bmp").c_str());
        SDL_FreeSurface(s);
        ini += std::string(".") + m.Name + ".bmp," + m.Name + "\r\n";
    }
    TMemoryStream(std::vector<uint8_t>(ini.begin(), ini.end())).SaveToFile("controls.ini");
    LoadPack(10);
    PlayerReg->SetMapState("pack.pw", "Ann", MapCompleted, 0);
    TSelectMap screen("pack.pw", "Ann");
    std::remove("controls.ini");
    // Rows of 40 pixels; the mark at x 72, centred in its row.
    auto markAt = [](int row) { return BackImage->GetPixel(80, SELECT_LIST_Y + 40 * row + 20) & 0xFFFFFF; };
    const uint32_t locked = 0xC80A0A, open = 0x0AC80A, completed = 0x0A0AC8;
    std::vector<uint32_t> shown;
    OnFrame = [&](int frame) {
        if (frame == 1)
            for (int row = 0; row < 6; row++) shown.push_back(markAt(row));
        if (frame == 2) Press(SDLK_F1);
    };
    EXPECT_EQ(screen.Run(SELECT_FIRST_RUN), SELECT_CHANGE_PLAYER);
    EXPECT_EQ(shown, (std::vector<uint32_t>{completed, open, open, open, locked, locked}));
}

// H shows the "How to play" page over the screen; leaving it brings the
// header back and the screen goes on.
TEST_F(SelectMapTest, HShowsHowToPlayAndTheScreenComesBack) {
    LoadPack(3);
    Maps.PackName = "Three";
    TSelectMap screen("pack.pw", "Ann");
    bool pageShown = false, headerBack = false, hintShown = false;
    auto header = [](TImage* image) { FontCollection->OutTextOn(image, std::string(1, '\0') + "Player", 64, 50, ALIGN_RIGHT); };
    OnFrame = [&](int frame) {
        if (frame == 1) {
            hintShown = ShowsText(520, 16, 632, 31, [](TImage* image) {
                FontCollection->FontByName("Anti")->OutTextOn(image, "H: how to play", 632, 16, ALIGN_RIGHT);
            });
            Press(SDLK_h);
        }
        if (frame == 3) {
            pageShown = ShowsText(0, 0, 639, 40, [](TImage* image) {
                FontCollection->OutTextOn(image, "\x01How to play", 320, 6, ALIGN_CENTER);
            });
            Press(SDLK_ESCAPE);  // leaves the page only
        }
        if (frame == 5) {
            headerBack = ShowsText(0, 50, 70, 66, header);
            Press(SDLK_F2);
        }
    };
    EXPECT_EQ(screen.Run(SELECT_FIRST_RUN), SELECT_CHANGE_PACK);
    EXPECT_TRUE(hintShown);
    EXPECT_TRUE(pageShown);
    EXPECT_TRUE(headerBack);
}

}  // namespace
