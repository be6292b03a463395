// Boxpress and mkvev4, run as the real programs on files in a scratch folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "Compressor.h"
#include "Huffman.h"
#include "VEV4MidLevel.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

TBytes ReadFileBytes(const fs::path& name) {
    std::ifstream f(name, std::ios::binary);
    return TBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Truncates first, so a shorter write never leaves old bytes at the end.
void WriteFileBytes(const fs::path& name, const TBytes& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the characters as bytes, with no terminating zero, so the result compares directly with
// entry data and file contents.
TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The programs under test are taken from PW_BIN_DIR when it is set, otherwise from the current
// folder.
std::string BinDir() {
    const char* dir = std::getenv("PW_BIN_DIR");
    return dir ? dir : ".";
}

// One entry as read back: its name, its decoded bytes and the FourCC of the chunk it starts in,
// which tells a compressed entry (FourCC_COMP) from a stored one (FourCC_RAWD).
struct TEntry {
    std::string Name;
    TBytes Data;
    uint32_t FourCC;
};

// Each test gets a fresh "tmp_" folder named after the test. The compressor and Huffman units are
// started here and ended in reverse order. The folder is removed with an error code so that a
// leftover file cannot throw out of TearDown.
class Boxpress : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::current_path() / ("tmp_" + std::string(info->name()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        CompressorUnitStart();
        HuffmanUnitStart();
    }
    void TearDown() override {
        HuffmanUnitEnd();
        CompressorUnitEnd();
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }

    // Runs a program in the scratch folder; returns its exit code.
    int Run(const std::string& program, const std::string& args, bool local = false) {
        // With local set, the program is taken relative to the scratch folder; otherwise it comes
        // from BinDir.
        const std::string path = local ? (Dir / program).string() : BinDir() + "/" + program;
        // The shell first changes into the scratch folder, so relative arguments and any files the
        // program writes land there. Output goes to stdout.txt and stderr.txt for the tests to
        // inspect.
        const std::string cmd = "cd " + Quote(Dir.string()) + " && " + Quote(path) + " " + args +
                                " >stdout.txt 2>stderr.txt";
        const int rc = std::system(cmd.c_str());
        // std::system returns a wait status: a normal exit gives its exit code, and a program
        // ended by a signal gives -1. Any non-zero result echoes the command and its stderr into
        // the test output.
        const int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        if (code != 0) {
            const TBytes err = ReadFileBytes(Dir / "stderr.txt");
            std::cerr << cmd << "\n  exit code " << code << ": " << std::string(err.begin(), err.end()) << "\n";
        }
        return code;
    }

    // A pack of stored entries, as the editor writes them.
    void MakeStoredPack(const fs::path& file, const std::vector<std::pair<std::string, TBytes>>& entries) {
        // CompressionMode 0 stores every entry raw, so the pack starts uncompressed and Boxpress
        // has something to shrink.
        TMAD4MidLevel a(TMAD4Flavour::Repack);
        a.Mount(file.string(), false);
        a.CompressionMode = 0;
        for (const auto& [name, data] : entries) {
            TMemoryStream s(data);
            ASSERT_GE(a.Add(name, s), 0);
        }
    }

    // Mounts the pack for reading and also checks that it mounted cleanly. An entry that cannot be
    // opened is reported with empty data instead of ending the loop. The FourCC is that of the
    // chunk at the entry's ChunkStart.
    static std::vector<TEntry> Entries(const fs::path& file) {
        TMAD4MidLevel a;
        a.Mount(file.string(), true);
        EXPECT_EQ(a.Status, 0);
        EXPECT_FALSE(a.Damaged);
        std::vector<TEntry> out;
        for (const TMAD4FileData& e : a.Files) {
            auto s = a.Open(e.Name);
            const uint32_t type = a.GetChunk(a.IndexOfStart(e.ChunkStart))->FourCC;
            out.push_back({e.Name, s ? s->ReadAll() : TBytes{}, type});
        }
        return out;
    }

    // Each map row is 26 bytes, so the 12 rows come to 312 bytes: "001.mpp" is 318 bytes and
    // "002.mpp" is 630, both repetitive enough to compress. The noise comes from a fixed seed, so
    // it is the same on every run and does not shrink. "tiny" (2 bytes) and "empty" cover the
    // smallest cases.
    static std::vector<std::pair<std::string, TBytes>> SampleEntries() {
        std::string map;
        for (int y = 0; y < 12; ++y) map += "####..$$$....@...****...\r\n";
        std::mt19937 rng(3);
        TBytes noise(800);
        for (auto& b : noise) b = static_cast<uint8_t>(rng());
        return {
            {"info", Text("[Info]\r\nName=Test pack\r\nAuthor=Me\r\n")},
            {"001.mpp", Text("MAPX\r\n" + map)},
            {"002.mpp", Text("MAPX\r\n" + map + map)},
            {"tiny", Text("ab")},
            {"noise.bin", noise},
            {"empty", {}},
        };
    }

    fs::path Dir;
};

TEST_F(Boxpress, RepacksStoredEntriesCompressedAndKeepsTheBackup) {
    const fs::path pack = Dir / "pack.pw";
    const auto entries = SampleEntries();
    MakeStoredPack(pack, entries);
    const TBytes old = ReadFileBytes(pack);

    // A successful run prints nothing to stdout. It keeps the old pack byte for byte as .bak,
    // leaves no .tmp behind, and writes the entry names in order to list.txt, each followed by
    // CRLF.
    ASSERT_EQ(Run("Boxpress", "pack.pw"), 0);
    EXPECT_TRUE(ReadFileBytes(Dir / "stdout.txt").empty());
    EXPECT_EQ(ReadFileBytes(Dir / "pack.pw.bak"), old);
    EXPECT_FALSE(fs::exists(Dir / "pack.pw.tmp"));

    std::string list;
    for (const auto& e : entries) list += e.first + "\r\n";
    EXPECT_EQ(ReadFileBytes(Dir / "list.txt"), Text(list));

    const std::vector<TEntry> result = Entries(pack);
    ASSERT_EQ(result.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(result[i].Name, entries[i].first);
        EXPECT_EQ(result[i].Data, entries[i].second) << entries[i].first;
    }
    // The indices follow SampleEntries: 1 and 2 are the maps, 3 is "tiny", 4 is the noise and 5 is
    // the empty entry.
    EXPECT_EQ(result[1].FourCC, FourCC_COMP);  // maps shrink
    EXPECT_EQ(result[2].FourCC, FourCC_COMP);
    EXPECT_EQ(result[3].FourCC, FourCC_RAWD);  // too small to win anything
    EXPECT_EQ(result[4].FourCC, FourCC_RAWD);  // noise
    EXPECT_EQ(result[5].FourCC, FourCC_RAWD);  // empty entries are kept, empty
    EXPECT_LT(ReadFileBytes(pack).size(), old.size());
}

TEST_F(Boxpress, SecondRunGivesTheSameEntriesAndReplacesTheBackup) {
    const fs::path pack = Dir / "pack.pw";
    MakeStoredPack(pack, SampleEntries());
    ASSERT_EQ(Run("Boxpress", "pack.pw"), 0);
    const TBytes first = ReadFileBytes(pack);
    ASSERT_EQ(Run("Boxpress", "pack.pw"), 0);
    EXPECT_EQ(ReadFileBytes(Dir / "pack.pw.bak"), first);
    // Repacking an already compressed pack gives the same bytes, and the backup then holds the
    // first result.
    EXPECT_EQ(ReadFileBytes(pack), first);  // the compressor is deterministic
}

TEST_F(Boxpress, WrongArgumentCountOrMissingFileTouchesNothing) {
    const fs::path pack = Dir / "pack.pw";
    MakeStoredPack(pack, SampleEntries());
    const TBytes old = ReadFileBytes(pack);
    // The cases are no argument, two arguments and a file that does not exist. Each must exit with
    // 0 and leave no backup, no list, no created file and no stdout output.
    for (const std::string args : {"", "pack.pw other.pw", "missing.pw"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run("Boxpress", args), 0);
        EXPECT_EQ(ReadFileBytes(pack), old);
        EXPECT_FALSE(fs::exists(Dir / "pack.pw.bak"));
        EXPECT_FALSE(fs::exists(Dir / "list.txt"));
        EXPECT_FALSE(fs::exists(Dir / "missing.pw"));
        EXPECT_TRUE(ReadFileBytes(Dir / "stdout.txt").empty());
    }
}

TEST_F(Boxpress, VersionChunkIsCopiedAndBrokenLinksAreSkipped) {
    // Hand-made pack: an "FVER" chunk, an entry, a link to it and a link to nowhere.
    TBytes b = Text("VEV4");
    // The first four bytes are the signature. The next four are a size field, filled in at the end
    // once the total length is known.
    b.resize(8);
    // Each chunk is written as a four-character tag, a 32-bit little-endian body length, and then
    // the body.
    auto chunk = [&](const char* fourCC, const TBytes& body) {
        b.insert(b.end(), fourCC, fourCC + 4);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
        b.insert(b.end(), body.begin(), body.end());
    };
    // Two length-prefixed texts, which come back as VersionText1 "v1" and VersionText2 "x".
    const TBytes fver{2, 'v', '1', 1, 'x'};
    chunk("FVER", fver);
    // target is the offset of the RAWD chunk: 8 header bytes plus the 13-byte FVER chunk gives 21.
    // Because this is below 256, the LINK body below can carry it in its low byte alone.
    const uint32_t target = static_cast<uint32_t>(b.size());
    chunk("RAWD", {1, 'a', 'h', 'i'});
    chunk("LINK", {4, 'l', 'i', 'n', 'k', uint8_t(target), 0, 0, 0});
    // This link points at offset 65535, past the end of the file.
    chunk("LINK", {4, 'l', 'o', 's', 't', 0xFF, 0xFF, 0, 0});
    b.insert(b.end(), {'E', 'N', 'D', 'S', 4, 0, 0, 0});
    // ENDS carries the total file length, which includes its own four bytes. The header field
    // holds that total minus the 8 header bytes.
    const uint32_t total = static_cast<uint32_t>(b.size() + 4);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(total >> (8 * i)));
    for (int i = 0; i < 4; ++i) b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>((total - 8) >> (8 * i));
    WriteFileBytes(Dir / "v.pw", b);

    ASSERT_EQ(Run("Boxpress", "v.pw"), 0);
    // list.txt names every chunk it met, the dangling "lost" included. The rewritten pack drops
    // that link, keeps the version chunk as "*V", and the "link" entry still resolves to the data
    // "hi".
    EXPECT_EQ(ReadFileBytes(Dir / "list.txt"), Text("*V\r\na\r\nlink\r\nlost\r\n"));
    TMAD4MidLevel a;
    a.Mount((Dir / "v.pw").string(), true);
    EXPECT_EQ(a.VersionText1, "v1");
    EXPECT_EQ(a.VersionText2, "x");
    EXPECT_EQ(a.ListFiles(), (std::vector<std::string>{"*V", "a", "link"}));
    auto link = a.Open("link");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->ReadAll(), Text("hi"));
}

