// The named sound effects, loaded from a list section of an INI file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Wave.h"

class TIniFile;

class TWaveCollectionItem {
public:
    TWaveCollectionItem() = default;
    ~TWaveCollectionItem();  // logs "Destroying wave <name>" and frees the wave
    TWaveCollectionItem(const TWaveCollectionItem&) = delete;
    TWaveCollectionItem& operator=(const TWaveCollectionItem&) = delete;

    std::string Name;             // at most 64 characters
    std::unique_ptr<TWave> Wave;  // owned
    float Volume = 1.0f;          // the effect's own volume, 0..1
};

class TWaveCollection {
public:
    static constexpr size_t MaxNameLength = 64;

    // Opens the INI file through the stream opener, loads, closes it.
    void Load(const std::string& iniFileName, const std::string& section);
    // Loads every effect named in the list section.
    void Load(TIniFile& ini, const std::string& section);
    // Loads the effect from the section <section>.<effect>.
    void LoadItem(TIniFile& ini, const std::string& section, const std::string& effect);
    // The item whose Name equals name exactly (letter case counts), or nullptr.
    TWaveCollectionItem* Find(const std::string& name) const;
    // Clamps v to 0..1, stores it and sets every wave's volume to its Volume * v.
    void SetMasterVolume(float v);

    int Count() const { return static_cast<int>(Items.size()); }
    TWaveCollectionItem* Item(int index) const { return Items.at(static_cast<size_t>(index)).get(); }
    void Clear() { Items.clear(); }

    std::vector<std::unique_ptr<TWaveCollectionItem>> Items;  // load order
    float MasterVolume = 1.0f;
};

// The game's sound effects; created by WaveCollectionUnitStart, freed by WaveCollectionUnitEnd.
extern TWaveCollection* WaveCollection;
void WaveCollectionUnitStart();
void WaveCollectionUnitEnd();
