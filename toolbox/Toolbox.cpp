/*
 * Provides the helpers the programs share: line reading from a TStream, hexadecimal and decimal
 * conversion, padding and trimming, case-insensitive comparison, pair-list lookup and path
 * helpers, plus a byte-backed stack of 32-bit values and a first-in first-out list of texts. Most
 * routines are independent functions on std::string, and several build on one another: HexToRGB
 * uses TrimSpaces, UpperCase, PadLeft and HexToInt, and SameText uses CompareText. ReadLine keeps
 * state only in a file-scope buffer and in the stream position it moves back. Conversion failures
 * are raised as EConvertError.
 */
#include "Toolbox.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "InstallFolders.h"
#include "Logger.h"
#include "Parameters.h"
#include "Stream.h"

namespace {
// One read buffer shared by every ReadLine call (the programs are single-threaded).
uint8_t LineBuffer[512];
// Upper-case only, and each digit's index is its value; HexToInt and IsHexRGB both search it with
// strchr.
const char HexDigits[] = "0123456789ABCDEF";
}  // namespace

// Reads in 512-byte chunks, so a line longer than the buffer is gathered over several reads. Once
// an LF is found, it seeks back over the bytes read past it.
std::string ReadLine(TStream& stream) {
    std::string line;
    for (;;) {
        const int64_t got = stream.Read(LineBuffer, sizeof LineBuffer);
        // A final line without an LF is returned as gathered.
        if (got <= 0) return line;
        const uint8_t* lf = std::find(LineBuffer, LineBuffer + got, uint8_t(10));
        if (lf != LineBuffer + got) {
            const int64_t i = lf - LineBuffer;
            // Example: got 512 with the LF at i 9 seeks by 9 + 1 - 512 = -502, handing the 502
            // bytes after the LF back to the stream.
            stream.Seek(i + 1 - got, TSeekOrigin::Current);
            line.append(reinterpret_cast<const char*>(LineBuffer), static_cast<size_t>(i));
            // The CR is removed only after joining, so a CR that ended the previous chunk is still
            // dropped.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line.append(reinterpret_cast<const char*>(LineBuffer), static_cast<size_t>(got));
    }
}

// Digits are taken from the right, and each weight is 16 times the previous one: "1f" becomes "1F"
// and gives 15 * 1 + 1 * 16 = 31. An empty text gives 0.
uint32_t HexToInt(const std::string& text) {
    const std::string up = UpperCase(text);
    uint32_t value = 0, weight = 1;
    for (auto it = up.rbegin(); it != up.rend(); ++it) {
        // strchr would match the terminating null for a 0 byte, so 0 is rejected separately.
        const char* p = *it ? std::strchr(HexDigits, *it) : nullptr;
        if (!p) throw EConvertError("Not a hexadecimal expression! ('" + up + "')");
        value += static_cast<uint32_t>(p - HexDigits) * weight;
        weight *= 16;
    }
    return value;
}

// Signed decimal text to a number; anything else (or a number that does not
// fit) raises EConvertError, like the run-time's own conversion.
int StrToInt(const std::string& text) {
    const std::string t = TrimLeftSpaces(text);
    size_t i = 0;
    bool negative = false;
    // Only one sign is taken. A text that is only a sign, or that is empty after its blanks, is
    // rejected on the next line.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    if (i >= t.size()) throw EConvertError("'" + text + "' is not a valid integer value");
    long long value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') throw EConvertError("'" + text + "' is not a valid integer value");
        value = value * 10 + (t[i] - '0');
        // Allowing INT_MAX + 1 inside the loop lets "-2147483648" through. The range check after
        // the sign then rejects the same digits without a minus.
        if (value > static_cast<long long>(INT_MAX) + 1) throw EConvertError("'" + text + "' is not a valid integer value");
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<int>(value);
}

// Leading zeros are dropped, then zeros are added back to an even count of at least two digits: 0
// gives "00", 5 gives "05" and 0x123 gives "0123".
std::string IntToHex(uint32_t value) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", value);
    std::string s(buf);
    // For 0 every digit is a zero, so find_first_not_of returns npos and min turns it into the
    // length, which erases the whole text.
    s.erase(0, std::min(s.find_first_not_of('0'), s.size()));
    if (s.size() < 2) s.insert(0, "0");
    if (s.size() % 2) s.insert(0, "0");
    return s;
}

// PadLeft never shortens, so a width below the digit count keeps all the digits.
std::string IntToHexPadded(uint32_t value, int width) { return PadLeft('0', IntToHex(value), width); }

std::string IntToStrPad(long long value, int width, char fill) {
    return PadLeft(fill, std::to_string(value), width);
}

