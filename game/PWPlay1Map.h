// PWPlay1MapUnit: plays one map of the loaded pack on screen, from the start
// to the open exit: music, the frame loop with a tick every 7 frames, undo
// (Z) and rewind (Backspace), a death that waits for the player, pause (P),
// the restart on Escape, the status line and the "Map Completed!" ending
// with the time, the par and a new best.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MapNotes.h"
#include "MapState.h"
#include "TickFacts.h"

class TMaps;

// How long the hint stays at a map start: 4 s of 16 ms frames.
constexpr int32_t HINT_FRAMES = 250;
// The hint's two lines in the status line area, in the small font.
constexpr int HINT_LINE1_Y = 441;
constexpr size_t HINT_COLUMNS = HintColumns;
// How much faster a playback runs while fast-forward is on (Space).
constexpr int PLAYBACK_FAST = 4;
// How much faster rewinds and playbacks run through ticks that change nothing
// on the board (and, in a playback, hold no key).
constexpr int QUIET_SPEED = 8;
// The death counter at which a death has played out: the map restarts (Rewind
// off) or waits for the player (Rewind on).
constexpr int32_t DEATH_OVER = 17;

// The box over the playfield while a death waits and while paused: a title
// ("Crushed!", "Blown up!", "Paused") and the keys under it.
std::string DeathTitle(TDeathCause cause);  // "Crushed!" or "Blown up!"
extern const char* const DeathKeysLine;     // "Z: undo · Backspace: rewind · Escape: restart"
extern const char* const PauseKeysLine;     // "P: go on · F12: options · F10: leave"
extern const char* const ReplayLine;        // "Replay · Space: faster · any key: stop"
extern const char* const NoHintText;        // shown on H for a map without a hint
// Where a playback's keys go: in two small lines right of its "Replay" label.
constexpr int ReplayKeysX = 122;

class TPlay1Map {
public:
    // Plays map mapIndex (0-based) of maps, or of GameMaps when maps is null.
    explicit TPlay1Map(int32_t mapIndex, TMaps* maps = nullptr);

    // True when the player walked into the open exit, false when he left
    // with F10 (or when no pack is loaded).
    bool Play();
    // Plays keys (one script letter a tick) back on the screen from the map's
    // start with seed, under the replay line: nothing is kept or recorded. A
    // tap of Space turns fast-forward (PLAYBACK_FAST times as fast) on and
    // off; ticks that change nothing while no key is held run QUIET_SPEED
    // times as fast. Any other key ends it, and so do the map completed, the
    // end of a death and the keys running out.
    void PlayBack(const std::string& keys, unsigned seed);

    // The status line: diamonds left on the left, the time of the run in
    // the middle, the map number on the right; or, for a few seconds, the
    // map's hint: on H, and at the start of a map the player has not
    // completed yet once he has died on it or restarted it.
    void DrawDiamonds();
    void DrawTime();
    void DrawMapNumber();
    void DrawHint();
    // The map dissolves cell by cell under "Map Completed!", the time of the
    // run, the par when the map has one and "New best!" with the old best
    // when the run beat it (oldBest: ticks, -1 for none).
    void ShowCompleted(int oldBest = -1);
    // The lines under "Map Completed!".
    std::string CompletedTimeLine() const;
    static std::string NewBestLine(int ticks, int oldBest);

    std::string Song;           // the track playing
    bool Completed = false;     // the player stepped into the open exit
    int32_t MapIndex = 0;
    int32_t FrameCounter = 7;   // frames to the next tick
    // Show the map's hint by itself (the caller sets it for a map not
    // completed yet): at a start once the map was Tried, and when a death
    // waits. Tried: the player died on the map or restarted it (the caller
    // tells it from earlier visits; play sets it). The frames the hint still
    // stays.
    bool ShowHint = false;
    bool Tried = false;
    int32_t HintFrames = 0;
    // Play stands still: the clock stops, the playfield is dimmed (P, the
    // controller's Start).
    bool Paused = false;
    // A death waits for Z, Backspace or Escape (Rewind on, the death played out).
    bool DeathWaits() const;

    // The run kept for the replay: the held keys of every tick since the
    // map's (last) start, as script letters, and the seed of that start.
    std::string Run;
    unsigned Seed = 1;
    // The state at the start and after every tick of Run, for rewinding:
    // History[k] is the state after k ticks.
    std::vector<TMapState> History;
    // The ticks (indices into History) at which a direction key began to
    // move the hero, oldest first: Z goes back to the last of them.
    std::vector<size_t> MoveStarts;
    // Z: back to the tick where the last move began (to the map's start when
    // there is none); nothing at the start.
    void UndoMove();
    // Why the hero died (None while he lives).
    TDeathCause Death() const;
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
    // One tick with these keys: the run and its history grow. moveStart: a
    // direction key was pressed for this tick.
    void RunTickWith(const TPlayerKeys& keys, bool moveStart = false);
    // A state of History becomes the map in play again (rewind and undo).
    void GoBackTo(size_t ticks);
    // Keys of play that no action uses: their taps, taken.
    void PlayKeys();
    // The box of the pause or of a waiting death, drawn once over the
    // playfield, which stays as it is under it.
    void DrawPause();
    void DrawDeathPrompt();
    enum class TOverlay { None, Pause, Death };
    TOverlay Overlay = TOverlay::None;
    // Shows the hint lines (or NoHintText when asked and there is none) for
    // HINT_FRAMES frames.
    void StartHint(bool asked);
    std::vector<std::string> ShownHint;
    // The playfield and the hero over it; with smooth movement, what moved
    // in the last tick glides from its old cell over the frames of the tick.
    void DrawPlayfield();
    int32_t FromX = 0, FromY = 0;  // the hero's cell before the last tick
    bool Rewinding = false;        // the "Rewind" label shows
    // One tick backwards (Backspace held): the state before the last tick
    // of the run comes back, up to QUIET_SPEED of them when they changed
    // nothing on the board; at the start the start stays.
    void RewindTick();
    // The map's hint in lines (none when it has no hint).
    std::vector<std::string> HintLines() const;
    void RunTick();
    TMaps* Maps;
};

// The maps a player has died on or restarted during this run of the game (so
// that the hint shows by itself when he comes back to them).
bool MapTriedBefore(const std::string& packFile, const std::string& player, int32_t mapIndex);
void RememberMapTried(const std::string& packFile, const std::string& player, int32_t mapIndex);

// The screen layout shared with the outro: black screen, the four grey lines
// above and below the playfield and the logo in the top bar.
void DrawPlayScreenFrame();
