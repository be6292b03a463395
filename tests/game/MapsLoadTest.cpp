// Loading map packs into TMaps and starting a map.
#include <gtest/gtest.h>

#include "BlockImages.h"
#include "Compressor.h"
#include "Huffman.h"
#include "Image.h"
#include "Logger.h"
#include "PWMaps.h"
#include "PackFixture.h"
#include "QVStream.h"
#include "Sprite.h"
#include "VEV4HighLevel.h"

namespace {

class MapsLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The units are started in this order and ended in reverse order in TearDown.
        MyZStreamUnitStart();
        HuffmanUnitStart();
        CompressorUnitStart();
        VEV4HighLevelUnitStart();
        QVStreamUnitStart();
        Target = std::make_unique<TImage>(640, 480);
        // Sprites draw onto the global SpriteTarget, so it has to point at a live image before any
        // map creates sprites.
        SpriteTarget = Target.get();
        Maps.Images = &Blocks;
    }
    void TearDown() override {
        // The sprites are cleared while SpriteTarget is still set, and only then is the target
        // dropped.
        Maps.ClearSprites();
        SpriteTarget = nullptr;
        QVStreamUnitEnd();
        VEV4HighLevelUnitEnd();
        CompressorUnitEnd();
        HuffmanUnitEnd();
        MyZStreamUnitEnd();
    }
    std::vector<std::pair<std::string, std::string>> Maps3() {
        // There is no "003.mpp", so "004.mpp" sits after the first missing number and must never
        // be loaded.
        return {{"001.mpp", MapText({"", " *$"}, "First")},
                {"002.mpp", MapText({"", "  $ *"}, "Second")},
                {"004.mpp", MapText({}, "Fourth")},
                {"info", InfoText()}};
    }

    std::unique_ptr<TImage> Target;
    TSimpleBlockImages Blocks;
    TMaps Maps;
    const std::string Three = OwnFile("three.pw");
    const std::string Bad = OwnFile("bad.pw");
};

TEST_F(MapsLoadTest, LoadsMapsUpToTheFirstMissingNumber) {
    WritePack(Three, Maps3());
    TLogCapture cap;
    ASSERT_TRUE(Maps.Load(Three));
    // Only 001 and 002 count, because the gap at 003 ends the list.
    EXPECT_EQ(Maps.MapCount(), 2);
    EXPECT_EQ(Maps.MapName(0), "First");
    EXPECT_EQ(Maps.MapName(1), "Second");
    EXPECT_EQ(Maps.MapAuthor(1), "Author");
    EXPECT_EQ(Maps.PackName, "  Test Pack");  // taken as it stands
    EXPECT_EQ(Maps.PackAuthor, "  Tester");
    EXPECT_TRUE(cap.ContainsPart("(PWMapsUnit, TMaps.Load) Loading map file (" + Three + ")"));
    EXPECT_TRUE(cap.ContainsPart("(PWMapsUnit, TMaps.Load) 2 maps loaded."));
    EXPECT_EQ(Volumes->IndexOfVolume(Three), -1);  // unmounted again
}

TEST_F(MapsLoadTest, MissingFileIsAnError) {
    TLogCapture cap;
    EXPECT_FALSE(Maps.Load("nothere.pw"));
    EXPECT_TRUE(cap.ContainsPart("{PWMapsUnit, TMaps.Load} Can't open map file! (nothere.pw)"));
    EXPECT_EQ(Maps.MapCount(), 0);
}

struct BadPack {
    // The name becomes the suffix of the test's name through the lambda at the end of
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    // A part of the logged error that the refusal must produce; it is matched with ContainsPart,
    // not as a whole line.
    const char* message;
};

class BadPackTest : public MapsLoadTest, public ::testing::WithParamInterface<BadPack> {};

