/*
 * Keeps named play lists of song names, each with a cursor that wraps at both ends. A global
 * container owns the lists, fills them from list sections of an INI file and finds them by exact
 * name. PlaylistUnitStart must run before PlayLists is used.
 */
#include "Playlist.h"

#include "IniFile.h"

TPlayLists* PlayLists = nullptr;

std::string TPlayList::CurrentSong() const {
    if (Current < 0 || Current >= Count()) return "";
    return Songs[static_cast<size_t>(Current)];
}

void TPlayList::SetCurrent(int index) {
    if (index >= 0 && index < Count()) Current = index;
}

void TPlayList::Next() {
    // On an empty list Current goes to 1 and is then reset to 0.
    ++Current;
    if (Current >= Count()) Current = 0;
}

void TPlayList::Previous() {
    --Current;
    // On an empty list this leaves Current at -1, which CurrentSong turns into an empty string.
    if (Current < 0) Current = Count() - 1;
}

void TPlayLists::Load(const std::string& iniFileName, const std::string& section) {
    TIniFile ini(iniFileName);
    Load(ini, section);
}

void TPlayLists::Load(TIniFile& ini, const std::string& section) {
    const int count = ini.ListItemCount(section);
    for (int i = 0; i < count; ++i) {
        auto list = std::make_unique<TPlayList>(ini.ReadListItem(section, i));
        // Songs of list L come from the list section named section.L; for example, list Battle in
        // section Music reads Music.Battle.
        const std::string s = section + "." + list->Name;
        const int songs = ini.ListItemCount(s);
        for (int k = 0; k < songs; ++k) list->Add(ini.ReadListItem(s, k));
        Lists.push_back(std::move(list));
    }
}

TPlayList* TPlayLists::Find(const std::string& name) const {
    for (const auto& list : Lists)
        if (list->Name == name) return list.get();
    return nullptr;
}

void PlaylistUnitStart() { PlayLists = new TPlayLists; }

void PlaylistUnitEnd() {
    delete PlayLists;
    PlayLists = nullptr;
}
