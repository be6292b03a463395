// ImageCollectionUnit: a named set of images loaded from one-line image
// descriptions ("file[frames]:commands,Name[,*]"). The game keeps its map
// blocks in the global collection (list section "Blocks" of controls.ini);
// the outro keeps a collection of its own.
//
// The names are kept sorted, compared without regard to letter case, and are
// unique: a later item of the same name replaces the earlier one.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TImage;
class TMask;
class TStream;
class TIniFile;

class TImageCollectionItem {
public:
    TImageCollectionItem(const std::string& name, std::unique_ptr<TImage> image, std::unique_ptr<TMask> mask);
    ~TImageCollectionItem();  // logs "Destroying ICItem: <name>"
    TImageCollectionItem(const TImageCollectionItem&) = delete;
    TImageCollectionItem& operator=(const TImageCollectionItem&) = delete;

    std::string Name;
    std::unique_ptr<TImage> Image;  // has no surface when its file was not readable
    std::unique_ptr<TMask> Mask;    // only when asked for
};

class TImageCollection {
public:
    TImageCollection() = default;
    virtual ~TImageCollection();
    TImageCollection(const TImageCollection&) = delete;
    TImageCollection& operator=(const TImageCollection&) = delete;

    // Stores an item under the name (replacing any item of that name).
    void Add(std::unique_ptr<TImage> image, const std::string& name, std::unique_ptr<TMask> mask = nullptr);
    // Loads the image from a file specification first.
    void Add(const std::string& specification, const std::string& name, std::unique_ptr<TMask> mask = nullptr);
    // One description line; true when an item was added (also when its
    // picture could not be read).
    virtual bool AddImageEx(const std::string& line);

    // The item or its image; nullptr after the status entry
    // "Image not found! (<name>)." when the name is missing.
    TImageCollectionItem* Find(const std::string& name);
    TImage* FindImage(const std::string& name);
    // Gives the named item a mask (status entry when the name is missing).
    void AssignMask(const std::string& name, std::unique_ptr<TMask> mask);

    // A plain list ("!END" or the end of the stream closes it) or the INI
    // form whose first line is "[*GFXList]".
    void Load(TStream& stream);
    // Opens the file through the stream opener; nothing happens when it is
    // found nowhere.
    void Load(const std::string& fileName);
    // AddImageEx for each line.
    void Load(const std::vector<std::string>& lines);
    // AddImageEx for each item of a list section (a warning for any other).
    void Load(const TIniFile& ini, const std::string& section);
    // Reads the INI file through the stream opener and loads its section.
    void Load(const std::string& iniFileName, const std::string& section);

    void Clear();
    // Writes every item with its surface size to the log.
    void ListItems() const;
    // Saves every item's surface as IC_000.bmp, IC_001.bmp, ... in the
    // current folder (items without a surface are left out).
    void SaveItems() const;

    // The string list view: sorted names, each with its item.
    int Count() const { return static_cast<int>(Items.size()); }
    const std::string& Names(int index) const { return Items.at(static_cast<size_t>(index))->Name; }
    TImageCollectionItem* Objects(int index) const { return Items.at(static_cast<size_t>(index)).get(); }
    // Position of the name in the sorted list, -1 when absent (no log entry).
    int IndexOf(const std::string& name) const;

private:
    // Index where the name is or would be inserted; found tells which.
    size_t Locate(const std::string& name, bool& found) const;
    std::vector<std::unique_ptr<TImageCollectionItem>> Items;  // sorted by name, case ignored
};

// The game's collection of the map block images; created by
// ImageCollectionUnitStart, freed by ImageCollectionUnitEnd.
extern TImageCollection* ImageCollection;
void ImageCollectionUnitStart();
void ImageCollectionUnitEnd();
