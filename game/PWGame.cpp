/*
 * Runs the game's screens in order: Run picks a player with SelectPlayer, then a pack with
 * ChooseLevelPack, which loops SelectLevelPack and LoadPack until a pack loads into the global
 * GameMaps. After that, Run keeps asking a TSelectMap screen for a choice: a map index plays that
 * map through TPlay1Map, and negative codes change player or pack, show the outro or quit. The
 * registry PlayerReg and the History object, created once per TGame, are read and written all
 * along, and a new select screen is built whenever the player or the pack changes. The free
 * helpers build the pack list entries and the texts that the screens print.
 */
#include "PWGame.h"


#include <SDL/SDL.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "EditBox.h"
#include "Fonts.h"
#include "FontCollection.h"
#include "ListBox.h"
#include "ListPainter.h"
#include "Logger.h"
#include "MapPack.h"
#include "PWHelp.h"
#include "PWMaps.h"
#include "PWFolders.h"
#include "PWOutro.h"
#include "PWPlay1Map.h"
#include "PWScreens.h"
#include "PWSelectMap.h"
#include "PlayerHistory.h"
#include "PlayerReg.h"
#include "Playlist.h"
#include "QV_SDL.h"
#include "Toolbox.h"

const char* const NewPlayerItem = "-- New player --";
const char* const NameEntryKeysText = "Return: OK \xB7 Escape: cancel";

namespace {
const char* const RunSource = "PWGameUnit, TGame.Run";

bool Held(int key) { return KeyStates[key] != 0; }

void Title(const std::string& text, int font, int y) {
    // The font number goes in as the first character of the string, ahead of the text, as every
    // OutText and TextWidth call in this file does.
    if (FontCollection) FontCollection->OutText(std::string(1, static_cast<char>(font)) + text, 320, y, ALIGN_CENTER);
}

// The three setup lines every list box of these screens shares.
void SetupSharedLines(TListBox& box) {
    box.Setup("Font=0|TextAlign=Center|TextOffsetY=0|RowHeight=40");
    box.Setup("Background=101010|Cursor1=601000|Cursor2=602040");
    box.Setup("KeyUp=Up|KeyDown=Down|KeySelect=Return|KeyEscape=Escape");
    box.Setup("KeyHome=Home|KeyEnd=End|KeyPageUp=PageUp|KeyPageDown=PageDown");
}

// The level pack list: the pack's title large on the left of each row, its
// file name and author in the small font on the right.
class TPackListBox : public TListBox {
public:
    // Kept parallel to the base class's Items, which SelectLevelPack fills with the same file
    // names in the same order.
    std::vector<TLevelPackEntry> Entries;  // one per item

