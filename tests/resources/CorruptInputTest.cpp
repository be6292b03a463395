// Truncated, bit-flipped and random input for every reader of this library:
// each either reads something or raises its documented conversion error;
// nothing may crash, hang or read outside its buffers (run under the
// sanitizer build).
#include <gtest/gtest.h>

#include <random>

#include "Compressor.h"
#include "IniFile.h"
#include "QVStream.h"
#include "ResourcesTestSupport.h"
#include "SetupCommand.h"
#include "TileMap.h"
#include "Toolbox.h"

namespace {

// Each character uses one draw from rng, so a given seed always gives the same strings. An empty
// alphabet allows every byte value from 0 to 255.
std::string Random(std::mt19937& rng, size_t size, const std::string& alphabet = "") {
    std::string s(size, '\0');
    for (char& c : s)
        c = alphabet.empty() ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
    return s;
}

// Loads the bytes and touches every cell of what came out.
void LoadMap(const std::string& bytes) {
    TXMap m;
    auto s = TextStream(bytes);
    try {
        m.LoadFromStream(*s);
    } catch (const EConvertError&) {
    }
    ASSERT_GE(m.Width(), 0);
    ASSERT_LE(m.Width(), TTileMap::MaxSide);
    ASSERT_LE(m.Height(), TTileMap::MaxSide);
    uint64_t sum = 0;
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x) sum += m.GetTile(x, y) + m.GetStoredTile(x, y);
    (void)sum;
}

// Items are read from index -1 through n, one past each end, to reach the out-of-range paths.
// ReadString and ReadBool get no catch, so any exception from them fails the test. Only the
// integer and RGB readers may raise EConvertError.
void ReadIni(const std::string& bytes) {
    auto s = TextStream(bytes);
    const TIniFile ini(*s);
    for (int i = 0; i < ini.SectionCount(); ++i) {
        const std::string name = ini.SectionName(i);
        const int n = ini.ListItemCount(name);
        for (int k = -1; k <= n; ++k) ini.ReadListItem(name, k);
        ini.ReadString(name, "Key", "d");
        ini.ReadBool(name, "Key", false);
        try {
            ini.ReadInteger(name, "Key", 0);
        } catch (const EConvertError&) {
        }
        try {
            ini.ReadRGB(name, "Key", 0, 0, 0);
        } catch (const EConvertError&) {
        }
    }
}

// A 4 by 3 map with three MP rows of four cells each. GoodMapX below is 3 by 2, with one
// four-digit group per cell.
const char* const GoodMapT = "MAPT\r\nWI4\r\nHE3\r\nAUa\r\nMNb\r\nGMc\r\nEXd\r\nLW#001.002\r\nMP#..#\r\nMP.##.\r\nMP####\r\nXX\r\n";
const char* const GoodMapX = "MAPX\r\nWI3\r\nHE2\r\nLW0003500001\r\nMP 0023 0024 0025 \r\nMP 0001 0002 0003 \r\nXX\r\n";

// Builds a complete binary map in the narrow ("MAPB") or wide ("MAPW") form, as the base for the
// cut and flip tests.
std::string GoodBinary(bool wide) {
    std::string b = wide ? "MAPW" : "MAPB";
    // The length-taking constructor is needed because these pieces hold control bytes and, further
    // down, zero bytes; without the length a literal would stop at its first zero.
    b += std::string("\x03\x02", 2);
    b += std::string(wide ? 12 : 6, '\x01');
    b += std::string("\x01" "a" "\x01" "b" "\x01" "c", 6);
    b += wide ? std::string("\x01\x00\x01\x00\x07\x00", 6) : std::string("\x01\x01\x07", 3);
    b += std::string("\x02" "ex" "\x00", 4);
    return b;
}

TEST(CorruptInput, MapsCutAtEveryLength) {
    // Every prefix is tried, from the empty string up to the complete map.
    for (const std::string& good : {std::string(GoodMapT), std::string(GoodMapX), GoodBinary(false), GoodBinary(true)})
        for (size_t n = 0; n <= good.size(); ++n) LoadMap(good.substr(0, n));
}

TEST(CorruptInput, MapsWithFlippedBytes) {
    std::mt19937 rng(1234);
    for (const std::string& good : {std::string(GoodMapT), std::string(GoodMapX), GoodBinary(false), GoodBinary(true)})
        for (int round = 0; round < 300; ++round) {
            std::string bad = good;
            // Positions start at 4, so the signature survives and each damaged copy still reaches
            // the parser for its own format. There are three changed bytes per round and 300
            // rounds per map.
            for (int k = 0; k < 3; ++k) bad[4 + rng() % (bad.size() - 4)] = static_cast<char>(rng() & 0xFF);
            LoadMap(bad);
        }
}

