#include "PWScreens.h"

#include "BlockImages.h"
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
