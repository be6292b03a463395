/*
 * Keeps named images in a vector of owned items, sorted by CompareText order, and finds names by
 * binary search in Locate. Add either replaces the item at the located index or inserts there, and
 * that is what keeps the order. The Load overloads feed lines from a plain stream, an INI list
 * section, a file or a vector into AddImageEx, which parses one description, creates the image and
 * may attach a mask. A global collection is created and freed by the unit start and end functions.
 */
#include "ImageCollection.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <exception>

#include "Image.h"
#include "IniFile.h"
#include "Logger.h"
#include "QVStream.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {
const char* const kSource = "ImageCollectionUnit, TImageCollection.";
// Builds the log source string, as in "ImageCollectionUnit, TImageCollection.Load".
std::string Source(const char* method) { return std::string(kSource) + method; }
}  // namespace

TImageCollection* ImageCollection = nullptr;

void ImageCollectionUnitStart() {
    // Any earlier collection is deleted first, so calling start again does not leave the old one
    // behind.
    delete ImageCollection;
    ImageCollection = new TImageCollection();
}

void ImageCollectionUnitEnd() {
    delete ImageCollection;
    ImageCollection = nullptr;
}

// ---------------------------------------------------------------------------

TImageCollectionItem::TImageCollectionItem(const std::string& name, std::unique_ptr<TImage> image,
                                           std::unique_ptr<TMask> mask)
    : Name(name), Image(std::move(image)), Mask(std::move(mask)) {}

TImageCollectionItem::~TImageCollectionItem() {
    Log->Debug("Destroying ICItem: " + Name, "ImageCollectionUnit, TImageCollectionItem.Destroy");
}

// ---------------------------------------------------------------------------

TImageCollection::~TImageCollection() { Clear(); }

void TImageCollection::Clear() { Items.clear(); }

