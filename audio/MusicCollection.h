// The named music tracks, loaded from an INI file (list form or numbered form).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Music.h"

class TIniFile;

class TMusicCollectionItem {
public:
    TMusicCollectionItem() = default;
    ~TMusicCollectionItem();  // logs "Destroying music <name>" and frees the music
    TMusicCollectionItem(const TMusicCollectionItem&) = delete;
    TMusicCollectionItem& operator=(const TMusicCollectionItem&) = delete;

    std::string Name;               // at most 24 characters
    std::unique_ptr<TMusic> Music;  // owned
    std::string Title, Author, OriginalFilename;
};

class TMusicCollection {
public:
    static constexpr size_t MaxNameLength = 24;

    void Load(const std::string& iniFileName, const std::string& section);
    // List section: one song per line, read from <section>.<line>. Plain section:
    // NumberOfSongs N, read from <section>.SongN down to <section>.Song1.
    void Load(TIniFile& ini, const std::string& section);
    TMusicCollectionItem* Find(const std::string& name) const;
    // Clamps v to 0..1, stores it and sets every song's volume to v.
    void SetMasterVolume(float v);
    // Writes the numbered song list to the log (Trace lines).
    void ListSongs() const;

    int Count() const { return static_cast<int>(Items.size()); }
    TMusicCollectionItem* Item(int index) const { return Items.at(static_cast<size_t>(index)).get(); }
    void Clear() { Items.clear(); }

    std::vector<std::unique_ptr<TMusicCollectionItem>> Items;
    float MasterVolume = 1.0f;
};

// The game's music; created by MusicCollectionUnitStart, freed by MusicCollectionUnitEnd.
extern TMusicCollection* MusicCollection;
void MusicCollectionUnitStart();
void MusicCollectionUnitEnd();
