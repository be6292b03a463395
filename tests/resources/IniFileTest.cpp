#include <gtest/gtest.h>

#include "IniFile.h"
#include "Logger.h"
#include "QVStream.h"
#include "ResourcesTestSupport.h"
#include "Toolbox.h"

namespace {

// A text in the dialect of controls.ini, with the awkward cases mixed in.
const char* const SampleIni =
    "stray line before any section\r\n"
    "[*Game.Fonts]\r\n"
    "Gold\r\n"
    ";a comment is no item\r\n"
    "\r\n"
    "  Blue  \r\n"
    "   \r\n"
    "Anti\r\n"
    "\r\n"
    "\r\n"
    ";1\r\n"
    "[Gold]\r\n"
    "Type=TGA\r\n"
    "File=font.tga\r\n"
    "Color=FFC040\r\n"
    "\r\n"
    "Bare\r\n"
    "Key = spaced\r\n"
    "   Spot=at [3]   \r\n"
    "Quoted=\"hello world\"\r\n"
    "TwoQuotes=\"\"\r\n"
    "Empty=\r\n"
    "Short=ABC\r\n"
    "Num=-42\r\n"
    "NotNum=12a\r\n"
    "Yes=yes\r\n"
    "No=nope\r\n"
    "   [Blue]   \r\n"
    "Type=FNT\r\n"
    "[GOLD]\r\n"
    "Type=PCX\r\n"
    "Extra=added later\r\n"
    "[*Trailing]\r\n"
    "one\n"
    "\n"
    "two\n"
    "\n"
    "\n";

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = TextStream(SampleIni);
        Ini = std::make_unique<TIniFile>(*s);
    }
    std::unique_ptr<TIniFile> Ini;
};

TEST_F(IniFileTest, SectionsAndKinds) {
    EXPECT_EQ(Ini->SectionKind("Game.Fonts"), stList);
    EXPECT_EQ(Ini->SectionKind("gold"), stNormal);
    EXPECT_EQ(Ini->SectionKind("Blue"), stNormal);  // header with blanks around it
    EXPECT_EQ(Ini->SectionKind("Missing"), -1);
    // "[GOLD]" continues "[Gold]" instead of starting a section of its own.
    EXPECT_EQ(Ini->SectionCount(), 4);
}