std::string PadLeft(char fill, const std::string& text, int width) {
    // A width at or under the text length, including zero or a negative width, returns the text
    // unchanged.
    if (static_cast<int>(text.size()) >= width) return text;
    return std::string(static_cast<size_t>(width) - text.size(), fill) + text;
}

std::string StringOfChar(char c, int count) { return count < 1 ? std::string() : std::string(static_cast<size_t>(count), c); }

// Only the space character counts as blank; tabs stay. A text of only blanks gives an empty
// result.
std::string TrimLeftSpaces(const std::string& text) {
    const size_t i = text.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : text.substr(i);
}

std::string TrimRightSpaces(const std::string& text) {
    const size_t i = text.find_last_not_of(' ');
    return i == std::string::npos ? std::string() : text.substr(0, i + 1);
}

std::string TrimSpaces(const std::string& text) { return TrimLeftSpaces(TrimRightSpaces(text)); }

uint8_t CountChar(char c, const std::string& text) {
    uint8_t n = 0;
    for (char x : text)
        if (x == c) ++n;
    return n;
}

// Passes repeat until nothing changes, so parts created by a replacement are replaced too: "aaab"
// with "ab" to "b" gives "aab", then "ab", then "b". An empty oldPart returns the text unchanged.
std::string ReplaceAll(const std::string& text, const std::string& oldPart, const std::string& newPart) {
    // A new text holding the old one would make the passes endless: one pass then.
    if (oldPart.empty()) return text;
    const bool onePass = newPart.find(oldPart) != std::string::npos;
    std::string current = text;
    for (;;) {
        std::string next;
        bool changed = false;
        for (size_t i = 0; i < current.size();) {
            // compare clips its count at the end of current, so a partial occurrence at the very
            // end never matches.
            if (current.compare(i, oldPart.size(), oldPart) == 0) {
                next += newPart;
                i += oldPart.size();
                changed = true;
            } else {
                next += current[i++];
            }
        }
        current.swap(next);
        if (!changed || onePass) return current;
    }
}

// Each search starts one character before the previous hit, so occurrences may overlap: RPos("a",
// "banana", 2) finds 5, then 3, and returns 4. An empty part or an n under 1 gives 0.
int RPos(const std::string& part, const std::string& text, int n) {
    if (part.empty() || n < 1) return 0;
    size_t from = std::string::npos;
    for (int k = 0; k < n; ++k) {
        // A hit at position 0 leaves nothing before it to search, and from - 1 would wrap around.
        if (from == 0 && k > 0) return 0;
        const size_t at = text.rfind(part, k == 0 ? std::string::npos : from - 1);
        if (at == std::string::npos) return 0;
        from = at;
    }
    return static_cast<int>(from) + 1;
}

// pairList reads as "key,value,key,value,...,default". Keys are compared whole and the first
// matching key wins; the last item is returned when none matches. With "UPPER,1,LOWER,2,0",
// "lower" with ignoreCase gives "2" and "x" gives "0". With an even item count, the last value
// doubles as the fallback.
std::string LookupPair(const std::string& key, const std::string& pairList, bool ignoreCase) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = pairList.find(',', start);
        // Splitting always yields at least one item (an empty list gives one empty item), so
        // items.back() below always has an element.
        items.push_back(pairList.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        if (ignoreCase ? SameText(items[i], key) : items[i] == key) return items[i + 1];
    }
    return items.back();
}

// Only the characters are checked, not their order or count: "1.2.3" and "-." pass, while "", "-"
// and "+5" fail.
bool IsNumber(const std::string& text, char separator) {
    if (separator == 0) separator = '.';
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (!(text[i] >= '0' && text[i] <= '9') && text[i] != separator) return false;
    return true;
}

// HexDigits holds only upper-case letters, so "ff00aa" fails here even though HexToRGB accepts it.
// The c == 0 test stops strchr from matching the terminator.
bool IsHexRGB(const std::string& text) {
    if (text.size() != 6) return false;
    for (char c : text)
        if (!std::strchr(HexDigits, c) || c == 0) return false;
    return true;
}

// Short texts are zero-padded on the left: "F80" becomes "000F80", giving red 0, green 15 and blue
// 128. Characters that are not hex digits raise EConvertError from HexToInt.
void HexToRGB(const std::string& text, uint8_t& red, uint8_t& green, uint8_t& blue) {
    const std::string t = PadLeft('0', UpperCase(TrimSpaces(text)), 6);
    red = static_cast<uint8_t>(HexToInt(t.substr(0, 2)));
    green = static_cast<uint8_t>(HexToInt(t.substr(2, 2)));
    blue = static_cast<uint8_t>(HexToInt(t.substr(4, 2)));
}

