// Read-only INI text with normal sections ("[name]", key=value lines) and
// list sections ("[*name]", whose lines are an ordered list of items).
// The whole text is parsed at construction; nothing is ever written back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TStream;

enum TSectionType { stNormal = 0, stList = 1 };

struct TRGB {
    uint8_t Red = 0, Green = 0, Blue = 0;
};

class TIniFile {
public:
    // An object with no sections.
    TIniFile() = default;
    // Opens fileName through the global stream opener; a file that cannot be
    // opened gives an object with no sections (the opener logs the failure).
    explicit TIniFile(const std::string& fileName);
    // Parses the stream from its current position to its end; the caller
    // keeps the stream.
    explicit TIniFile(TStream& stream);

    // The value text, or def (absent key, empty value, list section). A
    // result of three or more characters in double quotes loses the quotes.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // Signed decimal; raises EConvertError when the text is not a number.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // "TRUE", "YES" (any case) or "1" read as true, any other value as false.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    // A value of six hexadecimal digits "rrggbb"; any other length logs a
    // warning and gives the defaults; a non-hex digit raises EConvertError.
    TRGB ReadRGB(const std::string& section, const std::string& key, uint8_t defRed, uint8_t defGreen,
                 uint8_t defBlue) const;
    // The item of a list section (index from 0), or empty text with a warning.
    std::string ReadListItem(const std::string& section, int index) const;
    // Items of a list section; 0 with a warning for others.
    int ListItemCount(const std::string& section) const;
    // 0 for a normal section, 1 for a list section, -1 when there is none.
    int SectionKind(const std::string& section) const;

    int SectionCount() const { return static_cast<int>(Sections.size()); }
    const std::string& SectionName(int index) const { return Sections.at(static_cast<size_t>(index)).Name; }

private:
    struct TIniSection {
        std::string Name;
        TSectionType Kind = stNormal;
        std::vector<std::string> Lines;  // key lines "key=value", or the items
    };

    void Parse(TStream& stream);
    const TIniSection* Find(const std::string& section) const;

    std::vector<TIniSection> Sections;
};
