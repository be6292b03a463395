// What the rules need to know about the block pictures: how many variants
// the five variant blocks have, and the animation timing of each picture,
// because an exit door opens only once the picture in its cell has played
// its strip to the end. Pictures themselves stay with the screens; the game
// fills these facts from its image collection, tools read them from the
// block table and the picture files (ReadBlockFacts).
#pragma once

#include <cstdint>
#include <map>
#include <string>

// One picture as the image collection would hold it.
struct TPictureFacts {
    int Width = 0;  // pixels; 0 when the picture could not be read
    bool Animated = false;
    int FrameCount = 0;
    bool Looped = false, Stopped = false, RandomStart = false;
    int Delay = 0, Pause = 0, StartFrame = 0;
};

// A sprite's timing: a step every Delay + 1 draws; a looping strip rests
// Pause more steps on its last frame; a strip played once is finished with
// the step after its last frame.
struct TSpriteTiming {
    bool Animated = false;
    int Frames = 1;
    int Delay = 0;
    int Pause = 0;
    bool Loop = false;
};

class TBlockFacts {
public:
    // The five variant blocks, in the order of their pairs in VariantCounts.
    static constexpr char VariantBlocks[5] = {'$', '@', '.', '&', '0'};

    // Stores a picture (names ignore letter case; a later one replaces).
    void Add(const std::string& name, const TPictureFacts& facts);
    bool Exists(const std::string& name) const;
    // The picture of that name; a blank 32 x 32 cell when missing.
    TPictureFacts Picture(const std::string& name) const;
    // Counts the variants "c1".."c9" of each variant block.
    void CountVariants();
    // The variant count of a map character: -1 for blocks without variants
    // (and for all blocks before the variants are counted or set).
    int VariantCount(uint8_t code) const;
    bool IsVariantBlock(uint8_t code) const;
    // Pairs (character, count byte) for $ @ . & 0.
    std::string VariantCountsText() const;
    void SetVariantCount(uint8_t code, int count);

    // The image name of a map cell: the character, or character and variant digit.
    static std::string CellImage(uint8_t code, int variant);

    // The timing of the sprite a map start gives a cell of this picture: a
    // strip wider than a cell loops with a frame every third draw; a single
    // picture keeps the animation fields it was made with.
    static TSpriteTiming CellTiming(const TPictureFacts& picture);
    // Explosions and door stages: a strip of 32-pixel frames, played once or looped.
    static TSpriteTiming StripTiming(const TPictureFacts& picture, int delay, bool loop);

private:
    std::map<std::string, TPictureFacts> Pictures;  // key: upper-case name
    int Variants[5] = {-1, -1, -1, -1, -1};
};

// Reads the list section "Blocks" of controls.ini and the size and animation
// fields of every picture it names, through the stream opener (so a pack
// mounted above the game's data archive brings its own). Pictures that cannot
// be read count as missing. Returns false when the list is missing.
bool ReadBlockFacts(TBlockFacts& facts, const std::string& iniFile = "controls.ini",
                    const std::string& section = "Blocks");

// One item of a block list, "file,name[,options]", with a leading "." for a
// picture whose black is transparent. False for an empty line.
bool ParseBlockListItem(std::string line, std::string& file, std::string& name, bool& keyed);
