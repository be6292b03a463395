/*
 * Runs the map selection screen. The constructor fills the list box with one numbered item per map
 * of the pack, plus a closing "Congratulations" item. Each item begins with a font-select
 * character that also stores the item's locked, open or completed state. Run refreshes those
 * characters from the player registry through UpdateProgress and reads each map's best run. It
 * then loops one frame at a time: drawing through the list painter, reading keys after PumpEvents
 * and the frame hook, and acting on a choice, a playback, the options, the help or a question. A
 * message set by Say takes the hint block's place until the cursor moves or its frames run out.
 */
#include "PWSelectMap.h"

#include <SDL/SDL.h>

#include <algorithm>

#include "FontCollection.h"
#include "Image.h"
#include "ImageCollection.h"
#include "ListBox.h"
#include "ListPainter.h"
#include "PWHelp.h"
#include "Logger.h"
#include "PWMaps.h"
#include "PWPlay1Map.h"
#include "PWScreens.h"
#include "PlayerHistory.h"
#include "PlayerReg.h"
#include "QV_SDL.h"
#include "Replay.h"
#include "Stream.h"
#include "Toolbox.h"

// Shown as "Author:" + this under the last item; with the shipped fonts the
// whole line must stay inside the 640-pixel screen.
const char* const SelectMapCreditLine = "the Pebblewick team";

namespace {
// A one-byte string holding the font number itself; as long as that byte is below
// FONT_SWITCH_LIMIT, the font collection treats it as a switch to that font rather than a
// character, so prefixing text with it picks the font.
std::string FontSwitch(int font) { return std::string(1, static_cast<char>(font)); }
// A key counts as pressed while its entry in the key table filled by PumpEvents (or by the frame
// hook) is non-zero.
bool Held(int key) { return KeyStates[key] != 0; }
}  // namespace

// With no maps given and no GameMaps, the list holds only the closing item. Every map item starts
// with the locked mark, and Run's progress pass writes the real state. Authors gets one entry per
// item in the same order, so DrawSelectedFacts can index it by the selected item.
TSelectMap::TSelectMap(const std::string& packFile, const std::string& player, TMaps* maps)
    : List(std::make_unique<TPWListBox>()), PackFile(packFile), Player(player), Maps(maps ? maps : GameMaps) {
    // The list spans y 168 to 408; with RowHeight 40 below, that is six visible rows.
    List->Setup("X=60|Y=" + std::to_string(SELECT_LIST_Y) + "|Width=520|Height=" + std::to_string(SELECT_LIST_HEIGHT) +
                "|AlignX=Left");
    List->Setup("AlignY=Top|Font=0|TextAlign=Center|TextOffsetY=0");
    List->Setup("RowHeight=40|Background=101010|Cursor1=601000");
    List->Setup("Cursor2=602040|KeyUp=Up");
    List->Setup("KeyDown=Down|KeySelect=Return|KeyEscape=Escape");
    List->Setup("KeyHome=Home|KeyEnd=End|KeyPageUp=PageUp|KeyPageDown=PageDown");
    const int count = Maps ? Maps->MapCount() : 0;
    for (int i = 0; i < count; i++) {
        Authors.push_back(TrimSpaces(Maps->MapAuthor(i)));
        // For example, map index 0 named " Cave " becomes the locked mark followed by "1. Cave".
        List->Items.push_back(FontSwitch(MARK_LOCKED) + std::to_string(i + 1) + ". " + TrimSpaces(Maps->MapName(i)));
    }
    // The closing item leads to the outro; UpdateProgress marks it open only when every map is
    // completed.
    List->Items.push_back(FontSwitch(MARK_LOCKED) + "Congratulations");
    Authors.push_back(SelectMapCreditLine);
    Marks = std::make_unique<TImageCollection>();
    // The pictures come from the "MapMarks" list of controls.ini; DrawMarks skips a state whose
    // picture is missing.
    Marks->Load("controls.ini", "MapMarks");
}

