/*
 * Provides two ways to look up block pictures by name, behind the global BlockImages pointer,
 * which starts at a collection-backed instance. TCollectionBlockImages forwards Clear, Load,
 * FindImage and Exists to its ImageCollection and does nothing, or answers null and false, while
 * that pointer is null. TSimpleBlockImages owns its images in a map keyed by the upper-cased name.
 * Its Load reads a list section of an INI file and parses each item into a file and a block name.
 * It then loads the picture, or an empty image if that fails, sets black as the colour key for
 * keyed items and stores the image under that name.
 */
#include "BlockImages.h"

#include "BlockFacts.h"

#include "Image.h"
#include "ImageCollection.h"
#include "IniFile.h"
#include "Logger.h"
#include "Toolbox.h"

namespace {
// The default instance that BlockImages points at before anything else is assigned.
TCollectionBlockImages GlobalCollection;
}
TBlockImages* BlockImages = &GlobalCollection;

void TCollectionBlockImages::Clear() {
    if (ImageCollection) ImageCollection->Clear();
}
void TCollectionBlockImages::Load(const std::string& iniFile, const std::string& section) {
    if (ImageCollection) ImageCollection->Load(iniFile, section);
}
TImage* TCollectionBlockImages::FindImage(const std::string& name) {
    return ImageCollection ? ImageCollection->FindImage(name) : nullptr;
}
bool TCollectionBlockImages::Exists(const std::string& name) {
    return ImageCollection && ImageCollection->IndexOf(name) >= 0;
}

TSimpleBlockImages::TSimpleBlockImages() = default;
TSimpleBlockImages::~TSimpleBlockImages() = default;
void TSimpleBlockImages::Clear() { Images.clear(); }

void TSimpleBlockImages::Add(const std::string& name, std::unique_ptr<TImage> image) {
    // Names are stored upper-cased, so lookups ignore case. Adding a name already present replaces
    // the old image, which the unique_ptr then frees.
    Images[UpperCase(name)] = std::move(image);
}

void TSimpleBlockImages::AddStrip(const std::string& name, int frameCount) {
    // A count below 1 becomes 1; each frame is 32 pixels wide, so 3 frames give a 96 × 32 image.
    if (frameCount < 1) frameCount = 1;
    Add(name, std::make_unique<TImage>(32 * frameCount, 32));
}

TImage* TSimpleBlockImages::FindImage(const std::string& name) {
    auto it = Images.find(UpperCase(name));
    if (it == Images.end()) {
        // An unknown name is logged and gives null, while Exists checks the same key without
        // logging.
        Log->Status("Image not found! (" + name + ").", "ImageCollectionUnit, TImageCollection.Find");
        return nullptr;
    }
    return it->second.get();
}

bool TSimpleBlockImages::Exists(const std::string& name) { return Images.count(UpperCase(name)) != 0; }

// Each item is "file,name": a leading "." (black is transparent) is taken off,
// the picture is read through the stream opener.
void TSimpleBlockImages::Load(const std::string& iniFile, const std::string& section) {
    TIniFile ini(iniFile);
    // Only a list section is read; any other kind logs a warning and leaves the images already
    // held unchanged.
    if (ini.SectionKind(section) != stList) {
        Log->Warning("Invalid section type! [*" + section + "]", "ImageCollectionUnit, TImageCollection.Load");
        return;
    }
    for (int i = 0; i < ini.ListItemCount(section); i++) {
        std::string file, name;
        bool keyed = false;
        // Items that ParseBlockListItem rejects are skipped without a message.
        if (!ParseBlockListItem(ini.ReadListItem(section, i), file, name, keyed)) continue;
        std::unique_ptr<TImage> image;
        try {
            image = std::make_unique<TImage>(file);
        } catch (const std::exception& e) {
            // An unreadable picture still names a block; it draws as nothing.
            Log->Warning("Cannot load " + file + ": " + e.what(), "ImageCollectionUnit, TImageCollection.AddImageEx");
            image = std::make_unique<TImage>();
        }
        // The surface check guards the empty image made after a failed load; colour 0 (black)
        // becomes transparent.
        if (keyed && image->Surface) SDL_SetColorKey(image->Surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
        Add(name, std::move(image));
    }
}
