// Every text the pack readers and writers report to the user.
#pragma once

namespace PackMsg {
// The bare prefix, ending in CR LF; every message below adds its reason in parentheses after that
// prefix, and recovery reports take the text inside the last pair of parentheses.
inline constexpr const char* Corrupt = "Unknown format or file is corrupted!\r\n";
// Given when the first bytes are neither "VEV4" nor "QVANTOR" (or "QVAN" when a file is opened).
inline constexpr const char* IllegalFileId = "Unknown format or file is corrupted!\r\n(Illegal file ID!)";
inline constexpr const char* InfoNotFound = "Unknown format or file is corrupted!\r\n(INFO file not found in archive!)";
// Given for a VEV4 chunk other than "RAWD", an old pack whose flag bit 0 is clear, or an old
// directory entry marked compressed.
inline constexpr const char* Locked = "Map pack is locked to prevent editing.";
inline constexpr const char* InfoError = "Unknown format or file is corrupted!\r\n(Error in INFO file!)";
// Also given for an order number outside 0..998, which names no entry.
inline constexpr const char* MapNotFound =
    "Unknown format or file is corrupted!\r\n(Referenced MAP file not found in archive!)";
inline constexpr const char* MapHeader = "Unknown format or file is corrupted!\r\n(Invalid MAP file header!)";
inline constexpr const char* MapWidth = "Unknown format or file is corrupted!\r\n(Invalid MAP width value!)";
inline constexpr const char* MapHeight = "Unknown format or file is corrupted!\r\n(Invalid MAP height value!)";
inline constexpr const char* MapGM = "Unknown format or file is corrupted!\r\n(Invalid GM value!)";
inline constexpr const char* MapTiles = "Unknown format or file is corrupted!\r\n(MAP tile data is corrupted!)";
// A map text must end with a line that is exactly "XX".
inline constexpr const char* MapEnd = "Unknown format or file is corrupted!\r\n(MAP end tag (XX) is missing!)";
inline constexpr const char* IllegalHeadStart = "Unknown format or file is corrupted!\r\n(Illegal HEADSTART value!)";
inline constexpr const char* IllegalFileCount = "Unknown format or file is corrupted!\r\n(Illegal FILECOUNT value!)";
inline constexpr const char* HeaderCorrupt = "Unknown format or file is corrupted!\r\n(File header is corrupted!)";
// Loaded and OldLoaded are the success texts handed to the shared reader, one for each pack
// format.
inline constexpr const char* Loaded = "Map pack loaded successfully!";
inline constexpr const char* OldLoaded = "Old format map pack loaded successfully!";
inline constexpr const char* Saved = "Map pack saved successfully!";
inline constexpr const char* Overwrite = "File already exists!\r\nDo you want to overwrite?";
}  // namespace PackMsg