    void Draw() override {
        if (Dirty) Apply();
        const TListBoxColor& bg = Colors[Background];
        FillBox(Left, Top, Right, Bottom, Byte(bg.R), Byte(bg.G), Byte(bg.B));
        TFont* small = FontCollection ? FontCollection->FontByName("Anti") : nullptr;
        const int32_t count = static_cast<int32_t>(Entries.size());
        // Stops at the last visible row or the last entry, whichever comes first; a negative
        // TopItem only skips rows.
        for (int32_t r = 0; r < VisibleRows && TopItem + r < count; ++r) {
            const int32_t i = TopItem + r, y = Top + r * RowHeight;
            if (i < 0) continue;
            if (i == ItemIndex) FillRow(Left, y, Right, CursorColor());
            const TLevelPackEntry& e = Entries[static_cast<size_t>(i)];
            // The small column on the right takes what its longer line needs,
            // at most half the row; the title gets the rest.
            const std::string by = e.Author.empty() ? std::string() : "by " + e.Author;
            // Widths in characters assume 8 pixels per small-font character. For a 520-pixel row,
            // half is 32; with "Main.pw" (7) and a 12-character "by" line, smallChars is 12 and
            // titleRoom is 520 - 136 = 384 pixels.
            const size_t half = static_cast<size_t>((Right - Left) / 2 / 8);
            const size_t smallChars = std::min(std::max(e.File.size(), by.size()), half);
            const int titleRoom = (Right - 12 - static_cast<int>(smallChars) * 8 - 16) - (Left + 12);
            const std::string title = e.Name.empty() ? e.File : e.Name;
            if (FontCollection) FontCollection->OutText(FitWidth(title, titleRoom), Left + 12, y + TextOffset + 6, ALIGN_LEFT);
            if (!small) continue;
            // Without pack info, the title already shows the file name, so the small line says
            // that the info is missing instead.
            small->OutText(Fit(e.Name.empty() ? "(no pack information)" : e.File, smallChars), Right - 12, y + 4, ALIGN_RIGHT);
            if (!by.empty()) small->OutText(Fit(by, smallChars), Right - 12, y + 21, ALIGN_RIGHT);
        }
    }

private:
    static uint8_t Byte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
    // Cuts to chars - 3 characters plus "...": "Longname.pw" at 8 characters becomes "Longn...".
    // At 3 characters or fewer, nothing is left to show.
    static std::string Fit(const std::string& text, size_t chars) {
        if (text.size() <= chars) return text;
        return chars > 3 ? text.substr(0, chars - 3) + "..." : std::string();
    }
    // The title in the list font, cut with "..." to the width in pixels.
    static std::string FitWidth(const std::string& text, int width) {
        // Font 0 is the list font set by SetupSharedLines; the returned string keeps this prefix
        // for OutText.
        const std::string font(1, '\0');
        if (!FontCollection || FontCollection->TextWidth(font + text) <= width) return font + text;
        std::string cut = text;
        while (!cut.empty() && FontCollection->TextWidth(font + cut + "...") > width) cut.pop_back();
        return font + TrimSpaces(cut) + "...";
    }
};

// One frame of a selection screen: draw (as far as it changed), show, pump,
// keys, F12.
void ListFrame(TListBox& box, TListPainter& painter) {
    painter.Frame(box, [&box] { box.Draw(); });
    PumpEvents();
    ScreenFrameDone();
    box.ProcessKeys();
    // After the options screen, the held keys are cleared so F12 is not seen again, and the
    // painter forgets so the whole list is drawn anew.
    if (Held(SDLK_F12)) {
        ShowOptionsScreen();
        ClearKeyStates();
        painter.Forget();
    }
}
}  // namespace

void PlayMenuMusic() { PlayListSong("List", 0); }

void StopMenuMusic() {
    // Does nothing when the play list is missing or empty.
    TPlayList* list = PlayLists ? PlayLists->Find("List") : nullptr;
    if (list && list->Count() > 0) StopSong((*list)[0]);
}

std::string ErasePlayerTitle(const std::string& name) { return "Really erase player " + TrimSpaces(name) + "?"; }

std::string PlayerExistsText(const std::string& name) { return "The name " + name + " is taken."; }

bool PlayerNameTaken(const std::string& name) {
    const int count = PlayerReg ? PlayerReg->PlayerCount() : 0;
    for (int i = 0; i < count; i++) {
        std::string other;
        // Only the stored names are trimmed; callers pass names that are already trimmed, as
        // NewPlayer does.
        if (PlayerReg->GetPlayerName(i, other) && SameText(TrimSpaces(other), name)) return true;
    }
    return false;
}

std::vector<std::string> LevelPackFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the list is simply
    // empty, or stops at the first failed step.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // When the entry's type cannot be read, is_directory gives false, so the entry is still
        // checked as a file.
        if (it->is_directory(typeError)) continue;
        const std::string name = it->path().filename().string();
        // The suffix test ignores case, so "MAP.PW" counts, and the size check leaves out a file
        // named only ".pw".
        if (name.size() > 3 && SameText(name.substr(name.size() - 3), ".pw")) files.push_back(name);
    }
    std::sort(files.begin(), files.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return files;
}

const char* const MainPackFile = "Main.pw";

