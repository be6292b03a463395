// Reading what is left of damaged pack files.
#include <gtest/gtest.h>

#include <algorithm>

#include "PackReader.h"
#include "PackRecovery.h"
#include "PackTestHelpers.h"
#include "PackWriter.h"
#include "Stream.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Five maps, notes for two of them and an entry of another tool.
TMapPack FiveMapPack() {
    TMapPack pack;
    pack.PackName = "Quarry";
    pack.PackAuthor = "Ann";
    for (int m = 0; m < 5; ++m) {
        pack.MapList.push_back(MakeMapItem("Map " + std::to_string(m + 1), m % 2 ? "Bob" : "Ann"));
        pack.Maps.emplace_back();
        pack.Maps.back().Set(m, 0, 5);
        pack.Maps.back().Set(19 - m, 11, 6);
        pack.Maps.back().Set(10, m, 4);
    }
    pack.Normalize();
    pack.Notes[1].Hint = "Left first";
    pack.Notes[3] = ParseMapNotes("solution=RRDD\r\npar=4\r\n");
    pack.OtherEntries = {{"extra.txt", "Ideas for the next pack\r\n"}};
    return pack;
}

TPackRecovery Recover(const TBytes& bytes) { return RecoverPack(bytes.data(), bytes.size()); }

// Where the chunk of an entry starts in a pack image.
size_t ChunkOf(const TBytes& image, const std::string& name) {
    std::string needle = std::string(1, static_cast<char>(name.size())) + name;
    const auto at = std::search(image.begin(), image.end(), needle.begin(), needle.end());
    return static_cast<size_t>(at - image.begin()) - 8;
}

std::string AllLost(const TPackRecovery& r) {
    std::string all;
    for (const std::string& line : r.Lost) all += line + "\n";
    return all;
}

}  // namespace

// Damage the editor refuses to open; what comes back, byte for byte when
// nothing of the maps was lost.
TEST(PackRecovery, ReadsWhatIsLeftOfDamagedPacks) {
    const TMapPack pack = FiveMapPack();
    const TBytes image = BuildPackImage(pack);
    const size_t map2 = ChunkOf(image, "002.mpp"), map3 = ChunkOf(image, "003.mpp");
    const size_t map4 = ChunkOf(image, "004.mpp");

    struct TCase {
        const char* Title;
        TBytes Bytes;
        std::vector<int> Maps;  // the maps of FiveMapPack that come back, in order (counted from 0)
        bool NotesKept;         // the notes entries (after the maps) come back
        bool Whole;             // the pack comes back exactly as it was
        std::vector<std::string> Said;  // parts of the report
    };
    TBytes cut46(image.begin(), image.end() - 46);
    TBytes cutInMap3(image.begin(), image.begin() + static_cast<long>(map3 + 200));
    TBytes badLength = image;
    badLength[map2 + 6] = 0x7F;  // 002.mpp's length now reaches far past the end
    TBytes badTiles = image;
    const std::string row = "\r\nMP 00";
    const auto firstRow = std::search(badTiles.begin() + static_cast<long>(map4), badTiles.end(), row.begin(), row.end());
    ASSERT_NE(firstRow, badTiles.end());
    *(firstRow + 2) = 'X';  // "XP 00...": no row of tiles
    TBytes garbage = image;
    garbage.insert(garbage.begin() + static_cast<long>(map2), 100, 0xA5);
    TBytes headerOnly(image.begin(), image.begin() + 8);

    const TCase cases[] = {
        {"cut by 46 bytes in the trailer", cut46, {0, 1, 2, 3, 4}, true, true, {"\"info\" is cut off", "map order is cut off"}},
        {"cut inside map 3", cutInMap3, {0, 1}, false, false, {"\"003.mpp\" is damaged", "name, author and map order are lost"}},
        {"a damaged length", badLength, {0, 1, 2, 3, 4}, true, true, {}},
        {"a damaged map text", badTiles, {0, 1, 2, 4}, true, false, {"\"004.mpp\" is damaged (MAP tile data is corrupted)"}},
        {"bytes between two entries", garbage, {0, 1, 2, 3, 4}, true, true, {"100 bytes at offset " + std::to_string(map2)}},
        {"only the header", headerOnly, {}, false, false, {"name, author and map order are lost"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TMemoryStream s(c.Bytes);
        TMapPack refused;
        ASSERT_FALSE(ReadPack(s, refused).Success);

        const TPackRecovery r = Recover(c.Bytes);
        ASSERT_EQ(r.MapsFound, static_cast<int>(c.Maps.size())) << AllLost(r);
        ASSERT_EQ(r.Pack.Maps.size(), c.Maps.size());
        for (size_t i = 0; i < c.Maps.size(); ++i) {
            const auto m = static_cast<size_t>(c.Maps[i]);
            EXPECT_EQ(r.Pack.MapList[i], pack.MapList[m]) << i;
            EXPECT_EQ(r.Pack.Maps[i], pack.Maps[m]) << i;
            EXPECT_EQ(r.Pack.Notes[i], c.NotesKept ? pack.Notes[m] : TMapNotes{}) << i;
        }
        EXPECT_EQ(r.Pack.FileName, UntitledFileName);
        if (c.Whole) {
            EXPECT_EQ(BuildPackImage(r.Pack), image);
        }
        for (const std::string& said : c.Said) EXPECT_NE(AllLost(r).find(said), std::string::npos) << AllLost(r);
        if (c.Maps.size() == 4) {  // the damaged map is said once, not again as missing from the order
            EXPECT_EQ(AllLost(r).find("not in the file"), std::string::npos) << AllLost(r);
        }
    }
}

// An old pack whose directory is gone and a file that is no pack: the scan
// finds the map texts in file order, or says there is nothing.
TEST(PackRecovery, ScansFilesWithoutReadableEntries) {
    TBytes old = BuildOldPack({{"info", InfoText("  1\r\n  0\r\n")}, {"001.mpp", MapText("One")}, {"002.mpp", MapText("Two", "0024")}});
    old[10] = 0xFF;  // HEADSTART past the end
    TMapPack refused;
    TMemoryStream s(old);
    ASSERT_FALSE(ReadOldPack(s, refused).Success);
    const TPackRecovery r = Recover(old);
    ASSERT_EQ(r.MapsFound, 2);
    EXPECT_EQ(r.Pack.MapList[0], MakeMapItem("One", "Somebody"));
    EXPECT_EQ(r.Pack.MapList[1], MakeMapItem("Two", "Somebody"));
    EXPECT_EQ(r.Pack.Maps[1].Get(0, 0), 4);

    const std::string text = "MAPX\r\nWI20\r\nnothing more";
    const TPackRecovery none = Recover(TBytes(text.begin(), text.end()));
    EXPECT_EQ(none.MapsFound, 0);
    EXPECT_NE(AllLost(none).find("A map text at offset 0 is damaged"), std::string::npos) << AllLost(none);
    EXPECT_EQ(Recover({}).MapsFound, 0);
}