TSelectMap::~TSelectMap() = default;

void TSelectMap::DrawHeader() {
    // Blanks the whole 640 x 480 screen first, so calling DrawHeader after a playback or the help
    // also wipes what they left.
    FillBox(0, 0, 639, 479, 0, 0, 0);
    DrawImageFile(240, 7, "logolite.tga");
    if (!FontCollection) return;
    const std::string name = Maps ? TrimSpaces(Maps->PackName) : std::string();
    const std::string author = Maps ? TrimSpaces(Maps->PackAuthor) : std::string();
    struct TRow {
        int Y;
        const char* Label;
        std::string Value;
        const char* Hint;
    };
    const TRow rows[] = {{50, "Player", Player, "(F1)"}, {90, "Pack", name, "(F2)"}, {130, "Author", author, nullptr}};
    // The labels end at one edge, the values start a little right of it.
    int labelWidth = 0;
    // The widest label in font 0 decides where all labels end: for a widest label of 70 pixels,
    // labels end at x 86 and values start at 96.
    for (const TRow& r : rows) labelWidth = std::max<int>(labelWidth, FontCollection->TextWidth(FontSwitch(0) + r.Label));
    const int labelRight = 16 + labelWidth;
    for (const TRow& r : rows) {
        FontCollection->OutText(FontSwitch(0) + r.Label, labelRight, r.Y, ALIGN_RIGHT);
        FontCollection->OutText(FontSwitch(1) + r.Value, labelRight + 10, r.Y, ALIGN_LEFT);
        // Only the Player and Pack rows name a key; the Author row's hint is null and draws
        // nothing.
        if (r.Hint) FontCollection->OutText(FontSwitch(3) + r.Hint, 632, r.Y, ALIGN_RIGHT);
    }
    DrawHelpHint(632, 16, ALIGN_RIGHT);
}

void TSelectMap::DrawMarks() {
    const int32_t count = static_cast<int32_t>(List->Items.size());
    // Only the rows on screen are walked: from TopItem, at most VisibleRows items, and never past
    // the list's end.
    for (int32_t r = 0; r < List->VisibleRows && List->TopItem + r < count; r++) {
        const int32_t i = List->TopItem + r;
        if (i < 0) continue;
        const std::string& item = List->Items[static_cast<size_t>(i)];
        // The mark is picked from the same first character that colours the text, so picture and
        // colour always agree; an empty item counts as locked, as in Locked.
        const char mark = item.empty() ? MARK_LOCKED : item[0];
        const char* name = mark == MARK_COMPLETED ? "Completed" : mark == MARK_OPEN ? "Open" : "Locked";
        TImage* picture = Marks && Marks->IndexOf(name) >= 0 ? Marks->FindImage(name) : nullptr;
        if (!picture) continue;
        // Left in the row, centred on it.
        const int y = List->Top + r * List->RowHeight + (List->RowHeight - picture->Height()) / 2;
        // For row 2 with RowHeight 40 and a 24-pixel picture, y is Top + 80 + 8; x sits 12 pixels
        // inside the list's left edge.
        DrawImage(List->Left + 12, y, picture);
    }
}

// An index outside the list reports unlocked, so Run and PlayBackSelected check the range
// themselves before acting.
bool TSelectMap::Locked(int32_t item) const {
    if (item < 0 || item >= static_cast<int32_t>(List->Items.size())) return false;
    const std::string& text = List->Items[static_cast<size_t>(item)];
    return text.empty() || text[0] == MARK_LOCKED;
}

// For a map, the text names the first open map above it: with maps 1 and 3 open, a locked map 5
// names map 1. With none open above it, the general text is returned.
std::string TSelectMap::LockedText(int32_t item) const {
    const int32_t last = static_cast<int32_t>(List->Items.size()) - 1;
    if (item == last) return "Locked: complete every map first";
    for (int32_t i = 0; i < item && Maps; i++)
        if (List->Items[static_cast<size_t>(i)][0] == MARK_OPEN)
            return "Locked: complete " + TrimSpaces(Maps->MapName(i)) + " first";
    return "Locked: complete the open maps first";
}