namespace {

// pathOf turns a listed file name into the path that its info is read from.
std::vector<TLevelPackEntry> PackEntries(const std::vector<std::string>& files, bool mainFirst,
                                         const std::function<std::string(const std::string&)>& pathOf) {
    std::vector<TLevelPackEntry> entries;
    for (const std::string& file : files) {
        TLevelPackEntry e;
        e.File = file;
        ReadPackInfo(pathOf(file), e.Name, e.Author);
        e.Name = TrimSpaces(e.Name);
        e.Author = TrimSpaces(e.Author);
        entries.push_back(e);
    }
    // stable_partition moves MainPackFile to the front and keeps the others in order: [a.pw,
    // Main.pw, z.pw] becomes [Main.pw, a.pw, z.pw].
    if (mainFirst)
        std::stable_partition(entries.begin(), entries.end(),
                              [](const TLevelPackEntry& e) { return SameText(e.File, MainPackFile); });
    return entries;
}

}  // namespace

std::vector<TLevelPackEntry> LevelPackEntries(const std::string& folder, bool mainFirst) {
    return PackEntries(LevelPackFiles(folder), mainFirst,
                       [&folder](const std::string& file) { return (std::filesystem::path(folder) / file).string(); });
}

std::vector<TLevelPackEntry> LevelPackEntries(const std::vector<std::string>& files, bool mainFirst) {
    // LevelPackPath reads each pack where it lies, the working folder's own copy before the
    // shipped one.
    return PackEntries(files, mainFirst, LevelPackPath);
}

// The last pack wins wherever it stands; otherwise the first main pack is used. With [Main.pw,
// b.pw, c.pw], lastPack "C.pw" gives 2 and an empty lastPack gives 0. An empty list also gives 0,
// so callers check for that themselves.
int PreselectedPack(const std::vector<TLevelPackEntry>& entries, const std::string& lastPack) {
    int main = -1;
    for (size_t i = 0; i < entries.size(); i++) {
        if (!lastPack.empty() && SameText(entries[i].File, lastPack)) return static_cast<int>(i);
        if (main < 0 && SameText(entries[i].File, MainPackFile)) main = static_cast<int>(i);
    }
    return main >= 0 ? main : 0;
}

bool HasProgress(const std::string& player) {
    if (!PlayerReg) return false;
    // Any data record carrying the player's ID counts as progress.
    const int32_t id = PlayerReg->GetPlayerID(player);
    for (const auto& data : PlayerReg->Datas)
        if (data->PlayerID == id) return true;
    return false;
}

std::string NoPacksText(const std::string& folder) { return "No map packs (*.pw) in " + folder; }

TGame::TGame() = default;

TGame::~TGame() { FreeMaps(); }

void TGame::FreeMaps() {
    delete GameMaps;
    // Cleared so that a second FreeMaps, for example from the destructor after Run, deletes
    // nothing twice.
    GameMaps = nullptr;
}

bool TGame::LoadPack(const std::string& packFile) {
    // The unique_ptr frees the new TMaps on failure, so GameMaps keeps the old pack.
    auto maps = std::make_unique<TMaps>();
    if (!maps->Load(LevelPackPath(packFile)) || maps->MapCount() == 0) return false;
    FreeMaps();
    GameMaps = maps.release();
    return true;
}