size_t TImageCollection::Locate(const std::string& name, bool& found) const {
    // This is a lower-bound search. With names Alpha, Cave and Wall, looking up brick gives index
    // 1 and found false, so brick would be inserted before Cave.
    size_t lo = 0, hi = Items.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (CompareText(Items[mid]->Name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // found needs both a valid index and an exact case-insensitive match. Without it, lo would be
    // taken for the insertion point.
    found = lo < Items.size() && CompareText(Items[lo]->Name, name) == 0;
    return lo;
}

int TImageCollection::IndexOf(const std::string& name) const {
    bool found = false;
    const size_t i = Locate(name, found);
    return found ? static_cast<int>(i) : -1;
}

void TImageCollection::Add(std::unique_ptr<TImage> image, const std::string& name, std::unique_ptr<TMask> mask) {
    auto item = std::make_unique<TImageCollectionItem>(name, std::move(image), std::move(mask));
    bool found = false;
    const size_t i = Locate(name, found);
    if (found)
        Items[i] = std::move(item);  // the earlier item of that name goes
    else
        Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(i), std::move(item));
}

void TImageCollection::Add(const std::string& specification, const std::string& name, std::unique_ptr<TMask> mask) {
    Add(std::make_unique<TImage>(specification), name, std::move(mask));
}

bool TImageCollection::AddImageEx(const std::string& description) {
    // Blank or all-space lines are skipped without adding anything. This is how empty lines in a
    // list file are passed over.
    if (TrimSpaces(description).empty()) return false;
    std::string line = description;
    // A leading dot turns on the colour key for pixel value 0. For example, ".tiles.bmp,Wall,*" is
    // keyed, loads tiles.bmp as Wall and builds a mask.
    const bool keyed = line[0] == '.';
    if (keyed) line.erase(0, 1);
    if (!line.empty() && line[0] == '?') {
        Log->Warning("QVScript not supported. Use TImageCollectionIP to access QVScript.", Source("AddImageEx"));
        return false;
    }

    // "file,name" or "file,name,option"; nothing is trimmed.
    std::string file, name, option;
    const size_t comma = line.find(',');
    if (comma == std::string::npos) {
        // With no comma, the whole line becomes the name and the file specification stays empty.
        name = line;
    } else {
        file = line.substr(0, comma);
        name = line.substr(comma + 1);
        const size_t second = name.find(',');
        if (second != std::string::npos) {
            option = name.substr(second + 1);
            name.erase(second);
        }
    }

    auto image = std::make_unique<TImage>(file);
    if (keyed && image->Surface) SDL_SetColorKey(image->Surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    // The pointer stays valid after the move, because the stored item owns the image.
    TImage* added = image.get();
    Add(std::move(image), name, nullptr);
    // The option must be exactly "*", with no spaces. The mask is built after Add, so AssignMask
    // finds the name. Each non-zero pixel gets mask value 1.
    if (option == "*") AssignMask(name, TMask::CreateFromImage(added, 1));
    return true;
}

TImageCollectionItem* TImageCollection::Find(const std::string& name) {
    const int i = IndexOf(name);
    if (i < 0) {
        Log->Status("Image not found! (" + name + ").", Source("Find"));
        return nullptr;
    }
    return Items[static_cast<size_t>(i)].get();
}

TImage* TImageCollection::FindImage(const std::string& name) {
    TImageCollectionItem* item = Find(name);
    return item ? item->Image.get() : nullptr;
}

void TImageCollection::AssignMask(const std::string& name, std::unique_ptr<TMask> mask) {
    const int i = IndexOf(name);
    if (i < 0) {
        Log->Status("Image not found! (" + name + ").", Source("AssignMask"));
        return;
    }
    // Any mask the item had before is destroyed.
    Items[static_cast<size_t>(i)]->Mask = std::move(mask);
}

// ---------------------------------------------------------------------------
// Loading

void TImageCollection::Load(TStream& stream) {
    const int64_t start = stream.Position();
    const std::string first = ReadLine(stream);
    // The stream is rewound after peeking at the first line, so the INI reader still sees the
    // header line.
    stream.SetPosition(start);
    if (UpperCase(first) == "[*GFXLIST]") {
        Log->Debug("LoadListV2", Source("Load"));
        TIniFile ini(stream);
        Load(ini, "GFXList");
        return;
    }
    Log->Debug("LoadListV1", Source("Load"));
    while (stream.Position() < stream.Size()) {
        const std::string line = ReadLine(stream);
        // The line is compared exactly, so "!end" or "!END " does not stop the loop.
        if (line == "!END") break;
        AddImageEx(line);
    }
}

void TImageCollection::Load(const std::string& fileName) {
    Log->Debug("Filename=" + fileName, Source("Load"));
    // Without a stream opener, loading does nothing.
    if (!StreamOpener) return;
    std::unique_ptr<TStream> stream;
    try {
        stream = StreamOpener->OpenStream(fileName);
    } catch (const EStreamOpenError&) {
        return;  // the opener has logged it
    } catch (const std::exception& e) {
        // A damaged archive entry or file: nothing is loaded.
        Log->Error(e.what(), Source("Load"));
        return;
    }
    if (stream) Load(*stream);
}

void TImageCollection::Load(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) AddImageEx(line);
}

void TImageCollection::Load(const TIniFile& ini, const std::string& section) {
    // Only list sections are read. Any other kind of section adds nothing.
    if (ini.SectionKind(section) != stList) {
        Log->Warning("Invalid section type! [*" + section + "]", Source("Load"));
        return;
    }
    const int count = ini.ListItemCount(section);
    for (int i = 0; i < count; ++i) AddImageEx(ini.ReadListItem(section, i));
}

void TImageCollection::Load(const std::string& iniFileName, const std::string& section) {
    TIniFile ini(iniFileName);
    Load(ini, section);
}

// ---------------------------------------------------------------------------
// Diagnostics

void TImageCollection::ListItems() const {
    Log->Status("Imagecollection listing starts...", Source("ListItems"));
    for (size_t i = 0; i < Items.size(); ++i) {
        const TImageCollectionItem& item = *Items[i];
        const TImage* img = item.Image.get();
        const int w = img ? img->Width() : 0;
        const int h = img ? img->Height() : 0;
        // An item whose image pointer is null is listed as 0x0 and not animated.
        const bool animated = img && img->Animated;
        Log->Trace(IntToStrPad(static_cast<long long>(i), 3, ' ') + ". " + item.Name + " (" + std::to_string(w) + "x" +
                   std::to_string(h) + "," + "Anim=" + (animated ? "-1" : "0") + ")");
    }
    Log->Status("Imagecollection listing ends...", Source("ListItems"));
}

void TImageCollection::SaveItems() const {
    for (size_t i = 0; i < Items.size(); ++i) {
        const TImage* img = Items[i]->Image.get();
        if (!img || !img->Surface) continue;
        // The number is the item's index, and that counts skipped items too. Items without
        // surfaces leave gaps in the numbering.
        const std::string name = "IC_" + IntToStrPad(static_cast<long long>(i), 3, '0') + ".bmp";
        const std::string temp = name + ".tmp";
        // The image is saved to a temporary file first, so an existing BMP is replaced only after
        // a complete save. A failed save removes the partial temporary file.
        if (SDL_SaveBMP(img->Surface, temp.c_str()) == 0)
            ReplaceFile(temp, name);
        else
            std::remove(temp.c_str());
    }
}
