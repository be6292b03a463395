// PWSelectMapUnit: the hub screen while one pack and one player are chosen.
// It shows the player, the pack and its author, lists the maps by number,
// coloured by the player's progress (red locked, yellow open, green completed,
// each with a mark of its own shape beside the name), keeps the first three
// unfinished maps open and returns what the user chose. Under the list stand
// the selected map's author and, for a map the player has started before, its
// hint; a key that cannot act (a locked map, no kept run) says why there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MapNotes.h"

class TMaps;
class TPlayerHistory;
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

// The rows under the header: the list of maps (six rows of 40 pixels), the
// author line of the selected map, and under it the hint block: up to
// HintLines lines of 78 characters of the small font, SmallFontHeight apart,
// or a message in their place.
constexpr int SELECT_LIST_Y = 168;
constexpr int SELECT_LIST_HEIGHT = 240;
constexpr int SELECT_AUTHOR_Y = SELECT_LIST_Y + SELECT_LIST_HEIGHT + 6;  // 414
constexpr int SELECT_HINT_Y = SELECT_AUTHOR_Y + 32;                       // 446
constexpr size_t SELECT_HINT_COLUMNS = HintColumns;
// How long a message stays when the cursor does not move (frames).
constexpr int SELECT_MESSAGE_FRAMES = 240;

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
    // Which maps the player has started (their hints are shown); none when null.
    TPlayerHistory* History = nullptr;

    // The message shown in the hint block, and for which item; empty for none.
    std::string Message;
    int32_t MessageItem = -1;
    int MessageFrames = 0;

    // Whether the item is a map the player cannot choose yet.
    bool Locked(int32_t item) const;
    // What a key says on a locked item: "Locked: complete NAME first" with
    // the first open map before it ("every map" for the last item).
    std::string LockedText(int32_t item) const;
    // Whether the hint of the map is shown: it is completed or was started.
    bool HintShown(int32_t item) const;

private:
    void DrawHeader();
    // W: plays back the player's best run of the selected map; S (solution
    // true): the solution stored with the map. Nothing is recorded. Returns
    // what to tell the player when there is nothing to play ("" otherwise).
    std::string PlayBackSelected(bool solution);
    void Say(const std::string& message);
    // The author line and the hint (or the message) of the selected item.
    void DrawSelectedFacts(int32_t selected);
    // The state marks beside the visible items.
    void DrawMarks();
    void UpdateProgress(int32_t& previous);
    TMaps* Maps;
};
