// Tile maps: a rectangle of 32-bit tiles with a stored layer (as loaded) and a
// logical layer (the stored values after the logical wraps), plus three texts,
// a table of wraps and free extra lines. TXMap reads the four map formats
// MAPB, MAPW (binary) and MAPT, MAPX (text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TStream;

struct TLogicalWrap {
    uint32_t From = 0;
    uint32_t To = 0;
};

class TTileMap {
public:
    // Neither width nor height may exceed this; larger sizes are refused.
    static constexpr int MaxSide = 4096;

    TTileMap() = default;
    virtual ~TTileMap() = default;

    // Frees both layers, sets width and height to 0, resets the texts to
    // "Unknown", empties the extra lines and the wraps.
    virtual void Clear();
    // Clear, then both layers of width x height cells, all 0. A width or
    // height outside 1..MaxSide is refused with a warning and leaves the map
    // empty; returns whether the size was taken.
    virtual bool SetSize(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // Cell access; cells outside the map read as 0 and ignore writes.
    uint32_t GetTile(int x, int y) const;
    void SetTile(int x, int y, uint32_t value);
    uint32_t GetStoredTile(int x, int y) const;
    void SetStoredTile(int x, int y, uint32_t value);

    // Appends a wrap (from -> to); the first wrap of a from value wins.
    void AddLogicalWrap(uint32_t fromValue, uint32_t toValue);
    const std::vector<TLogicalWrap>& LogicalWraps() const { return Wraps; }
    // Sets every logical cell from its stored cell through the wraps.
    void BuildLogicalTiles();

    std::string MapName = "Unknown";
    std::string Author = "Unknown";
    std::string GameName = "Unknown";
    std::vector<std::string> ExtraLines;

protected:
    bool InRange(int x, int y) const { return x >= 0 && y >= 0 && x < FWidth && y < FHeight; }
    // Both layers of width x height zero cells, keeping texts and wraps; a
    // bad size logs a warning (with source) and empties the layers.
    bool Allocate(int width, int height, const std::string& source);

    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint32_t> Stored;
    std::vector<uint32_t> Logical;
    std::vector<TLogicalWrap> Wraps;
};

class TXMap : public TTileMap {
public:
    // Reads one map from the stream (positioned at its "MAP?" magic),
    // replacing the current content. Format problems are logged as
    // warnings; a width or height that is no decimal number, or a MAPX group
    // that is not hexadecimal, raises EConvertError.
    virtual void LoadFromStream(TStream& stream);
    // Opens fileName through the global stream opener and reads it; when it
    // cannot be opened nothing changes and false is returned.
    virtual bool Load(const std::string& fileName);

private:
    void LoadBinary(TStream& stream, bool wide);
    void LoadText(TStream& stream, bool hex);
};