void TGame::Run() {
    if (!History) {
        // Made only on the first Run; its file name comes from the registry's file name.
        History = std::make_unique<TPlayerHistory>(PlayerHistoryFileName(PlayerRegFileName));
        History->Load();
    }
    PlayMenuMusic();
    Player = SelectPlayer();
    if (Player.empty()) return;
    PackFile = ChooseLevelPack();
    if (PackFile.empty()) return;

    MapChoice = SELECT_FIRST_RUN;
    // TSelectMap is built with the pack and the player, so a change of either needs a fresh screen
    // from this lambda.
    const auto selectScreen = [this] {
        auto screen = std::make_unique<TSelectMap>(PackFile, Player);
        screen->History = History.get();
        return screen;
    };
    auto select = selectScreen();
    do {
        // The last choice goes back in, so the screen can resume from it; a result of 0 or more is
        // a map index.
        MapChoice = select->Run(MapChoice);
        if (MapChoice >= 0) {
            History->SetTried(Player, PackFile, MapChoice);
            History->SetLastPack(Player, PackFile);  // also after a change of player
            StopMenuMusic();
            {
                // The scope ends the TPlay1Map before the menu music starts again.
                TPlay1Map play(MapChoice);
                play.PackFile = PackFile;
                play.Player = Player;
                // The hint shows until the map is completed, and always when there is no registry.
                play.ShowHint =
                    !PlayerReg || PlayerReg->GetMapState(PackFile, Player, MapChoice) != MapCompleted;
                // Read before play; the map is marked as tried afterwards only when play.Tried is
                // set by then.
                play.Tried = MapTriedBefore(PackFile, Player, MapChoice);
                if (play.Play() && PlayerReg) PlayerReg->SetMapState(PackFile, Player, MapCompleted, MapChoice);
                if (play.Tried) RememberMapTried(PackFile, Player, MapChoice);
            }
            PlayMenuMusic();
        } else if (MapChoice == SELECT_CHANGE_PLAYER) {
            // Escape here keeps the current player, unless that player was erased meanwhile.
            const std::string player = SelectPlayer();
            if (!player.empty()) {
                Player = player;
                MapChoice = SELECT_FIRST_RUN;
                select = selectScreen();
            } else if (PlayerReg && !PlayerReg->FindPlayer(Player)) {
                // The current player was erased: there is no one to go back to,
                // and play would record progress nowhere. Escape ends the game
                // as it does on the first player selection.
                Log->Warning("Current player was erased, leaving. (" + Player + ")", RunSource);
                MapChoice = SELECT_QUIT;
            }
        } else if (MapChoice == SELECT_CHANGE_PACK) {
            // A pack returned by ChooseLevelPack is already loaded into GameMaps.
            const std::string pack = ChooseLevelPack();
            if (!pack.empty()) {
                PackFile = pack;
                MapChoice = SELECT_FIRST_RUN;
                select = selectScreen();
            } else if (PackLoadFailed) {
                // A pack that failed to load took the block pictures with it:
                // the old pack is loaded again. Should that fail too, the game ends.
                if (LoadPack(PackFile)) {
                    select = selectScreen();
                } else {
                    Log->Error("Level pack cannot be loaded again! (" + PackFile + ")", RunSource);
                    MapChoice = SELECT_QUIT;
                }
            }
        } else if (MapChoice == SELECT_OUTRO) {
            StopMenuMusic();
            PlayOutro();
            PlayMenuMusic();
        }
    } while (MapChoice != SELECT_QUIT);
    StopMenuMusic();
    // The select screen is released before the maps of its pack are freed.
    select.reset();
    FreeMaps();
}

std::string TGame::ChooseLevelPack() {
    // Reset on each call; Run reads it only when the result is empty.
    PackLoadFailed = false;
    for (;;) {
        const std::string pack = SelectLevelPack();
        if (pack.empty()) return "";
        if (LoadPack(pack)) {
            // Only a pack that loaded is added to the registry and remembered as the player's last
            // one.
            if (PlayerReg) PlayerReg->AddLevelPack(pack);
            if (History) History->SetLastPack(Player, pack);
            return pack;
        }
        // Stays set for the rest of this call, even if a later pack loads.
        PackLoadFailed = true;
        ShowPackError(pack);
    }
}

void TGame::ShowPackError(const std::string& packFile) {
    TakeScreenKeys();
    FillBox(0, 0, 639, 479, 0, 0, 0);
    Title("This level pack cannot be played:", 4, 180);
    Title(packFile, 1, 220);
    Title("It is damaged or holds no maps.", 7, 260);
    Title("Press Return", 3, 330);
    for (;;) {
        ScreenFrame();
        // Waits until one of the three keys is held; the key states are then cleared so the key
        // does not reach the next screen.
        if (Held(SDLK_RETURN) || Held(SDLK_SPACE) || Held(SDLK_ESCAPE)) break;
    }
    ClearKeyStates();
}