// Only maps have hints, not the closing item. A completed map always shows its hint; an unfinished
// one shows it only when the history says the player tried it.
bool TSelectMap::HintShown(int32_t item) const {
    if (!Maps || item < 0 || item >= Maps->MapCount()) return false;
    if (List->Items[static_cast<size_t>(item)][0] == MARK_COMPLETED) return true;
    return History && History->Tried(Player, PackFile, item);
}

// Ties the message to the item under the cursor and starts its countdown; Run clears it when the
// cursor moves or after SELECT_MESSAGE_FRAMES frames.
void TSelectMap::Say(const std::string& message) {
    Message = message;
    MessageItem = List->ItemIndex;
    MessageFrames = SELECT_MESSAGE_FRAMES;
}

void TSelectMap::DrawSelectedFacts(int32_t selected) {
    // The area from the author line to the screen bottom is cleared each frame, so nothing of the
    // previous selection shows through.
    FillBox(0, SELECT_AUTHOR_Y, 639, 479, 0, 0, 0);
    if (FontCollection)
        FontCollection->OutText(FontSwitch(0) + "Author: " + FontSwitch(1) + Authors[static_cast<size_t>(selected)], 320,
                                SELECT_AUTHOR_Y, ALIGN_CENTER);
    // Clears the right part of the header's Author row, where the best time goes, so a map without
    // a run shows nothing there.
    FillBox(400, 130, 639, 165, 0, 0, 0);
    // Only maps with a kept run have ticks of 0 or more; the closing item lies beyond BestTicks
    // and never shows a time.
    if (selected >= 0 && selected < static_cast<int32_t>(BestTicks.size()) && BestTicks[static_cast<size_t>(selected)] >= 0 &&
        FontCollection)
        FontCollection->OutText(FontSwitch(0) + "Best: " + FontSwitch(1) +
                                    TicksAsSeconds(BestTicks[static_cast<size_t>(selected)]),
                                632, 130, ALIGN_RIGHT);
    // The hint block: the message while there is one, else the hint.
    if (!Message.empty()) {
        // In the warning colour when it fits the screen, else in the small font.
        const std::string warning = FontSwitch(4) + Message;
        // A message wider than 620 pixels in the collection fonts is wrapped into the small font
        // instead, within the hint block's columns and lines.
        if (FontCollection && FontCollection->TextWidth(warning) <= 620)
            FontCollection->OutText(warning, 320, SELECT_HINT_Y, ALIGN_CENTER);
        else
            PrintSmallLines(WrapText(Message, SELECT_HINT_COLUMNS, HintLines), 320, SELECT_HINT_Y, SmallFontHeight);
        // The message replaces the hint, so no hint is drawn under it.
        return;
    }
    if (!HintShown(selected)) return;
    const std::string hint = Maps ? Maps->Notes(selected).Hint : std::string();
    PrintSmallLines(WrapText(hint, SELECT_HINT_COLUMNS, HintLines), 320, SELECT_HINT_Y, SmallFontHeight);
}

