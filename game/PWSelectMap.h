// PWSelectMapUnit: the hub screen while one pack and one player are chosen.
// It shows the player, the pack and its author, lists the maps coloured by
// the player's progress (red locked, yellow open, green completed, each with a
// mark of its own shape beside the name), keeps the
// first three unfinished maps open and returns what the user chose.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MapNotes.h"

class TMaps;
class TPWListBox;
class TImageCollection;

// Results of TSelectMap::Run besides a map index (>= 0).
constexpr int32_t SELECT_CHANGE_PLAYER = -2;  // F1
constexpr int32_t SELECT_CHANGE_PACK = -3;    // F2
constexpr int32_t SELECT_QUIT = -4;           // Escape
constexpr int32_t SELECT_NONE = -5;           // no choice yet (inside Run)
constexpr int32_t SELECT_OUTRO = -6;          // "Congratulations" chosen
constexpr int32_t SELECT_FIRST_RUN = -1;      // previous choice of the first run

// The font-select characters that mark an item's state.
constexpr char MARK_LOCKED = 4;
constexpr char MARK_OPEN = 5;
constexpr char MARK_COMPLETED = 6;

// Where the hint of the selected map goes: its first line between the list
// and the author line, a second one under the author line; 78 characters of
// the small font a line.
constexpr int SELECT_HINT_Y1 = 421;
constexpr int SELECT_HINT_Y2 = 463;
constexpr size_t SELECT_HINT_COLUMNS = HintColumns;

// Shown as the author of the last item.
extern const char* const SelectMapCreditLine;

class TSelectMap {
public:
    // Builds the list from maps (GameMaps when null), which must hold the pack.
    TSelectMap(const std::string& packFile, const std::string& player, TMaps* maps = nullptr);
    ~TSelectMap();
    TSelectMap(const TSelectMap&) = delete;
    TSelectMap& operator=(const TSelectMap&) = delete;

    // One visit of the screen. previousChoice is the last result (-1 on the
    // first run): a map index puts the cursor back on that map.
    int32_t Run(int32_t previousChoice);

    std::vector<std::string> Authors;  // per map, then the credit line
    std::unique_ptr<TPWListBox> List;
    std::string PackFile;
    std::string Player;
    // Per map, the ticks of the player's best run (from the replays, read
    // at each run of the screen); -1 for none.
    std::vector<int> BestTicks;

    // The pictures drawn beside the map names, one shape per state
    // ("Locked", "Open", "Completed" of the list section "MapMarks").
    std::unique_ptr<TImageCollection> Marks;

private:
    void DrawHeader();
    // W: plays back the player's best run of the selected map; S (solution
    // true): the solution stored with the map. Nothing is recorded.
    void PlayBackSelected(bool solution);
    // The author line and the hint of the selected item.
    void DrawSelectedFacts(int32_t selected);
    // The state marks beside the visible items.
    void DrawMarks();
    void UpdateProgress(int32_t& previous);
    TMaps* Maps;
};