void TGame::PlayTestMap(const std::string& packFile, int32_t mapIndex, const std::string& recordFile) {
    PackFile = packFile;
    GameMaps = new TMaps();
    // The path is loaded as given, not through LevelPackPath.
    if (!GameMaps->Load(packFile)) {
        Log->Error("Test map not played: the level pack cannot be loaded. (" + packFile + ")",
                   "PWGameUnit, TGame.PlayTestMap");
    } else if (mapIndex < 0 || mapIndex >= GameMaps->MapCount()) {
        // mapIndex counts from 0, while the messages count from 1: index 0 is reported as "map 1".
        Log->Error("Test map not played: the pack has no map " + std::to_string(mapIndex + 1) + ". (" + packFile + ")",
                   "PWGameUnit, TGame.PlayTestMap");
    } else {
        Log->Status("Test map " + std::to_string(mapIndex + 1) + " of " + packFile, "PWGameUnit, TGame.PlayTestMap");
        TPlay1Map play(mapIndex);
        play.ShowHint = true;
        // Play gets only the file name, while loading used the full path.
        play.PackFile = ExtractFileName(packFile);
        play.RecordFile = recordFile;
        play.Play();
    }
    // Reached on every path, so the test pack never outlives this call.
    FreeMaps();
}

std::string TGame::SelectPlayer() {
    for (;;) {
        TakeScreenKeys();
        FillBox(0, 0, 639, 479, 0, 0, 0);
        Title("Select player", 1, 30);
        TListBox box;
        box.Setup("X=60|Y=90|Width=520|Height=360|AlignX=Left|AlignY=Top");
        SetupSharedLines(box);
        // The registry's names, shown without surrounding blanks.
        std::vector<std::string> names;
        const int count = PlayerReg ? PlayerReg->PlayerCount() : 0;
        for (int i = 0; i < count; i++) {
            std::string name;
            PlayerReg->GetPlayerName(i, name);
            names.push_back(name);
            box.Items.push_back(TrimSpaces(name));
        }
        box.Items.push_back(NewPlayerItem);
        // The last item is the new-player item; every lower index is a registered player.
        const int last = static_cast<int>(box.Items.size()) - 1;
        DrawHelpHint(320, 456, ALIGN_CENTER);
        TListPainter painter;
        while (!Held(SDLK_ESCAPE) && !Held(SDLK_RETURN) && !Held(SDLK_DELETE) && !HelpKeyHeld()) ListFrame(box, painter);
        const int index = box.ItemIndex;
        // Help is checked first; continue rebuilds the whole screen afterwards.
        if (HelpKeyHeld()) {
            ShowHowToPlay();
            continue;
        }
        if (Held(SDLK_ESCAPE)) return "";
        if (Held(SDLK_DELETE)) {
            // Delete on the new-player item does nothing; the list is rebuilt in either case,
            // without any erased name.
            if (index >= 0 && index < last) ErasePlayer(names[static_cast<size_t>(index)]);
            continue;
        }
        if (index >= 0 && index < last) return names[static_cast<size_t>(index)];
        // After a new player is added, the loop rebuilds the list, and the player still has to
        // pick that name.
        NewPlayer();
    }
}

void TGame::NewPlayer() {
    std::string refused;  // the name typed last, when a player of that name exists
    for (;;) {
        FillBox(0, 0, 639, 479, 0, 0, 0);
        Title("Enter new player name", 2, 192);
        if (!refused.empty()) {
            Title(PlayerExistsText(refused), 4, 306);
            Title("Type another name.", 7, 340);
        }
        // A framed field with a block cursor, the keys under it.
        TEditBox edit;
        // The field's place and size come from the NameField constants in the header.
        edit.Setup("X=" + std::to_string(NameFieldX) + "|Y=" + std::to_string(NameFieldY) + "|Width=" +
                   std::to_string(NameFieldWidth) + "|Height=" + std::to_string(NameFieldHeight) + "|AlignX=Left|AlignY=Top");
        edit.Setup("Font=0|TextAlign=Center|TextOffsetY=0|TextCase=Normal");
        edit.Setup("MaxLength=16|Background=101010|Transparent=0|Frame=C0C0C0");
        edit.Setup("CursorBlock=Y|CursorColor=FFC040|CursorBlinkRate=60");
        PrintSmallLines({NameEntryKeysText}, 320, NameFieldY + NameFieldHeight + 8, 0);
        edit.Active = true;
        TakeScreenKeys();
        // Empties the typed keys so that nothing pressed earlier lands in the field.
        ClearKeyBuffer();
        while (!edit.Done) {
            edit.Draw();
            Flip();
            PumpEvents();
            ScreenFrameDone();
            edit.ProcessKeys();
            if (Held(SDLK_F12)) {
                ShowOptionsScreen();
                ClearKeyStates();
                ClearKeyBuffer();
            }
        }
        // Escape returns to the player list without adding anyone.
        if (Held(SDLK_ESCAPE)) return;
        // Blanks around a name would keep the player from being found again.
        const std::string name = TrimSpaces(edit.Text);
        // An empty or all-blank name also returns without adding anyone.
        if (name.empty() || !PlayerReg) return;
        if (!PlayerNameTaken(name)) {
            PlayerReg->AddPlayer(name);
            return;
        }
        Log->Status("Player name taken: " + name, "PWGameUnit, TGame.NewPlayer");
        // The loop draws the entry again, this time with the "name is taken" lines.
        refused = name;
    }
}