TEST_P(BadPackTest, PackIsRefused) {
    WritePack(Bad, GetParam().entries);
    TLogCapture cap;
    EXPECT_FALSE(Maps.Load(Bad));
    EXPECT_EQ(Maps.MapCount(), 0);
    EXPECT_TRUE(cap.ContainsPart(GetParam().message));
    // Even a refused pack must leave no volume mounted.
    EXPECT_EQ(Volumes->IndexOfVolume(Bad), -1);
    // Starting a map of the refused pack does nothing harmful.
    Maps.SetActive(0);
    Maps.Tick();
    Maps.Draw();
    // With no maps loaded, SetActive, Tick and Draw leave no current map.
    EXPECT_EQ(CurrentMap, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Packs, BadPackTest,
    ::testing::Values(BadPack{"NoMaps", {{"info", InfoText()}}, "Map pack holds no maps! ("},
                      BadPack{"NoInfo", {{"001.mpp", MapText({" *"})}}, "Map pack without info entry! ("},
                      BadPack{"FirstMapTooSmall",
                              {{"001.mpp", MapText({" *"}, "Small", 10, 8)}, {"info", InfoText()}},
                              "Map pack holds no maps!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapsLoadTest, FileThatIsNoArchiveIsRefused) {
    TMemoryStream junk;
    junk.WriteString("this is not a map pack at all");
    junk.SaveToFile(OwnFile("junk.pw"));
    TLogCapture cap;
    EXPECT_FALSE(Maps.Load(OwnFile("junk.pw")));
    EXPECT_EQ(Maps.MapCount(), 0);
}

TEST_F(MapsLoadTest, MapOfAnotherSizeEndsTheList) {
    WritePack(OwnFile("sizes.pw"), {{"001.mpp", MapText({" *"})},
                           {"002.mpp", MapText({" *"}, "Wide", 30, 13)},
                           {"003.mpp", MapText({" *"})},
                           {"info", InfoText()}});
    TLogCapture cap;
    ASSERT_TRUE(Maps.Load(OwnFile("sizes.pw")));
    // Map 002 is 30 x 13, so the list stops after 001 even though 003 has the right size.
    EXPECT_EQ(Maps.MapCount(), 1);
    EXPECT_TRUE(cap.ContainsPart("Map 002.mpp is 30 x 13 cells, not 20 x 13"));
}

TEST_F(MapsLoadTest, VariantsComeFromThePacksBlockList) {
    WritePack(OwnFile("blocks.pw"),
              {{"001.mpp", MapText({"$$$$$$$$$$$$$$$$$$$$", "00000000000000000000", " *"})},
               {"info", InfoText()},
               {"controls.ini", "[*Blocks]\r\nd1.tga,$1\r\nd2.tga,$2\r\nd3.tga,$3\r\nd4.tga,$4\r\n"
                                "b1.tga,01\r\nb2.tga,02\r\nx.tga,@1\r\nx.tga,.1\r\nx.tga,&1\r\n"}});
    ASSERT_TRUE(Maps.Load(OwnFile("blocks.pw")));
    // The result is pairs of a map character and a count: four '$' pictures, one each for '@', '.'
    // and '&', and two for '0'. The literal is split before "0" so that the escape before it stays
    // \x01 and is not read as \x010.
    EXPECT_EQ(Maps.VariantCounts, std::string("$\x04@\x01.\x01&\x01" "0\x02", 10));
    // Nine entries in the block list give nine pictures, the two that share x.tga included.
    EXPECT_EQ(Blocks.Count(), 9);
}

TEST_F(MapsLoadTest, VariantCountIsZeroWithoutAFirstPicture) {
    Blocks.AddStrip("$2", 1);
    Blocks.AddStrip("@1", 1);
    // Only "$2" and "@1" exist here.
    Maps.CountVariants();
    // Index 1 is the count after '$'. Without "$1" it is 0 even though "$2" exists.
    EXPECT_EQ(Maps.VariantCounts[1], 0);
    // Index 3 is the count after '@', which is 1 from "@1".
    EXPECT_EQ(Maps.VariantCounts[3], 1);
}

TEST_F(MapsLoadTest, SetActiveBuildsTheGridFromTheStoredLayer) {
    WritePack(Three, Maps3());
    ASSERT_TRUE(Maps.Load(Three));
    // Map index 1 is "Second", with a diamond at (2,1) and the player at (4,1).
    Maps.SetActive(1);
    Maps.FindPlayer();
    Maps.CountDiamonds();
    EXPECT_EQ(Maps.PlayerX, 4);
    EXPECT_EQ(Maps.PlayerY, 1);
    EXPECT_EQ(Maps.DiamondsLeft, 1);
    ASSERT_TRUE(Maps.CellSprites[2][1]);  // a sprite for the diamond (a placeholder picture)
    EXPECT_FALSE(Maps.CellSprites[4][1]);  // none for the player
    Maps.SetCode(2, 1, Cell::Explosion1);
    Maps.CellFlags[3][3] = 9;
    // SetActive rebuilds both the codes and the cell flags from the stored layer, so changes made
    // during play are undone.
    Maps.SetActive(1);  // a restart starts from the map as loaded
    EXPECT_EQ(Maps.Code(2, 1), '$');
    EXPECT_EQ(Maps.CellFlags[3][3], 0);
}

TEST_F(MapsLoadTest, InvalidMapNumberPlaysMapZero) {
    WritePack(Three, Maps3());
    ASSERT_TRUE(Maps.Load(Three));
    TLogCapture cap;
    // Only maps 0 and 1 exist, so 7 is out of range.
    Maps.SetActive(7);
    EXPECT_TRUE(cap.ContainsPart("[PWMapsUnit, TMaps.SetActive] Invalid map number! (7)"));
    EXPECT_TRUE(cap.ContainsPart("[PWMapsUnit, TMaps.SetActive] Using 0 instead..."));
    EXPECT_EQ(CurrentMap, Maps.Map(0));
}

TEST_F(MapsLoadTest, MapWithoutPlayerPutsThePlayerTopLeft) {
    WritePack(Three, Maps3());
    ASSERT_TRUE(Maps.Load(Three));
    Maps.SetActive(0);
    Maps.PlayerX = Maps.PlayerY = 5;
    // The player's stored tile at (1,1) is blanked. The earlier position of 5,5 must not survive:
    // FindPlayer falls back to (0,0).
    CurrentMap->SetStoredTile(1, 1, ' ');
    Maps.FindPlayer();
    EXPECT_EQ(Maps.PlayerX, 0);
    EXPECT_EQ(Maps.PlayerY, 0);
}

TEST_F(MapsLoadTest, MissingBlockPictureIsLoggedAndDrawnAsPlaceholder) {
    WritePack(Three, Maps3());
    ASSERT_TRUE(Maps.Load(Three));
    TLogCapture cap;
    Maps.SetActive(0);
    // Blocks is empty in this fixture, so the diamond's "$1" is reported as missing; its sprite is
    // still created and drawing must still work.
    EXPECT_TRUE(cap.ContainsPart("Image not found! ($1)."));
    ASSERT_TRUE(Maps.CellSprites[2][1]);
    Maps.Draw();
}

}  // namespace
