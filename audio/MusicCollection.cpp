/*
 * Builds the global MusicCollection from an INI file: each song section becomes an item that owns
 * its TMusic, kept in load order. Load reads either a list section, whose lines name sub-sections,
 * or a plain section with NumberOfSongs. In the plain form, NumberedSongs finds the Song<k>
 * sections, which are loaded from the highest number down. MusicCollectionUnitStart must run
 * before the global is used, and MusicCollectionUnitEnd frees every item along with its music.
 */
#include "MusicCollection.h"

#include <algorithm>

#include "IniFile.h"
#include "Logger.h"
#include "Toolbox.h"

TMusicCollection* MusicCollection = nullptr;

TMusicCollectionItem::~TMusicCollectionItem() {
    Log->Debug("Destroying music " + Name, "MusicCollectionUnit, TMusicCollectionItem.Destroy");
    Music.reset();
}

namespace {

const char* const LoadSource = "MusicCollectionUnit, TMusicCollection.Load";

// The song numbers k in 1..n that have a section <section>.Song<k>, highest
// first. Only sections that exist can name a file, so this visits exactly the
// songs a count-down from n would load, without walking a huge, mistyped count.
std::vector<int> NumberedSongs(const TIniFile& ini, const std::string& section, int n) {
    std::vector<int> found;
    const std::string prefix = section + ".Song";
    for (int i = 0; i < ini.SectionCount(); ++i) {
        const std::string& name = ini.SectionName(i);
        // The prefix match ignores case, and the length test keeps at least one character after
        // the prefix, so digits is never empty.
        if (name.size() <= prefix.size() || !SameText(name.substr(0, prefix.size()), prefix)) continue;
        const std::string digits = name.substr(prefix.size());
        // Leading zeros are rejected, so "Song01" does not count as song 1. The limit of 9 digits
        // keeps stoi inside the int range.
        if (digits.size() > 9 || digits[0] == '0' ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int k = std::stoi(digits);
        // Sections that differ only in case give the same k, which is kept once. Example: n 3 with
        // Music.Song1, Music.Song3, Music.Song7 and MUSIC.SONG3 yields 3, 1.
        if (k <= n && std::find(found.begin(), found.end(), k) == found.end()) found.push_back(k);
    }
    std::sort(found.rbegin(), found.rend());
    return found;
}

}  // namespace

void TMusicCollection::Load(const std::string& iniFileName, const std::string& section) {
    TIniFile ini(iniFileName);
    Load(ini, section);
}

void TMusicCollection::Load(TIniFile& ini, const std::string& section) {
    auto add = [this](const std::string& file, const std::string& name, const std::string& title,
                      const std::string& author, const std::string& original) {
        // A File value of "*" is also the default, so a song section without File adds nothing.
        if (file == "*") return;  // no file: skipped without a message
        auto item = std::make_unique<TMusicCollectionItem>();
        // Names are cut to 24 characters, so Find must be given the cut name.
        item->Name = name.substr(0, MaxNameLength);
        item->Title = title;
        item->Author = author;
        item->OriginalFilename = original;
        // The item is kept even when loading fails; its Music then holds fMusic 0.
        item->Music = std::make_unique<TMusic>(file);
        Items.push_back(std::move(item));
    };

    if (ini.SectionKind(section) == stList) {
        const int count = ini.ListItemCount(section);
        for (int i = 0; i < count; ++i) {
            const std::string line = ini.ReadListItem(section, i);
            const std::string s = section + "." + line;
            // Name defaults to the list line, and Title defaults to the name.
            const std::string name = ini.ReadString(s, "Name", line);
            add(ini.ReadString(s, "File", "*"), name, ini.ReadString(s, "Title", name),
                ini.ReadString(s, "Author", "Mr.Anonymous"), ini.ReadString(s, "OriginalFilename", "Unknown"));
        }
        return;
    }

    int n;
    try {
        // A value that cannot be read as a number throws here, and then nothing from this section
        // is loaded.
        n = ini.ReadInteger(section, "NumberOfSongs", 0);
    } catch (const std::exception& e) {
        Log->Error(std::string(e.what()) + " (" + section + ")", LoadSource);
        return;
    }
    for (int k : NumberedSongs(ini, section, n)) {
        const std::string s = section + ".Song" + std::to_string(k);
        const std::string title = ini.ReadString(s, "Title", "Song" + std::to_string(k));
        add(ini.ReadString(s, "File", "*"), ini.ReadString(s, "Name", title), title,
            ini.ReadString(s, "Author", "Mr.Anonymous"), ini.ReadString(s, "OriginalFilename", "Song" + std::to_string(k)));
    }
}

TMusicCollectionItem* TMusicCollection::Find(const std::string& name) const {
    // The comparison is exact and case-sensitive, and the first match wins.
    for (const auto& item : Items)
        if (item->Name == name) return item.get();
    return nullptr;
}

void TMusicCollection::SetMasterVolume(float v) {
    if (!(v >= 0.0f)) v = 0.0f;  // also NaN
    if (v > 1.0f) v = 1.0f;
    MasterVolume = v;
    for (const auto& item : Items)
        if (item->Music) item->Music->SetVolume(v);
}

void TMusicCollection::ListSongs() const {
    Log->Trace("MusicCollection listing starts.");
    for (size_t i = 0; i < Items.size(); ++i) Log->Trace(std::to_string(i + 1) + ". " + Items[i]->Name);
    Log->Trace("MusicCollection listing ends.");
}

void MusicCollectionUnitStart() { MusicCollection = new TMusicCollection; }

void MusicCollectionUnitEnd() {
    delete MusicCollection;
    // Set to null so that code running after shutdown finds no collection.
    MusicCollection = nullptr;
}