std::string TSelectMap::PlayBackSelected(bool solution) {
    const char* const source = "PWSelectMapUnit, TSelectMap.PlayBackSelected";
    const int32_t i = List->ItemIndex;
    // The closing item and any index outside the maps play nothing and return an empty text, like
    // a successful playback.
    if (!Maps || i < 0 || i >= Maps->MapCount()) return "";
    // A locked map answers with the same text that Return on it shows.
    if (Locked(i)) return LockedText(i);
    std::string keys;
    // Seed 1 serves both the stored solution and a replay file that holds no seed.
    unsigned seed = 1;
    if (solution) {
        keys = Maps->Notes(i).Solution;
        if (keys.empty()) {
            Log->Status("Map " + std::to_string(i + 1) + " has no stored solution.", source);
            return "No solution is stored with this map";
        }
    } else {
        // Maps are numbered from 1 in the replay path; this is the same file Run reads the best
        // ticks from.
        const std::string path = ReplayPath("", PackFile, i + 1, Player);
        TReplay replay;
        std::string error;
        // A missing file is a normal state and is only logged as a status; a file that exists but
        // fails to read is logged as a warning.
        if (!FileExists(path)) {
            Log->Status("No run of map " + std::to_string(i + 1) + " kept yet.", source);
            return "No run of this map yet";
        }
        if (!ReadReplayFile(path, replay, error)) {
            Log->Warning("Replay not played: " + error, source);
            return "The kept run of this map cannot be read";
        }
        keys = replay.Keys;
        seed = replay.HasSeed ? replay.Seed : 1;
        // A readable replay without keys counts as no run.
        if (keys.empty()) return "No run of this map yet";
    }
    // The playback draws over the list, so Run clears the keys and makes the painter forget its
    // frame afterwards.
    TPlay1Map playback(i, Maps);
    playback.PlayBack(keys, seed);
    return "";
}

// Colours the items by the stored states and opens locked maps until three
// unfinished ones are open (the opened ones are written to the registry).
void TSelectMap::UpdateProgress(int32_t& previous) {
    // Every item is walked, the closing one included. Locked items are opened while fewer than
    // three items counted so far are open. For example, states completed, open, locked, locked,
    // locked: map 2 counts as open (1), maps 3 and 4 are opened (2, 3), and map 5 stays locked.
    const int32_t last = static_cast<int32_t>(List->Items.size()) - 1;
    int opened = 0, unfinished = 0;
    for (int32_t i = 0; i <= last; i++) {
        // Without a registry every item reads as locked, so the first three are opened on screen
        // only.
        const uint8_t state = PlayerReg ? PlayerReg->GetMapState(PackFile, Player, i) : uint8_t{MapLocked};
        char mark = MARK_LOCKED;
        switch (state) {
            case MapLocked:
                if (opened < 3) {
                    if (PlayerReg) PlayerReg->SetMapState(PackFile, Player, MapOpen, i);
                    opened++;
                    mark = MARK_OPEN;
                    // On the first visit the cursor goes to the first open item. Turning previous
                    // into SELECT_CHANGE_PLAYER stops later items from moving it, and keeps Run's
                    // range check from moving it again.
                    if (previous == SELECT_FIRST_RUN) {
                        previous = SELECT_CHANGE_PLAYER;
                        List->SetItemIndex(i);
                    }
                }
                unfinished++;
                break;
            case MapOpen:
                mark = MARK_OPEN;
                if (previous == SELECT_FIRST_RUN) {
                    previous = SELECT_CHANGE_PLAYER;
                    List->SetItemIndex(i);
                }
                opened++;
                unfinished++;
                break;
            case MapCompleted: mark = MARK_COMPLETED; break;
            default: break;
        }
        std::string& item = List->Items[static_cast<size_t>(i)];
        // An empty item gets a blank to hold the mark, so the state character can always be
        // written in place.
        if (item.empty()) item = " ";
        item[0] = mark;
    }
    // The last item never counts as completed, so it is the only unfinished
    // one exactly when every map is done.
    List->Items[static_cast<size_t>(last)][0] = unfinished == 1 ? MARK_OPEN : MARK_LOCKED;
}

