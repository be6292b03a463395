// Small routines and lists that every program shares: line reading, hexadecimal
// conversion, padding and trimming, pair-list lookup, and an integer stack.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TStream;

// Raised when a text cannot be converted ("Not a hexadecimal expression! ('...')",
// "Numeric value expected! (...").
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The next line of the stream without its line end (LF or CR LF); the stream is
// left at the start of the following line. Empty at the end of the stream.
std::string ReadLine(TStream& stream);

uint32_t HexToInt(const std::string& text);
// Signed decimal text (leading blanks and one sign allowed) to a 32-bit number;
// raises EConvertError("'text' is not a valid integer value") otherwise.
int StrToInt(const std::string& text);
// Plain decimal digits (no blanks, no sign, at most 20 of them) of a number
// within 0..max; false, with value unchanged, for anything else.
bool ParseWholeNumber(std::string_view text, uint64_t max, uint64_t& value);
std::string IntToHex(uint32_t value);
std::string IntToHexPadded(uint32_t value, int width);
std::string IntToStrPad(long long value, int width, char fill);
std::string PadLeft(char fill, const std::string& text, int width);
std::string StringOfChar(char c, int count);
// The local date and time now as "YYYY-MM-DD HH:MM:SS".
std::string DateTimeNow();
std::string TrimSpaces(const std::string& text);
std::string TrimLeftSpaces(const std::string& text);
std::string TrimRightSpaces(const std::string& text);
uint8_t CountChar(char c, const std::string& text);
std::string ReplaceAll(const std::string& text, const std::string& oldPart, const std::string& newPart);
// 1-based position of the n-th occurrence of part counted from the end; 0 when fewer.
int RPos(const std::string& part, const std::string& text, int n = 1);
std::string LookupPair(const std::string& key, const std::string& pairList, bool ignoreCase);
// separator 0 means the decimal separator ".".
bool IsNumber(const std::string& text, char separator = 0);
bool IsHexRGB(const std::string& text);
void HexToRGB(const std::string& text, uint8_t& red, uint8_t& green, uint8_t& blue);
std::string AddDefaultExt(const std::string& fileName, const std::string& extension);
int BitCount(uint8_t value);
long long FileSizeOf(const std::string& fileName);

// ASCII-only letter case helpers (the system's texts are single-byte).
std::string UpperCase(const std::string& text);
std::string LowerCase(const std::string& text);
bool SameText(const std::string& a, const std::string& b);  // equal ignoring the case of A-Z
int CompareText(const std::string& a, const std::string& b);  // <0, 0, >0 ignoring case

// The folder part of a path (with its trailing separator) and the name part.
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
// The folder of the running executable, with a trailing separator.
std::string ExecutableFolder();

// A stack of 32-bit values kept as bytes (4 per value, little-endian).
class TStack {
public:
    void Push4(int32_t value);
    int32_t Pop4();  // 0 and the warning "Stack underflow!" when fewer than 4 bytes
    int Size() const { return static_cast<int>(Bytes.size()); }

private:
    std::vector<uint8_t> Bytes;
};

// A list of texts that is appended at the end and taken from the front.
class TFIFOStringList {
public:
    void Add(const std::string& text) { Items.push_back(text); }
    bool Empty() const { return Items.empty(); }
    int Count() const { return static_cast<int>(Items.size()); }
    std::string Get();  // the oldest text, removed; empty when the list is empty
    void Clear() { Items.clear(); }

private:
    std::deque<std::string> Items;
};
