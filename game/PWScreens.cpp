/*
 * Screen services shared by the game's screens: the map set in play, the hooks for the options
 * screen and for the end of a frame, one frame step that also opens the options on F12, a yes/no
 * question box, block pictures, playlist songs and a best run's length read from a replay. Empty
 * hooks make the options and the frame-end calls do nothing.
 */
#include "PWScreens.h"

#include <SDL/SDL.h>

#include <memory>

#include "BlockImages.h"
#include "FontCollection.h"
#include "Logger.h"
#include "Replay.h"
#include "Stream.h"
#include "Image.h"
#include "MusicCollection.h"
#include "PWMaps.h"
#include "Playlist.h"
#include "QV_SDL.h"

TMaps* GameMaps = nullptr;
std::function<void()> OptionsScreenHook;
std::function<void()> ScreenFrameHook;

void ShowOptionsScreen() {
    if (OptionsScreenHook) OptionsScreenHook();
}

void ScreenFrameDone() {
    if (ScreenFrameHook) ScreenFrameHook();
}

// The keys are cleared after the options close so that the key that closed them does not act on
// the screen that called this.
void ScreenFrame() {
    Flip();
    PumpEvents();
    ScreenFrameDone();
    if (KeyStates[SDLK_F12]) {
        ShowOptionsScreen();
        ClearKeyStates();
    }
}

const char* const LeaveGameQuestion = "Leave the game? (Return = yes, Escape = no)";

void TakeScreenKeys() {
    PumpEvents();
    ClearKeyStates();
}

// The whole screen is grabbed first and drawn back at the end, so the box leaves no trace. Frames
// run until Return (true) or Escape (false). The question splits at " (": for LeaveGameQuestion,
// "Leave the game?" goes on the first line in font 5 and "(Return = yes, Escape = no)" on the
// second. Without " (" the whole question is on the first line.
bool AskYesNo(const std::string& question) {
    auto saved = std::make_unique<TImage>(640, 480);
    GrabScreen(0, 0, saved.get());
    TakeScreenKeys();
    // A box across the middle of the screen, framed like the options menu.
    FillBox(20, 200, 619, 271, 0, 0, 0);
    FrameRectangle(20, 200, 600, 72, 112, 112, 112);
    // The question on the first line, the answer keys in brackets under it.
    const size_t bracket = question.find(" (");
    if (FontCollection) {
        FontCollection->OutText(std::string(1, '\x05') + question.substr(0, bracket), 320, 206, 1);
        if (bracket != std::string::npos)
            FontCollection->OutText(std::string(1, '\x03') + question.substr(bracket + 1), 320, 238, 1);
    }
    bool answer = false;
    for (;;) {
        ScreenFrame();
        if (KeyHeldOrTapped(SDLK_RETURN)) {
            answer = true;
            break;
        }
        if (KeyHeldOrTapped(SDLK_ESCAPE)) break;
    }
    // The answer key must not act on the screen the box returns to.
    ClearKeyStates();
    DrawImage(0, 0, saved.get());
    return answer;
}

// The map set's own block images come before the global ones; null when neither is loaded or the
// name is missing.
TImage* BlockPicture(TMaps& maps, const std::string& name) {
    TBlockImages* blocks = maps.Images ? maps.Images : BlockImages;
    return blocks ? blocks->FindImage(name) : nullptr;
}

// Returns the song's name even when it is not in the music collection and so not played; empty
// when there is no such list.
std::string PlayListSong(const std::string& listName, int index) {
    TPlayList* list = PlayLists ? PlayLists->Find(listName) : nullptr;
    if (!list) return "";
    list->SetCurrent(index);
    std::string song = list->CurrentSong();
    if (MusicCollection)
        if (TMusicCollectionItem* item = MusicCollection->Find(song))
            if (item->Music) item->Music->Play();
    return song;
}

void StopSong(const std::string& song) {
    if (song.empty() || !MusicCollection) return;
    if (TMusicCollectionItem* item = MusicCollection->Find(song))
        if (item->Music) item->Music->Stop();
}

void PrintSmallLines(const std::vector<std::string>& lines, int x, int y, int lineStep) {
    if (!FontCollection) return;
    for (const std::string& line : lines) {
        FontCollection->OutText(std::string(1, static_cast<char>(SmallFont)) + line, x, y, ALIGN_CENTER);
        y += lineStep;
    }
}

// A run's ticks are its key letters, one a tick. -1 means no best: no file, a file that cannot be
// read (logged) or one with no keys.
int BestRunTicks(const std::string& replayFile) {
    if (!FileExists(replayFile)) return -1;
    TReplay replay;
    std::string error;
    if (!ReadReplayFile(replayFile, replay, error)) {
        Log->Warning("Replay not used: " + error, "PWScreensUnit, BestRunTicks");
        return -1;
    }
    return replay.Keys.empty() ? -1 : static_cast<int>(replay.Keys.size());
}