TEST(CorruptInput, MapTable) {
    // Each case targets one edge: sizes that are huge or do not fit, rows of the wrong length,
    // repeated or reordered WI and HE tags, malformed LW values, embedded zeros and very long
    // lines.
    const std::string cases[] = {
        "MAPB",
        std::string("MAPB\xFF\xFF", 6),                      // large but legal, then nothing
        std::string("MAPW\x01\x01\x00\x00\x00\x00\x00\xFF\xFF", 13),  // 65535 wraps announced
        "MAPT\r\nWI99999999999\r\n",                          // does not fit in 32 bits
        "MAPT\r\nWI2147483647\r\nHE2147483647\r\nMPx\r\n",
        "MAPT\r\nHE1\r\nWI1\r\nMP\r\nMP\r\nWI3\r\nMPabc\r\nHE2\r\nMPabcdef\r\n",
        "MAPX\r\nWI3\r\nHE1\r\nMP\r\n",                       // no separator, no groups
        "MAPX\r\nWI3\r\nHE1\r\nMP 1\r\n",                      // a short group
        "MAPX\r\nWI3\r\nHE1\r\nMP 00 \r\n",
        "MAPX\r\nWI1\r\nHE1\r\nLW12345\r\nLW123456789\r\nLWabcdefghij\r\n",
        "MAPT\r\nLW#\r\nLW#00\r\nLW#0a1\r\n",
        "MAPT",
        "MAPT\r",
        std::string("MAPT\r\nWI1\r\nHE1\r\nMP\0\r\nXX", 23),
        "MAPX\nWI4096\nHE1\nMP" + std::string(40000, ' ') + "\nXX\n",
        "MAPT\r\nEX" + std::string(100000, 'e'),
    };
    for (const auto& c : cases) LoadMap(c);
}

TEST(CorruptInput, RandomBytes) {
    std::mt19937 rng(99);
    for (int round = 0; round < 400; ++round) {
        const size_t size = rng() % 300;
        const std::string textAlphabet = "WIHEMPAUXLW0123456789 \r\n#.abcdef";
        // The text alphabets are mostly tag letters, digits and line breaks, so the text parsers
        // get past the tags into their fields. The binary forms get raw bytes after the signature.
        LoadMap("MAPT" + Random(rng, size, textAlphabet));
        LoadMap("MAPX" + Random(rng, size, textAlphabet));
        LoadMap("MAPB" + Random(rng, size));
        LoadMap("MAPW" + Random(rng, size));
        LoadMap(Random(rng, size));
        ReadIni(Random(rng, size));
        ReadIni(Random(rng, size, "[]*;= \r\nabKey\"1"));
    }
}

TEST(CorruptInput, IniTable) {
    // These include headers without a closing bracket, empty keys and values, embedded zeros, lone
    // CR line ends, 70000 open brackets, unbalanced quotes, bad hex and a number too large for an
    // int.
    const std::string cases[] = {
        "", "[", "]", "[*", "[]", "[*]", "\n\n\n", "[*L]\n\n\n", "[A]\n=\n==\n=x\nKey\n",
        std::string("[A]\0\nKey=\0\n", 11), "[A]\rKey=1\r", std::string(70000, '['), "[A]\nKey=\"\n", "[A]\nKey=\"\"\"\n",
        "[A]\nKey=GGGGGG\n", "[A]\nKey=-\n", "[A]\nKey=99999999999999999999\n",
    };
    for (const auto& c : cases) ReadIni(c);
}

TEST(CorruptInput, SetupStrings) {
    // SetupCommandHandler is usable only between the unit's start and end. Every kind, the empty
    // one included, is fed the same random text, and ESetupCommandError is the only exception
    // allowed.
    SetupCommandUnitStart();
    std::mt19937 rng(7);
    const std::string alphabet = "|=\"XYItemKeyUpBackground0123456789ABCDEFabcdef-.SDLK_ ";
    for (int round = 0; round < 2000; ++round) {
        const std::string text = Random(rng, rng() % 60, alphabet);
        for (const char* kind : {"EditBox", "ListBox", "Menu", "Button", "ScrollBox", ""}) {
            try {
                SetupCommandHandler->Parse(kind, "w", text);
            } catch (const ESetupCommandError&) {
            }
        }
    }
    const std::string cases[] = {"|", "||", "\"", "\"|\"", "=", "==", "X==1", "KeyUp=SDLK_", "\"\"\"|"};
    for (const auto& c : cases) {
        try {
            SetupCommandHandler->Parse("ListBox", "w", c);
        } catch (const ESetupCommandError&) {
        }
    }
    SetupCommandUnitEnd();
}

TEST(CorruptInput, ZLFiles) {
    CompressorUnitStart();
    const std::string text(2000, 'q');
    const auto packed = ZCompress(std::vector<uint8_t>(text.begin(), text.end()));
    const std::string good(packed.begin(), packed.end());
    std::mt19937 rng(5);
    // The cases are an empty file, a single byte, the first half and the first two bytes of a
    // valid compressed stream, and then 20 random files under 100 bytes.
    std::vector<std::string> cases = {"", "x", good.substr(0, good.size() / 2), good.substr(0, 2)};
    for (int i = 0; i < 20; ++i) cases.push_back(Random(rng, rng() % 100));
    for (const auto& c : cases) {
        WriteTestFile("corrupt.zl", c);
        try {
            OpenZLStream("corrupt.zl");
        } catch (const ECompressionError&) {
        }
    }
    CompressorUnitEnd();
}

}  // namespace
