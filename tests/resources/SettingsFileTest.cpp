/*
 * Tests a Name=Value settings file. Parsing tolerates bad lines, looks names up regardless of
 * case, and lets the last value of a repeated name count. Typed getters fall back to a default and
 * log the bad value. Saving writes only after a change and keeps unknown settings in their order.
 * Log lines are caught with TLogCapture. File tests work in the current folder and read the result
 * back through a second TSettingsFile or the raw bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Logger.h"
#include "SettingsFile.h"

namespace {
namespace fs = std::filesystem;

// Binary mode keeps the CR LF pairs exactly as the file holds them.
std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
}  // namespace

TEST(SettingsFileTest, ReadsTolerantlyAndKeepsUnknownSettings) {
    TLogCapture log;
    TSettingsFile s;
    s.Parse("# comment\r\n; another\r\n\r\n  WindowScale = 2 \r\nno equals sign\r\n=nameless\r\n"
            "Future.Thing=kept as it is\nkeytaps=Classic\nKeyTaps=Buffered\n");
    EXPECT_EQ(s.Get("windowscale"), "2");
    EXPECT_EQ(s.Get("KEYTAPS"), "Buffered");  // the last one counts
    EXPECT_EQ(s.Get("Missing", "dflt"), "dflt");
    EXPECT_TRUE(log.ContainsPart("line 5 is not Name=Value: 'no equals sign'"));
    EXPECT_TRUE(log.ContainsPart("line 6 is not Name=Value"));
    EXPECT_TRUE(log.ContainsPart("line 9 sets KeyTaps again"));
    // Unknown settings go back out unchanged, in their order.
    EXPECT_EQ(s.Text(), "# Pebblewick settings: Name=Value, one a line\r\nWindowScale=2\r\nFuture.Thing=kept as it is\r\n"
                        "keytaps=Buffered\r\n");
}

TEST(SettingsFileTest, BadTypedValuesAreLoggedAndDefaulted) {
    struct Case {
        const char* Value;
        int Expected;
        bool Logged;
    };
    // With range 1..4 and default 1, only "3" is taken. Out-of-range, negative, non-numeric, empty
    // and overflowing values all give 1 and log a line containing "Scale=".
    const Case cases[] = {{"3", 3, false}, {"0", 1, true},  {"9", 1, true},  {"two", 1, true},
                          {"2x", 1, true}, {"", 1, true},   {"-1", 1, true}, {"99999999999999999999", 1, true}};
    for (const Case& c : cases) {
        TLogCapture log;
        TSettingsFile s;
        s.Parse(std::string("Scale=") + c.Value + "\n");
        EXPECT_EQ(s.GetInt("Scale", 1, 1, 4), c.Expected) << c.Value;
        EXPECT_EQ(log.ContainsPart("Scale="), c.Logged) << c.Value;
    }
    TLogCapture log;
    TSettingsFile s;
    s.Parse("Taps=classic\nMode=sideways\n");
    // GetChoice returns an index and matches without regard to case, so "classic" gives 1. An
    // unknown value logs the list and falls back to the default's name, and an absent name just
    // gives the default.
    EXPECT_EQ(s.GetChoice("Taps", {"Buffered", "Classic"}, 0), 1);
    EXPECT_EQ(s.GetChoice("Mode", {"Buffered", "Classic"}, 0), 0);
    EXPECT_EQ(s.GetChoice("Absent", {"Buffered", "Classic"}, 1), 1);
    EXPECT_TRUE(log.ContainsPart("Mode='sideways' is not one of Buffered, Classic; Buffered is used"));
}

TEST(SettingsFileTest, SavesAtomicallyOnlyWhenChangedAndReadsItBack) {
    fs::remove("a.settings");
    TSettingsFile s("a.settings");
    // A missing file counts as loaded.
    EXPECT_TRUE(s.Load());  // missing: no error
    EXPECT_TRUE(s.SaveIfModified());
    EXPECT_FALSE(fs::exists("a.settings"));  // nothing changed, nothing written
    // The name is trimmed, CR and LF are dropped from the value, and an empty name stores nothing,
    // which leaves two entries.
    s.Set(" Key.Up ", "UP w\r\nInjected=1");
    s.SetInt("WindowScale", 3);
    s.Set("", "ignored");
    ASSERT_TRUE(s.SaveIfModified());
    // The save goes through a .tmp file that must be gone once it succeeds.
    EXPECT_FALSE(fs::exists("a.settings.tmp"));
    TSettingsFile t("a.settings");
    ASSERT_TRUE(t.Load());
    EXPECT_EQ(t.Get("Key.Up"), "UP wInjected=1");  // a value cannot smuggle in a line
    EXPECT_FALSE(t.Has("Injected"));
    EXPECT_EQ(t.GetInt("WindowScale", 0, 0, 4), 3);
    EXPECT_EQ(t.Entries.size(), 2u);
    t.Set("WindowScale", "3");
    // Setting the same value again does not mark the file as changed.
    EXPECT_FALSE(t.Modified);  // same value
}

TEST(SettingsFileTest, OversizedFileIsNotUsedNorOverwrittenUnasked) {
    TLogCapture log;
    // This file is MaxFileSize plus the four bytes of "A=1\n", so it is just over the limit.
    const std::string big = "A=1\n" + std::string(TSettingsFile::MaxFileSize, '#');
    WriteAll("big.settings", big);
    TSettingsFile s("big.settings");
    EXPECT_FALSE(s.Load());
    EXPECT_TRUE(s.Entries.empty());
    EXPECT_TRUE(log.ContainsPart("larger than"));
    // Until something is set, Save refuses and leaves the oversized file as it was. After a Set,
    // it overwrites the file with Text.
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(ReadAll("big.settings"), big);
    s.Set("A", "2");
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(ReadAll("big.settings"), s.Text());
}
