/*
 * Builds the game's named sound effects from an INI list section. Load checks that the section is
 * a list, then LoadItem reads each entry's own section "<section>.<effect>", creates its TWave and
 * sets the sample defaults. Items own their waves, Find searches them in load order, and
 * SetMasterVolume scales each item's own volume.
 */
#include "WaveCollection.h"

#include "IniFile.h"
#include "Logger.h"
#include "Toolbox.h"

TWaveCollection* WaveCollection = nullptr;

TWaveCollectionItem::~TWaveCollectionItem() {
    Log->Debug("Destroying wave " + Name, "WaveCollectionUnit, TWaveCollectionItem.Destroy");
    Wave.reset();
}

void TWaveCollection::Load(const std::string& iniFileName, const std::string& section) {
    TIniFile ini(iniFileName);
    Load(ini, section);
}

void TWaveCollection::Load(TIniFile& ini, const std::string& section) {
    const std::string src = "WaveCollectionUnit, TWaveCollection.Load";
    switch (ini.SectionKind(section)) {
        // -1 and stNormal are rejected; any other kind is read as a list.
        case -1: Log->Error("Section not found in INI file+ (" + section + ")", src); return;
        case stNormal: Log->Error("Section type must be List! (" + section + ")", src); return;
        default: break;
    }
    const int count = ini.ListItemCount(section);
    for (int i = 0; i < count; ++i) LoadItem(ini, section, ini.ReadListItem(section, i));
}

void TWaveCollection::LoadItem(TIniFile& ini, const std::string& section, const std::string& effect) {
    const std::string src = "WaveCollectionUnit, TWaveCollection.LoadItem";
    const std::string s = section + "." + effect;
    // A missing item section only warns, and loading goes on.
    if (ini.SectionKind(s) != stNormal) Log->Warning("Item not found! (" + s + ")", src);
    const std::string file = ini.ReadString(s, "File", "*");
    if (file == "*") {
        Log->Warning("File not specified! (" + s + ")", src);
        return;
    }
    bool looped;
    int max, volume, frequency, pan;
    // All numbers are read before any wave exists, so a bad value adds no item.
    try {
        looped = ini.ReadBool(s, "Looped", false);
        max = ini.ReadInteger(s, "Max", 1);
        volume = ini.ReadInteger(s, "Volume", 100);
        frequency = ini.ReadInteger(s, "Frequency", 44100);
        pan = ini.ReadInteger(s, "Pan", 0);
    } catch (const std::exception& e) {
        // A number that is not a number: this effect is left out, the rest load.
        Log->Warning(std::string(e.what()) + " (" + s + ")", src);
        return;
    }
    auto item = std::make_unique<TWaveCollectionItem>();
    // The item is kept even when loading failed (fWave 0); its setters then change nothing.
    item->Wave = std::make_unique<TWave>(file, looped, max);
    item->Name = ini.ReadString(s, "Name", effect).substr(0, MaxNameLength);
    // Percent to 0..1: Volume=75 gives 0.75.
    item->Volume = static_cast<float>(volume) / 100.0f;
    TWave& wave = *item->Wave;
    Items.push_back(std::move(item));
    // Not scaled by MasterVolume until SetMasterVolume runs.
    wave.SetVolume(static_cast<float>(volume) / 100.0f);
    // Always applied, so without a Frequency key a 22050 Hz file plays at 44100 Hz.
    wave.SetFrequency(frequency);
    wave.SetPan(static_cast<float>(pan) / 100.0f);
}

TWaveCollectionItem* TWaveCollection::Find(const std::string& name) const {
    for (const auto& item : Items)
        if (item->Name == name) return item.get();
    return nullptr;
}

void TWaveCollection::SetMasterVolume(float v) {
    if (!(v >= 0.0f)) v = 0.0f;  // also NaN
    if (v > 1.0f) v = 1.0f;
    MasterVolume = v;
    // Example: item Volume 0.8 with v 0.5 sets the wave to 0.4.
    for (const auto& item : Items)
        if (item->Wave) item->Wave->SetVolume(item->Volume * v);
}

void WaveCollectionUnitStart() { WaveCollection = new TWaveCollection; }

void WaveCollectionUnitEnd() {
    delete WaveCollection;
    // Nulling the pointer makes a second call harmless.
    WaveCollection = nullptr;
}
