#include "PWScreens.h"

#include "BlockImages.h"
#include "FontCollection.h"
#include "Logger.h"
#include "Replay.h"
#include "Stream.h"

#include <ctime>
#include "MusicCollection.h"
#include "PWMaps.h"
#include "Playlist.h"

TMaps* GameMaps = nullptr;
std::function<void()> OptionsScreenHook;
std::function<void()> ScreenFrameHook;

void ShowOptionsScreen() {
    if (OptionsScreenHook) OptionsScreenHook();
}

void ScreenFrameDone() {
    if (ScreenFrameHook) ScreenFrameHook();
}

TImage* BlockPicture(TMaps& maps, const std::string& name) {
    TBlockImages* blocks = maps.Images ? maps.Images : BlockImages;
    return blocks ? blocks->FindImage(name) : nullptr;
}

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

std::vector<std::string> WrapText(const std::string& text, size_t columns, size_t maxLines) {
    std::vector<std::string> lines;
    if (columns == 0 || maxLines == 0) return lines;
    size_t pos = text.find_first_not_of(' ');
    while (pos != std::string::npos && pos < text.size()) {
        if (lines.size() + 1 == maxLines && text.size() - pos > columns) {
            // The last line there is room for: cut, with the dots inside it.
            std::string line = text.substr(pos, columns > 3 ? columns - 3 : 0);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line + "...");
            break;
        }
        size_t end = pos + columns;
        if (end >= text.size()) {
            end = text.size();
        } else {
            const size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > pos) end = blank;
        }
        std::string line = text.substr(pos, end - pos);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        pos = text.find_first_not_of(' ', end);
    }
    return lines;
}

void PrintSmallLines(const std::vector<std::string>& lines, int x, int y, int lineStep) {
    if (!FontCollection) return;
    for (const std::string& line : lines) {
        FontCollection->OutText(std::string(1, static_cast<char>(SmallFont)) + line, x, y, ALIGN_CENTER);
        y += lineStep;
    }
}

std::string TicksAsSeconds(int ticks) {
    const long long ms = static_cast<long long>(ticks < 0 ? 0 : ticks) * 112;
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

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

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