TEST_F(IniFileTest, ReadStringCases) {
    struct Case {
        const char* Section;
        const char* Key;
        const char* Default;
        const char* Expected;
    } cases[] = {
        {"Gold", "Type", "x", "TGA"},            // first of two occurrences (the merged [GOLD] has PCX)
        {"gold", "FILE", "x", "font.tga"},       // names ignore case
        {"Gold", "Extra", "x", "added later"},   // lines of the repeated header are appended
        {"Gold", "Bare", "x", "1"},              // bare key
        {"Gold", "Key", "dflt", "dflt"},         // the stored key is "Key " with its blank
        {"Gold", "Key ", "dflt", " spaced"},     // the value keeps its blank too
        {"Gold", "Spot", "x", "at [3]"},         // a line with "[" is trimmed
        {"Gold", "Quoted", "x", "hello world"},  // quotes removed
        {"Gold", "TwoQuotes", "x", "\"\""},      // two quotes alone stay
        {"Gold", "Empty", "dflt", "dflt"},       // empty value reads as the default
        {"Gold", "Nothing", "\"q\"", "q"},       // the default loses its quotes too
        {"Game.Fonts", "Gold", "dflt", "dflt"},  // keys of a list section read as the default
        {"Missing", "Type", "dflt", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ini->ReadString(c.Section, c.Key, c.Default), c.Expected) << c.Section << "/" << c.Key;
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    EXPECT_EQ(Ini->ReadInteger("Gold", "Bare", 7), 1);
    EXPECT_TRUE(Ini->ReadBool("Gold", "Bare", false));
    EXPECT_EQ(Ini->ReadInteger("Gold", "Num", 7), -42);
    EXPECT_EQ(Ini->ReadInteger("Gold", "Empty", 7), 7);
    EXPECT_EQ(Ini->ReadInteger("Gold", "Missing", 7), 7);
    EXPECT_THROW(Ini->ReadInteger("Gold", "NotNum", 7), EConvertError);
    EXPECT_TRUE(Ini->ReadBool("Gold", "Yes", false));
    EXPECT_FALSE(Ini->ReadBool("Gold", "No", true));
    EXPECT_TRUE(Ini->ReadBool("Gold", "Empty", true));
    EXPECT_FALSE(Ini->ReadBool("Missing", "Yes", false));
}

TEST_F(IniFileTest, ListSectionItems) {
    // The comment is skipped, the inner empty and blank lines stay (blanks
    // kept), the trailing empty lines are gone.
    ASSERT_EQ(Ini->ListItemCount("Game.Fonts"), 5);
    EXPECT_EQ(Ini->ReadListItem("Game.Fonts", 0), "Gold");
    EXPECT_EQ(Ini->ReadListItem("Game.Fonts", 1), "");
    EXPECT_EQ(Ini->ReadListItem("Game.Fonts", 2), "  Blue  ");
    EXPECT_EQ(Ini->ReadListItem("Game.Fonts", 3), "   ");
    EXPECT_EQ(Ini->ReadListItem("Game.Fonts", 4), "Anti");
    ASSERT_EQ(Ini->ListItemCount("Trailing"), 3);
    EXPECT_EQ(Ini->ReadListItem("Trailing", 1), "");
    EXPECT_EQ(Ini->ReadListItem("Trailing", 2), "two");
}

TEST_F(IniFileTest, ListOperationWarnings) {
    TLogCapture cap;
    EXPECT_EQ(Ini->ReadListItem("Gold", 0), "");
    EXPECT_TRUE(cap.Contains("[QVINIFile, TIniFile.ReadListItem] ReadListItem is not allowed on stNormal type Sections!"));
    EXPECT_TRUE(cap.Contains("[QVINIFile, TIniFile.ReadListItem] Section: Gold Index: 0"));
    EXPECT_EQ(Ini->ReadListItem("Nope", 1), "");
    EXPECT_TRUE(cap.Contains("[QVINIFile, TIniFile.ReadListItem] Section not found! (Nope)"));
    EXPECT_EQ(Ini->ReadListItem("Game.Fonts", 5), "");
    EXPECT_EQ(Ini->ReadListItem("Game.Fonts", -1), "");
    EXPECT_TRUE(cap.Contains("[QVINIFile, TIniFile.ReadListItem] Index is out of range! (5)"));
    EXPECT_TRUE(cap.Contains("[QVINIFile, TIniFile.ReadListItem] Index is out of range! (-1)"));
    EXPECT_EQ(Ini->ListItemCount("Gold"), 0);
    EXPECT_TRUE(cap.Contains("[QVINIFile, TIniFile.ListItemCount] ListItemCount is only allowed on List type Sections! (Gold)"));
    EXPECT_EQ(Ini->ListItemCount("Nope"), 0);
    EXPECT_TRUE(cap.Contains("[QVINIFile, TIniFile.ListItemCount] Section not found! (Nope)"));
    EXPECT_EQ(cap.Lines().size(), 7u);
}

TEST_F(IniFileTest, ReadRGB) {
    TLogCapture cap;
    const TRGB gold = Ini->ReadRGB("Gold", "Color", 1, 2, 3);
    EXPECT_EQ(gold.Red, 255);
    EXPECT_EQ(gold.Green, 192);
    EXPECT_EQ(gold.Blue, 64);
    const TRGB missing = Ini->ReadRGB("Gold", "NoColor", 10, 200, 3);  // defaults go through the hex text
    EXPECT_EQ(missing.Red, 10);
    EXPECT_EQ(missing.Green, 200);
    EXPECT_EQ(missing.Blue, 3);
    EXPECT_TRUE(cap.Lines().empty());

    const TRGB bad = Ini->ReadRGB("Gold", "Short", 1, 2, 3);
    EXPECT_EQ(bad.Red, 1);
    EXPECT_EQ(bad.Green, 2);
    EXPECT_EQ(bad.Blue, 3);
    EXPECT_TRUE(cap.Contains("[QVINIFile, TIniFile.ReadRGB] Invalid RGB value! (Section: Gold, Key: Short, Value: ABC)"));

    auto s = TextStream("[C]\nX=GG0000\n");
    const TIniFile ini(*s);
    EXPECT_THROW(ini.ReadRGB("C", "X", 0, 0, 0), EConvertError);
}

TEST(IniFileParse, MergedSectionKeepsFirstKind) {
    auto s = TextStream("[Items]\nA=1\n[*Items]\nB\n\n");
    const TIniFile ini(*s);
    EXPECT_EQ(ini.SectionKind("Items"), stNormal);
    EXPECT_EQ(ini.ReadString("Items", "B", ""), "1");  // treated as a bare key
}

TEST(IniFileParse, StreamReadFromItsPosition) {
    auto s = TextStream("[A]\nX=1\n[B]\nY=2\n");
    s->SetPosition(8);  // at "[B]"
    const TIniFile ini(*s);
    EXPECT_EQ(ini.SectionKind("A"), -1);
    EXPECT_EQ(ini.ReadString("B", "Y", ""), "2");
}

TEST(IniFileParse, OddHeaders) {
    auto s = TextStream("[]\nA=1\n[*]\nitem\n[\nB=2\n]\n[*X\n");
    const TIniFile ini(*s);
    EXPECT_EQ(ini.ReadString("", "A", ""), "1");
    // "[*]" has the same (empty) name: its lines join the first section.
    EXPECT_EQ(ini.ReadString("", "item", ""), "1");
    EXPECT_EQ(ini.ReadString("", "B", ""), "2");
    EXPECT_EQ(ini.SectionKind("*X"), -1);
}

class IniFileFromFile : public ::testing::Test {
protected:
    void SetUp() override { StreamOpener = new TQVStreamOpener("no_such_base_dir/"); }
    void TearDown() override { QVStreamUnitEnd(); }
};

TEST_F(IniFileFromFile, OpensThroughTheStreamOpener) {
    WriteTestFile("ini_test.ini", "[S]\r\nK=V\r\n");
    const TIniFile ini("ini_test.ini");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "V");
}

TEST_F(IniFileFromFile, MissingFileGivesAnEmptyObject) {
    TLogCapture cap;
    const TIniFile ini("ini_missing.ini");
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
    // Only the opener speaks about it.
    for (const auto& line : cap.Lines()) EXPECT_EQ(line.find("QVINIFile"), std::string::npos) << line;
    EXPECT_TRUE(cap.ContainsPart("Openstream failed: ini_missing.ini"));
}

}  // namespace