std::string AddDefaultExt(const std::string& fileName, const std::string& extension) {
    // A dot after the first character counts as an extension, so "report.txt" is kept as it is
    // while ".profile" still gets one.
    if (fileName.size() > 1 && fileName.find('.', 1) != std::string::npos) return fileName;
    // Leading dots of the extension are dropped, so ".txt" and "txt" act alike.
    const std::string ext = extension.substr(std::min(extension.find_first_not_of('.'), extension.size()));
    // A name that already ends in the extension text, even without a dot, is returned unchanged:
    // "readme" with "me" stays "readme".
    if (fileName.size() > ext.size() && SameText(fileName.substr(fileName.size() - ext.size()), ext)) return fileName;
    return fileName + "." + ext;
}

// Each step clears the lowest set bit, so the loop runs once per set bit: 0b1011 takes three
// steps.
int BitCount(uint8_t value) {
    int n = 0;
    for (; value; value &= static_cast<uint8_t>(value - 1)) ++n;
    return n;
}

// Returns -1 when the file cannot be opened. Otherwise the size in bytes is the position after
// seeking to the end.
long long FileSizeOf(const std::string& fileName) {
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long long size = std::ftell(f);
    std::fclose(f);
    return size;
}

std::string UpperCase(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::string LowerCase(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Comparing the lengths first skips the character loop for texts of different length.
bool SameText(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Bytes compare as unsigned, so characters above 127 sort after ASCII. When one text is a prefix
// of the other, the shorter one sorts first.
int CompareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Both '/' and '\' count as separators and the last one wins: "a/b/c.txt" gives "a/b/", and a bare
// name gives an empty result.
std::string ExtractFilePath(const std::string& path) {
    const size_t i = path.find_last_of("/\\");
    return i == std::string::npos ? std::string() : path.substr(0, i + 1);
}

std::string ExtractFileName(const std::string& path) {
    const size_t i = path.find_last_of("/\\");
    return i == std::string::npos ? path : path.substr(i + 1);
}

std::string ExecutableFolder() {
    std::error_code ec;
    // /proc/self/exe is a symbolic link to the running executable on Linux. When it cannot be
    // read, the folder part of parameter 0 is used instead, which is empty for a bare program
    // name.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string() + "/";
    return ExtractFilePath(Parameters->Param(0));
}

// Looks for share/pebblewick next to the program's folder: "/opt/x/bin/" gives
// "/opt/x/share/pebblewick/" when that directory exists. Otherwise, or for an empty programFolder,
// the result is empty.
std::string InstalledDataFolder(const std::string& programFolder) {
    if (programFolder.empty()) return "";
    const std::filesystem::path shared =
        (std::filesystem::path(programFolder) / ".." / "share" / "pebblewick").lexically_normal();
    std::error_code ec;
    if (!std::filesystem::is_directory(shared, ec)) return "";
    return shared.string() + "/";
}

// --------------------------------------------------------------------- TStack

void TStack::Push4(int32_t value) {
    // Stored low byte first: 0x01020304 pushes 04, 03, 02, 01.
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int32_t TStack::Pop4() {
    // On underflow, the one to three bytes still left, if any, stay on the stack.
    if (Bytes.size() < 4) {
        Log->Warning("Stack underflow!", "StackUnit, TStack.Pop4");
        return 0;
    }
    uint32_t v = 0;
    // Rebuilds the value from the top four bytes, highest first, so the bytes pushed as 04 03 02
    // 01 give 0x01020304 again.
    for (int i = 3; i >= 0; --i) v = v << 8 | Bytes[Bytes.size() - 4 + static_cast<size_t>(i)];
    Bytes.resize(Bytes.size() - 4);
    return static_cast<int32_t>(v);
}

// The front text is moved out before pop_front, so it is not copied.
std::string TFIFOStringList::Get() {
    if (Items.empty()) return {};
    std::string s = std::move(Items.front());
    Items.pop_front();
    return s;
}

bool ParseWholeNumber(std::string_view text, uint64_t max, uint64_t& value) {
    // Twenty digits is the length of the largest 64-bit value, so longer texts are rejected before
    // any parsing.
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        // Checked after every digit, so with max 255 the text "256" fails at its third digit.
        // Leading zeros are allowed: "007" gives 7.
        if (v > max) return false;
    }
    value = v;
    return true;
}

std::string DateTimeNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's tm rather than a shared one. The 19-character result fits the
    // 32-byte buffer.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}
