// The notes of one map: an optional pack entry "NNN.txt" beside "NNN.mpp" with
// the map's hint, a solution and its length in ticks. The entry is 8-bit text,
// one "key=value" per line (CR LF; a bare LF is read too):
//
//   hint=Dig the sand under the boulder first.
//   solution=RRRR DDD LLL.. UU      held keys per tick: U, D, L, R or '.'
//   par=14                           ticks of that solution
//   start=moving                     the board changes by itself from the start
//
// Readers take what they know and keep every other line as it was, so a
// rewrite loses nothing; the game's map loader never opens these entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A hint is one line the game's fonts can print, of at most this many characters.
constexpr size_t MaxHintLength = 200;

// The game shows a hint in two lines of this many characters of its small
// font; a longer hint is cut.
constexpr size_t HintColumns = 78;
constexpr size_t HintLines = 2;

struct TMapNotes {
    std::string Hint;
    std::string Solution;  // keys only (U, D, L, R, '.'), blanks removed
    int Par = -1;          // ticks of the solution; -1 when not given
    bool MovingStart = false;  // objects move (or go off) with no key pressed
    std::vector<std::string> Other;  // lines the reader did not take, in their order

    bool Empty() const { return Hint.empty() && Solution.empty() && Par < 0 && !MovingStart && Other.empty(); }
    bool operator==(const TMapNotes&) const = default;
};

// Reads an entry. Never fails: a line with an unknown key, a second line of a
// known key, a hint that is too long or unprintable, a solution with other
// characters, a par that is no whole number or a start other than "moving"
// lands in Other unchanged.
TMapNotes ParseMapNotes(std::string_view bytes);
// The entry text: hint, solution, par and start (those that are set), then the
// other lines; every line ends with CR LF. Empty notes give an empty text.
std::string FormatMapNotes(const TMapNotes& notes);
// The last three digits of k, at least three: "001" for map 1; the entries of
// map k are named by them ("001.mpp", "001.txt").
std::string MapEntryNumber(int k);
// The entry name for map k (counted from 1): "001.txt", "002.txt", ...
std::string MapNotesEntryName(int k);

// Whether text can be a hint: at most MaxHintLength characters, each printable
// ASCII (32..126) or printable Latin-1 (160..255).
bool IsValidHint(std::string_view text);
// A text in lines of at most columns characters, broken at blanks where it
// can; at most maxLines lines, the last one ending in "..." when the text
// goes on.
std::vector<std::string> WrapText(const std::string& text, size_t columns, size_t maxLines);
// Whether the game shows the whole hint in its hint lines.
bool HintFits(const std::string& hint);
// The keys of a solution line without its blanks; false when the line holds
// anything but U, D, L, R, '.' and blanks.
bool ParseSolutionKeys(std::string_view text, std::string& keys);
