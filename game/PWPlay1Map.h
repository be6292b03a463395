// PWPlay1MapUnit: plays one map of the loaded pack on screen, from the start
// to the open exit: music, the frame loop with a tick every 7 frames, the
// restart after a death or on Escape, the status line and the "Map
// Completed!" ending.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MapNotes.h"
#include "MapState.h"

class TMaps;

// How long the hint stays at a map start: 4 s of 16 ms frames.
constexpr int32_t HINT_FRAMES = 250;
// The hint's two lines in the status line area, in the small font.
constexpr int HINT_LINE1_Y = 441;
constexpr size_t HINT_COLUMNS = HintColumns;
// How much faster a playback runs while Space is held.
constexpr int PLAYBACK_FAST = 4;

class TPlay1Map {
public:
    // Plays map mapIndex (0-based) of maps, or of GameMaps when maps is null.
    explicit TPlay1Map(int32_t mapIndex, TMaps* maps = nullptr);

    // True when the player walked into the open exit, false when he left
    // with F10 (or when no pack is loaded).
    bool Play();
    // Plays keys (one script letter a tick) back on the screen from the map's
    // start with seed, under the label "Replay": nothing is kept or
    // recorded. Space held runs it PLAYBACK_FAST times as fast; any other
    // key ends it, and so do the map completed, a death's restart and the
    // keys running out.
    void PlayBack(const std::string& keys, unsigned seed);

    // The status line: diamonds left on the left, the time of the run in
    // the middle, the map number on the right; or, for the first seconds of
    // a map the player has not completed yet, the map's hint.
    void DrawDiamonds();
    void DrawTime();
    void DrawMapNumber();
    void DrawHint();
    // The map dissolves cell by cell under "Map Completed!".
    void ShowCompleted();

    std::string Song;           // the track playing
    bool Completed = false;     // the player stepped into the open exit
    int32_t MapIndex = 0;
    int32_t FrameCounter = 7;   // frames to the next tick
    // Show the map's hint at each start (the caller sets it for a map not
    // completed yet); the frames it still stays.
    bool ShowHint = false;
    int32_t HintFrames = 0;

    // The run kept for the replay: the held keys of every tick since the
    // map's (last) start, as script letters, and the seed of that start.
    std::string Run;
    unsigned Seed = 1;
    // The state at the start and after every tick of Run, for rewinding:
    // History[k] is the state after k ticks.
    std::vector<TMapState> History;
    // Where a completed run is kept: the player's best of the map under
    // Replays/ when Player is set, and RecordFile (when set) whatever it holds.
    std::string PackFile, Player, RecordFile;
    // Writes the kept run of a completed map to the player's replay (when it
    // beats the one there) and to RecordFile.
    void SaveRun();

    // How often the map was started (1 + restarts) and ticks run in all;
    // the status bar and tests read them.
    int32_t Starts = 0;
    int32_t Ticks = 0;

private:
    void StartMap(unsigned seed);
    // One tick with these keys: the run and its history grow.
    void RunTickWith(const TPlayerKeys& keys);
    // The playfield and the hero over it; with smooth movement, what moved
    // in the last tick glides from its old cell over the frames of the tick.
    void DrawPlayfield();
    int32_t FromX = 0, FromY = 0;  // the hero's cell before the last tick
    bool Rewinding = false;        // the "Rewind" label shows
    // One tick backwards (Backspace held): the state before the last tick
    // of the run comes back; at the start the start stays.
    void RewindTick();
    // The hint's lines as shown (none when there is no hint to show).
    std::vector<std::string> HintLines() const;
    void RunTick();
    TMaps* Maps;
};

// The screen layout shared with the outro: black screen, the four grey lines
// above and below the playfield and the logo in the top bar.
void DrawPlayScreenFrame();
