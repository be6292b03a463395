/*
 * Gathers what the rules need to know about each block picture and stores it by upper-case name.
 * ReadBlockFacts walks the block list of an ini file and splits each item with ParseBlockListItem.
 * ReadPictureFacts reads the named file, and Add stores the result. Only after all items are added
 * does CountVariants probe the stored names, so it must run last. Picture returns a blank
 * single-frame 32-pixel cell for missing or unreadable names. CellTiming and StripTiming turn
 * stored facts into sprite timing.
 */
#include "BlockFacts.h"

#include "IniFile.h"
#include "Logger.h"
#include "RawPicture.h"
#include "Toolbox.h"

namespace {

// The width of one frame. A strip wider than this is split into frames of this width.
constexpr int PictureCell = 32;

// A picture as the image collection makes it from a specification: read,
// transformed, its animation fields taken and the named frames cut out.
TPictureFacts ReadPictureFacts(const std::string& specification) {
    TPictureFacts f;
    std::string file, commands;
    TFrameList ranges;
    SplitPictureSpecification(specification, file, commands, ranges);
    TRawPicture raw;
    raw.ReadFile(file);
    // An unreadable file leaves Width at 0, and Picture later treats that entry as missing.
    if (raw.Width == 0) return f;
    if (!commands.empty()) raw.MultiTransform(commands);
    // Three bytes per pixel are required. A transform that leaves fewer pixels than Width × Height
    // gives the unreadable result.
    if (raw.Width <= 0 || raw.Height <= 0 ||
        raw.Pixels.size() < static_cast<size_t>(raw.Width) * static_cast<size_t>(raw.Height) * 3)
        return f;
    f.Width = raw.Width;
    const TAnimationFields a = raw.AnimationFields(raw.Width);
    f.Animated = a.Animated;
    f.FrameCount = a.FrameCount;
    f.Looped = a.Looped;
    f.Stopped = a.Stopped;
    f.RandomStart = a.RandomStart;
    f.Delay = a.Delay;
    f.Pause = a.Pause;
    // With named frame ranges on an animated strip, each frame is Width / FrameCount wide. For
    // example, 256 pixels with 8 frames gives 32-pixel frames; ranges holding 3 frames then make
    // FrameCount 3 and Width 96.
    if (f.Animated && !ranges.empty()) {
        const int frameWidth = f.Width / f.FrameCount;
        if (FrameCutFits(ranges, frameWidth)) {
            f.FrameCount = static_cast<int>(FramesIn(ranges));
            f.Width = f.FrameCount * frameWidth;
        }
    }
    return f;
}

}  // namespace

void TBlockFacts::Add(const std::string& name, const TPictureFacts& facts) { Pictures[UpperCase(name)] = facts; }

bool TBlockFacts::Exists(const std::string& name) const { return Pictures.count(UpperCase(name)) != 0; }

TPictureFacts TBlockFacts::Picture(const std::string& name) const {
    auto it = Pictures.find(UpperCase(name));
    // Stored entries of width 0 fall through to the blank cell, just like absent names.
    if (it != Pictures.end() && it->second.Width > 0) return it->second;
    // A block without a picture is drawn as a black cell of one frame.
    TPictureFacts blank;
    blank.Width = PictureCell;
    return blank;
}

// For each variant block, counts consecutive names c1, c2, … and stops at the first gap or at 9.
// "$1", "$2", "$3" gives 3. "$1" and "$3" give 1, and no "$1" gives 0. All nine give 9. Afterwards
// every count is 0 or more.
void TBlockFacts::CountVariants() {
    for (int i = 0; i < 5; i++) {
        auto exists = [&](int n) { return Exists(std::string(1, VariantBlocks[i]) + std::to_string(n)); };
        int n = 1;
        while (exists(n) && n < 9) n++;
        if (!exists(n)) n--;
        Variants[i] = n;
    }
}

