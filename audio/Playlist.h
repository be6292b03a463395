// Play lists: named, ordered lists of song names (music collection Names).
#pragma once

#include <memory>
#include <string>
#include <vector>

class TIniFile;

class TPlayList {
public:
    explicit TPlayList(const std::string& name) : Name(name) {}

    // The song name at Current, or "" when Current lies outside the list.
    std::string CurrentSong() const;
    // Current := index when 0 <= index < Count(), else unchanged.
    void SetCurrent(int index);
    void Next();      // one forward; after the last: 0
    void Previous();  // one back; before the first: the last

    void Add(const std::string& song) { Songs.push_back(song); }
    int Count() const { return static_cast<int>(Songs.size()); }
    const std::string& operator[](int index) const { return Songs.at(static_cast<size_t>(index)); }

    std::vector<std::string> Songs;
    std::string Name;
    int Current = 0;
};

class TPlayLists {
public:
    void Load(const std::string& iniFileName, const std::string& section);
    // One play list per line L of the list section, filled from the list
    // section <section>.<L>.
    void Load(TIniFile& ini, const std::string& section);
    // The play list whose Name equals name exactly, or nullptr.
    TPlayList* Find(const std::string& name) const;

    int Count() const { return static_cast<int>(Lists.size()); }
    TPlayList* Item(int index) const { return Lists.at(static_cast<size_t>(index)).get(); }
    void Clear() { Lists.clear(); }

    std::vector<std::unique_ptr<TPlayList>> Lists;  // owned
};

// The game's play lists; created by PlaylistUnitStart, freed by PlaylistUnitEnd.
extern TPlayLists* PlayLists;
void PlaylistUnitStart();
void PlaylistUnitEnd();
