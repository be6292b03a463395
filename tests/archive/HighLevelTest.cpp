// VEV4 volumes: priorities, name normalisation and the volume listing.
#include "ArchiveTestUtil.h"
#include "Logger.h"

namespace {

class HighLevel : public TArchiveTest {
protected:
    // Each entry becomes one RAWD chunk whose body is NamedBody(name, text); the returned full
    // path is what Volumes[].FileName and the listing lines are compared with.
    std::string MakePack(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries) {
        TBytes chunks;
        for (const auto& [name, data] : entries) PutChunk(chunks, "RAWD", NamedBody(name, Text(data)));
        WriteFileBytes(Path(file), MakeArchive(chunks));
        return Path(file);
    }
    static std::string Read(TMAD4HighLevel& v, const std::string& name) {
        auto s = v.Open(name);
        if (!s) return "<none>";
        const TBytes b = s->ReadAll();
        return std::string(b.begin(), b.end());
    }
};

// Volumes are ordered by priority, highest first, and among equal priorities the later mount goes
// first: b (100, mounted after a), then a, then c (50). "X" finding b's "x" shows lookups ignore
// case, and "onlyc" falls through to the lowest volume.
TEST_F(HighLevel, HigherPriorityFirstAndNewestFirstAmongEquals) {
    const std::string a = MakePack("a.vev4", {{"x", "from A"}, {"onlya", "A"}});
    const std::string b = MakePack("b.vev4", {{"x", "from B"}});
    const std::string c = MakePack("c.vev4", {{"x", "from C"}, {"onlyc", "C"}});
    TLogCapture cap;
    TMAD4HighLevel v;
    v.Mount(a, 100, true);
    v.Mount(b, 100, true);
    v.Mount(c, 50, true);
    ASSERT_EQ(v.Volumes.size(), 3u);
    EXPECT_EQ(v.Volumes[0].FileName, b);
    EXPECT_EQ(v.Volumes[1].FileName, a);
    EXPECT_EQ(v.Volumes[2].FileName, c);
    EXPECT_EQ(Read(v, "X"), "from B");
    EXPECT_EQ(Read(v, "onlyc"), "C");

    // Clear drops the mount messages so only the listing is compared; the priority is
    // right-aligned in three places, as in "( 50)".
    cap.Clear();
    v.ListVolumes();
    const std::vector<std::string> expected{
        "----== VEV4 High Level - Volume listing ==----",
        "Number of volumes mounted: 3",
        "  1. (100) " + b,
        "  2. (100) " + a,
        "  3. ( 50) " + c,
        "- -- --- --- Volume listing ends. --- --- -- -",
    };
    EXPECT_EQ(cap.Lines(), expected);

    // With b gone, a's copy of "x" is next; unmounting a name never mounted changes nothing,
    // leaving only c.
    v.Unmount(b);
    EXPECT_EQ(Read(v, "x"), "from A");
    v.Unmount(a);
    EXPECT_EQ(Read(v, "onlya"), "<none>");
    v.Unmount("never mounted");
    EXPECT_EQ(v.Volumes.size(), 1u);
}

TEST_F(HighLevel, NamesAreNormalisedForOpenAndIsExists) {
    TMAD4HighLevel v;
    v.Mount(MakePack("d.vev4", {{"controls.ini", "ini"}}), 100, true);
    // A leading backslash, "..\\" prefixes and letter case are all ignored.
    for (const char* name : {"controls.ini", "\\controls.ini", "..\\..\\controls.ini", "..\\Controls.INI"}) {
        EXPECT_EQ(Read(v, name), "ini") << name;
        EXPECT_TRUE(v.IsExists(name)) << name;
    }
    EXPECT_EQ(Read(v, "\\\\controls.ini"), "<none>");  // only one backslash goes
    // A "..\\" behind the leading backslash is kept.
    EXPECT_EQ(TMAD4HighLevel::NormalizeName("\\..\\a"), "..\\a");
    TLogCapture cap;
    // IsExists logs the name after normalisation, not as passed.
    EXPECT_TRUE(v.IsExists("..\\controls.ini"));
    EXPECT_TRUE(cap.Contains("<VEV4HighLevelUnit, TMAD4HighLevel.IsExists> Looking for controls.ini"));
    cap.Clear();
    // An empty name finds nothing and logs nothing.
    EXPECT_EQ(v.Open(""), nullptr);
    EXPECT_FALSE(v.IsExists(""));
    EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(HighLevel, GetFileInfoComesFromTheFirstVolumeThatHasTheName) {
    const std::string a = MakePack("a.vev4", {{"snd.wav", "RIFFdata"}});
    TMAD4HighLevel v;
    v.Mount(a, 100, true);
    v.Mount(MakePack("p.vev4", {{"other", "o"}}), 1000, true);
    std::string name = "SND.WAV";
    int32_t pos = -1, size = 0;
    bool compressed = true;
    // The higher-priority p.vev4 lacks the name, so the info comes from a, and name is overwritten
    // with a's path. pos is absolute: 8 for the file header, 8 for the chunk header, 1 for the
    // name length and 7 for "snd.wav", giving 24.
    v.GetFileInfo(name, pos, compressed, size);
    EXPECT_EQ(name, a);
    EXPECT_EQ(pos, 8 + 8 + 1 + 7);
    EXPECT_EQ(size, 8);
    EXPECT_FALSE(compressed);
    const TBytes bytes = ReadFileBytes(a);
    EXPECT_EQ(std::string(bytes.begin() + pos, bytes.begin() + pos + size), "RIFFdata");

    // A miss leaves name, pos and size as they were.
    name = "missing";
    pos = -1;
    size = 3;
    v.GetFileInfo(name, pos, compressed, size);
    EXPECT_EQ(name, "missing");
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(size, 3);
}

TEST_F(HighLevel, FilesThatAreNoArchiveAreNotMounted) {
    WriteFileBytes(Path("junk.pw"), Text("this is not an archive at all"));
    TLogCapture cap;
    TMAD4HighLevel v;
    // The junk file is logged as no VEV4 file and left out of Volumes, and no listing is printed.
    v.Mount(Path("junk.pw"), 1000, true);
    EXPECT_TRUE(v.Volumes.empty());
    EXPECT_TRUE(cap.ContainsPart("Not a VEV4 file!"));
    EXPECT_FALSE(cap.ContainsPart("Volume listing"));
}

TEST_F(HighLevel, GlobalVolumeSetLivesBetweenStartAndEnd) {
    // The global Volumes must exist inside a test of this fixture, and mounts through it answer
    // IsExists as a local set does.
    ASSERT_NE(Volumes, nullptr);
    Volumes->Mount(MakePack("g.vev4", {{"a", "b"}}), 100, true);
    EXPECT_TRUE(Volumes->IsExists("a"));
}

}  // namespace