int32_t TSelectMap::Run(int32_t previousChoice) {
    ClearKeyStates();
    DrawHeader();
    int32_t p = previousChoice;
    // On the first visit UpdateProgress rewrites p, so the range check below sees the updated
    // value.
    UpdateProgress(p);
    BestTicks.clear();
    // Read again on every visit, not in the constructor, so each visit shows what the replay files
    // hold then.
    for (int i = 0; Maps && i < Maps->MapCount(); i++)
        BestTicks.push_back(BestRunTicks(ReplayPath("", PackFile, i + 1, Player)));
    const int32_t last = static_cast<int32_t>(List->Items.size()) - 1;
    // Back on the map chosen last time (a stale index beyond the list is ignored).
    if (p >= 0 && p <= last) List->SetItemIndex(p);

    int32_t result = SELECT_NONE;
    // The header reaches the screen before the loop; the loop draws only the part under the
    // header.
    Flip();
    // Keys pressed while the screen was being set up (the progress pass
    // writes the registry) were meant for the screen before.
    TakeScreenKeys();
    // Frames are drawn as far as they change; whatever else draws on the
    // screen (options, help, a question, a replay) makes the next one whole.
    TListPainter painter;
    while (result == SELECT_NONE) {
        // Keeps the cursor on a real item; an index outside the list goes back to the first item.
        if (List->ItemIndex < 0 || List->ItemIndex > last) List->SetItemIndex(0);
        // A message lasts while the cursor stays, for a few seconds.
        if (!Message.empty() && (List->ItemIndex != MessageItem || --MessageFrames <= 0)) Message.clear();
        const int32_t selected = List->ItemIndex;
        // Drawing order matters: first the facts block, then the list, then the marks over the
        // list's rows.
        painter.Frame(*List, [&] {
            DrawSelectedFacts(selected);
            List->Draw();
            DrawMarks();
        }, Message);
        // The hook runs after the pump and before the list reads keys, so a key a test presses for
        // this frame is seen by the list and by every check below.
        PumpEvents();
        ScreenFrameDone();
        List->ProcessKeys();
        // The options screen draws over this one. Clearing the keys stops the held F12 from
        // opening it again, and forgetting the painted frame makes the next frame whole.
        if (Held(SDLK_F12) && OptionsScreenHook) {
            ShowOptionsScreen();
            ClearKeyStates();
            painter.Forget();
        }
        if (Held(SDLK_RETURN) || Held(SDLK_SPACE)) {
            const int32_t i = List->ItemIndex;
            // Return or Space on an open map returns its index; on the closing item it returns
            // SELECT_OUTRO; on a locked item it shows the lock text.
            if (i >= 0 && i <= last && !Locked(i)) result = i == last ? SELECT_OUTRO : i;
            else if (i >= 0 && i <= last) Say(LockedText(i));
        }
        // W plays back the kept run, S the stored solution. The continue skips the checks below,
        // so keys held during the playback cannot act on this frame.
        if (Held(SDLK_w) || Held(SDLK_s)) {
            const std::string why = PlayBackSelected(Held(SDLK_s));
            ClearKeyStates();
            painter.Forget();
            // A playback covered the screen, so the header is drawn again; otherwise the reason is
            // shown.
            if (why.empty()) DrawHeader();
            else Say(why);
            continue;
        }
        if (Held(SDLK_F1)) result = SELECT_CHANGE_PLAYER;
        // When F1 and F2 are held together, F2 wins, since it is checked last.
        if (Held(SDLK_F2)) result = SELECT_CHANGE_PACK;
        if (Held(SDLK_ESCAPE)) {
            // A No answer keeps the loop running, and forgetting the frame repaints what the
            // question box covered.
            result = AskYesNo(LeaveGameQuestion) ? SELECT_QUIT : SELECT_NONE;
            painter.Forget();
        }
        // Help only opens on a frame where no choice was made.
        if (result == SELECT_NONE && HelpKeyHeld()) {
            ShowHowToPlay();
            painter.Forget();
            DrawHeader();
        }
        // A key held on a locked item says its message once per press.
        if (result == SELECT_NONE && !Message.empty())
            for (int key : {SDLK_RETURN, SDLK_SPACE}) KeyStates[key] = 0;
    }
    return result;
}