bool TBlockFacts::IsVariantBlock(uint8_t code) const {
    for (char c : VariantBlocks)
        if (static_cast<uint8_t>(c) == code) return true;
    return false;
}

int TBlockFacts::VariantCount(uint8_t code) const {
    for (int i = 0; i < 5; i++)
        if (static_cast<uint8_t>(VariantBlocks[i]) == code) return Variants[i];
    return -1;
}

void TBlockFacts::SetVariantCount(uint8_t code, int count) {
    for (int i = 0; i < 5; i++)
        if (static_cast<uint8_t>(VariantBlocks[i]) == code) Variants[i] = count;
}

// Skips blocks still at -1. The count is written as a raw byte, not a digit, so '$' with 3
// variants adds '$' followed by byte 3.
std::string TBlockFacts::VariantCountsText() const {
    std::string s;
    for (int i = 0; i < 5; i++) {
        if (Variants[i] < 0) continue;
        s += VariantBlocks[i];
        s += static_cast<char>(Variants[i]);
    }
    return s;
}

std::string TBlockFacts::CellImage(uint8_t code, int variant) {
    std::string name(1, static_cast<char>(code));
    // A variant of 0 or less gives the bare character; '@' with variant 2 gives "@2".
    if (variant > 0) name += std::to_string(variant);
    return name;
}

TSpriteTiming TBlockFacts::CellTiming(const TPictureFacts& p) {
    TSpriteTiming t;
    t.Delay = 2;
    // A picture wider than one cell is treated as a looping strip, for example 96 pixels as 3
    // frames. A frame count of 0 still yields one frame.
    if (p.Width > PictureCell) {
        t.Animated = true;
        t.Frames = p.Width / PictureCell;
        t.Loop = true;
    } else {
        t.Animated = p.Animated && p.FrameCount > 0;
        t.Frames = p.FrameCount > 0 ? p.FrameCount : 1;
        t.Loop = p.Looped;
        t.Pause = p.Pause;
    }
    return t;
}

TSpriteTiming TBlockFacts::StripTiming(const TPictureFacts& p, int delay, bool loop) {
    TSpriteTiming t;
    t.Animated = true;
    // A picture narrower than a cell still counts as one frame.
    t.Frames = p.Width / PictureCell > 0 ? p.Width / PictureCell : 1;
    t.Delay = delay;
    t.Loop = loop;
    return t;
}

// Blank lines give false. ".a.bmp,$1,opt" sets keyed, file "a.bmp" and name "$1". A line without a
// comma is all name with an empty file.
bool ParseBlockListItem(std::string line, std::string& file, std::string& name, bool& keyed) {
    if (TrimSpaces(line).empty()) return false;
    keyed = line[0] == '.';
    if (keyed) line.erase(0, 1);
    size_t comma = line.find(',');
    file = comma == std::string::npos ? std::string() : line.substr(0, comma);
    name = comma == std::string::npos ? line : line.substr(comma + 1);
    size_t option = name.find(',');
    if (option != std::string::npos) name.erase(option);
    return true;
}

bool ReadBlockFacts(TBlockFacts& facts, const std::string& iniFile, const std::string& section) {
    TIniFile ini(iniFile);
    // Even without a list the variants are counted, so all five counts become 0 rather than
    // staying -1.
    if (ini.SectionKind(section) != stList) {
        Log->Warning("No block list! [*" + section + "] in " + iniFile, "BlockFacts, ReadBlockFacts");
        facts.CountVariants();
        return false;
    }
    for (int i = 0; i < ini.ListItemCount(section); i++) {
        std::string file, name;
        bool keyed = false;
        if (!ParseBlockListItem(ini.ReadListItem(section, i), file, name, keyed)) continue;
        // Duplicate names in the list replace earlier entries, as Add stores by upper-case name.
        facts.Add(name, ReadPictureFacts(file));
    }
    facts.CountVariants();
    return true;
}