void TGame::ErasePlayer(const std::string& name) {
    FillBox(0, 0, 639, 479, 0, 0, 0);
    Title(ErasePlayerTitle(name), 4, 180);
    TListBox box;
    box.Setup("X=60|Y=220|Width=520|Height=80|AlignX=Left|AlignY=Top");
    SetupSharedLines(box);
    box.Items = {"No, just kidding.", "Yes, blow it away!"};
    TakeScreenKeys();
    TListPainter painter;
    while (!Held(SDLK_ESCAPE) && !Held(SDLK_RETURN)) ListFrame(box, painter);
    // Only Return on the second item erases; Escape or "No" leaves everything as it was.
    if (Held(SDLK_RETURN) && box.ItemIndex == 1 && PlayerReg) {
        PlayerReg->DeletePlayer(name);
        // The history forgets the player too, so a later player of the same name starts with no
        // last pack.
        if (History) History->ForgetPlayer(name);
    }
}

std::string TGame::SelectLevelPack() {
    TakeScreenKeys();
    FillBox(0, 0, 639, 479, 0, 0, 0);
    Title("Select level pack", 1, 30);
    TPackListBox box;
    box.Setup("X=60|Y=90|Width=520|Height=360|AlignX=Left|AlignY=Top");
    SetupSharedLines(box);
    // A newcomer starts with the shipped main pack.
    box.Entries = LevelPackEntries(LevelPackList(), !HasProgress(Player));
    for (const TLevelPackEntry& e : box.Entries) box.Items.push_back(e.File);
    if (!box.Items.empty()) box.SetItemIndex(PreselectedPack(box.Entries, History ? History->LastPack(Player) : ""));
    if (box.Items.empty()) {
        std::error_code ec;
        // The current folder is the working folder; "." is shown when it cannot be read.
        const std::string folder = std::filesystem::current_path(ec).string();
        const std::string text = NoPacksText(ec ? std::string(".") : folder);
        Log->Warning(text, "PWGameUnit, TGame.SelectLevelPack");
        // A long folder name is printed in the small font.
        TFont* small = FontCollection ? FontCollection->FontByName("Anti") : nullptr;
        // A text wider than 620 pixels in font 4 goes to the small font, but only when that font
        // exists.
        if (FontCollection && FontCollection->TextWidth(std::string(1, '\x04') + text) > 620 && small)
            small->OutText(text, 320, 240, ALIGN_CENTER);
        else
            Title(text, 4, 240);
    }
    TListPainter painter;
    for (;;) {
        // With no packs, the frame is just shown again, and only Escape leads out.
        if (box.Items.empty()) ScreenFrame();
        else ListFrame(box, painter);
        if (Held(SDLK_ESCAPE)) return "";
        // Return on an empty list has nothing to choose: it is ignored.
        if (Held(SDLK_RETURN)) {
            // Returns the file name, since Items holds the entries' File values.
            if (box.ItemIndex >= 0 && box.ItemIndex < static_cast<int>(box.Items.size()))
                return box.Items[static_cast<size_t>(box.ItemIndex)];
        }
    }
}