TEST_F(Boxpress, FailureKeepsThePreviousPackAndSaysWhy) {
    const TBytes junk = Text("This file is no archive; the tool must not destroy it.");
    WriteFileBytes(Dir / "junk.pw", junk);
    // A copy of the program in the scratch folder writes its log there, out of
    // the way of other runs.
    fs::create_directories(Dir / "bin");
    // Running the copy with local set makes the tool write Boxpress.log beside the copy.
    fs::copy_file(BinDir() + "/Boxpress", Dir / "bin" / "Boxpress");
    EXPECT_NE(Run("bin/Boxpress", "junk.pw", true), 0);
    EXPECT_EQ(ReadFileBytes(Dir / "junk.pw.bak"), junk);
    EXPECT_EQ(ReadFileBytes(Dir / "junk.pw"), junk);
    EXPECT_FALSE(fs::exists(Dir / "junk.pw.tmp"));
    const TBytes log = ReadFileBytes(Dir / "bin" / "Boxpress.log");
    const std::string text(log.begin(), log.end());
    // The message names the .bak file, so the tool reads its input from the backup. After the
    // failure the original bytes are back under the original name.
    EXPECT_NE(text.find("Not a VEV4 archive: junk.pw.bak"), std::string::npos);
}

// The arguments are the output pack followed by the source files. The entries take only the base
// names, without "src/", and an existing output file is replaced.
TEST_F(Boxpress, Mkvev4PacksFilesUnderTheirBaseNames) {
    fs::create_directories(Dir / "src");
    const auto entries = SampleEntries();
    std::string args = "out.vev4";
    for (const auto& [name, data] : entries) {
        WriteFileBytes(Dir / "src" / name, data);
        args += " src/" + name;
    }
    WriteFileBytes(Dir / "out.vev4", Text("old contents"));
    ASSERT_EQ(Run("mkvev4", args), 0);
    const std::vector<TEntry> result = Entries(Dir / "out.vev4");
    ASSERT_EQ(result.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(result[i].Name, entries[i].first);
        EXPECT_EQ(result[i].Data, entries[i].second);
    }
    EXPECT_EQ(result[1].FourCC, FourCC_COMP);

    // A missing source makes mkvev4 fail with a message on stderr, and it leaves neither the
    // output nor a .tmp file.
    EXPECT_NE(Run("mkvev4", "bad.vev4 src/info src/missing"), 0);
    EXPECT_FALSE(ReadFileBytes(Dir / "stderr.txt").empty());
    EXPECT_FALSE(fs::exists(Dir / "bad.vev4"));
    EXPECT_FALSE(fs::exists(Dir / "bad.vev4.tmp"));
}

}  // namespace
