// Image collections: names, description lines, the list forms and the
// diagnostics.
#include <cstdio>

#include "FontTestSupport.h"
#include "ImageCollection.h"
#include "Logger.h"
#include "Toolbox.h"

using namespace fonttest;

namespace {

// Fixture that writes three small TGA files before each test; because their widths differ (grass
// 4, rock 3, strip 8), a test can tell which file backs a name by checking Width().
class ImageCollectionTest : public GraphicsUnits {
protected:
    void SetUp() override {
        GraphicsUnits::SetUp();
        TPic grass(4, 2, 0x00FF00);
        // Pixel (0,0) is black, so the mask tests expect 0 there and 1 at (1,0), and the mirrored
        // image expects the black pixel to move to (3,0).
        grass.At(0, 0) = 0;
        WriteBytes("ic_grass.tga", Tga24(grass));
        WriteBytes("ic_rock.tga", Tga24(TPic(3, 3, 0x808080)));
        // Two frames of 4 x 2: red, then blue.
        TPic strip(8, 2, 0xFF0000);
        // Columns 4 to 7 of both rows become blue, so the second frame of the strip is blue and
        // the first stays red.
        for (int y = 0; y < 2; ++y)
            for (int x = 4; x < 8; ++x) strip.At(x, y) = 0x0000FF;
        WriteBytes("ic_strip.tga", Tga24(strip, {2, 0x10}));
    }
    // Collects the names in index order, so comparing the result also checks the collection's sort
    // order.
    static std::vector<std::string> Names(const TImageCollection& c) {
        std::vector<std::string> n;
        for (int i = 0; i < c.Count(); ++i) n.push_back(c.Names(i));
        return n;
    }
    // gtest builds a new fixture for each test, so every test starts with an empty collection.
    TImageCollection IC;
};

TEST_F(ImageCollectionTest, NamesAreSortedAndFoundWithoutRegardToCase) {
    IC.Load(std::vector<std::string>{"ic_grass.tga,Grass", "ic_rock.tga,@1", "ic_strip.tga,@1 ", "ic_rock.tga,zeta",
                                     "ic_rock.tga,Alpha"});
    // "@1" sorts before "@1 " because a name sorts before a longer name it is a prefix of.
    EXPECT_EQ(Names(IC), (std::vector<std::string>{"@1", "@1 ", "Alpha", "Grass", "zeta"}));
    ASSERT_NE(IC.FindImage("grass"), nullptr);
    EXPECT_EQ(IC.FindImage("grass")->Width(), 4);
    EXPECT_EQ(IC.FindImage("GRASS"), IC.FindImage("Grass"));
    // A trailing blank is part of the name.
    EXPECT_EQ(IC.FindImage("@1")->Width(), 3);
    // The strip is loaded without a frame selector, so the whole 8-pixel-wide picture is kept.
    EXPECT_EQ(IC.FindImage("@1 ")->Width(), 8);
    // IndexOf also ignores case; "zeta" is last of the five sorted names, at index 4.
    EXPECT_EQ(IC.IndexOf("ZETA"), 4);

    TLogCapture cap;
    // A miss in IndexOf returns -1 without logging, while FindImage and Find each log the name
    // they could not find.
    EXPECT_EQ(IC.IndexOf("nope"), -1);
    EXPECT_TRUE(cap.Lines().empty());
    EXPECT_EQ(IC.FindImage("nope"), nullptr);
    EXPECT_TRUE(cap.Contains("(ImageCollectionUnit, TImageCollection.Find) Image not found! (nope)."));
    EXPECT_EQ(IC.Find("@2"), nullptr);
    EXPECT_TRUE(cap.Contains("(ImageCollectionUnit, TImageCollection.Find) Image not found! (@2)."));
}

TEST_F(ImageCollectionTest, TheLaterLineOfOneNameWins) {
    // Loading a second line whose name differs only in case replaces the first item. The count
    // stays 1, the new spelling is kept, and the old item is destroyed.
    IC.AddImageEx("ic_grass.tga,Grass");
    TLogCapture cap;
    EXPECT_TRUE(IC.AddImageEx("ic_rock.tga,GRASS"));
    EXPECT_EQ(IC.Count(), 1);
    EXPECT_EQ(IC.FindImage("grass")->Width(), 3);
    EXPECT_EQ(IC.Names(0), "GRASS");
    EXPECT_TRUE(cap.Contains("<ImageCollectionUnit, TImageCollectionItem.Destroy> Destroying ICItem: Grass"));
}

TEST_F(ImageCollectionTest, DescriptionLines) {
    struct {
        const char* Line;
        bool Added;
        const char* Name;
        int Width;  // 0: no surface
        bool Keyed, Masked;
    } cases[] = {
        {"", false, nullptr, 0, false, false},
        {"    ", false, nullptr, 0, false, false},
        {"ic_grass.tga,Name,*", true, "Name", 4, false, true},
        {"ic_grass.tga,Other,x", true, "Other", 4, false, false},
        {"ic_grass.tga,Third,", true, "Third", 4, false, false},
        {".ic_grass.tga,Keyed", true, "Keyed", 4, true, false},
        {".ic_grass.tga,KeyMask,*", true, "KeyMask", 4, true, true},
        {"ic_strip.tga[1],Frame", true, "Frame", 4, false, false},
        {"ic_grass.tga:H,Mirrored", true, "Mirrored", 4, false, false},
        {" ic_grass.tga,Blank", true, "Blank", 0, false, false},  // the file " ic_grass.tga" does not exist
        {"missing.tga,Gone", true, "Gone", 0, false, false},
        {"NoComma", true, "NoComma", 0, false, false},
    };
    // All cases share one collection, so each case uses a different name.
    for (auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.Line + "'");
        const int before = IC.Count();
        // Empty and blank lines add nothing. A missing file, a leading blank in the file name, or
        // a line with no comma still adds an item, but its image has width 0.
        EXPECT_EQ(IC.AddImageEx(c.Line), c.Added);
        if (!c.Added) {
            EXPECT_EQ(IC.Count(), before);
            continue;
        }
        TImageCollectionItem* item = IC.Find(c.Name);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->Image, nullptr);
        EXPECT_EQ(item->Image->Width(), c.Width);
        // The colour-key flag can only be read when a surface exists, so zero-width items skip
        // this check.
        if (c.Width) {
            EXPECT_EQ((item->Image->Surface->flags & SDL_SRCCOLORKEY) != 0, c.Keyed);
        }
        // Only a "*" third field gives a mask; "x" and an empty third field do not.
        EXPECT_EQ(item->Mask != nullptr, c.Masked);
        if (item->Mask) {
            EXPECT_EQ(item->Mask->Width, 4);
            EXPECT_EQ(item->Mask->At(0, 0), 0);  // black
            EXPECT_EQ(item->Mask->At(1, 0), 1);
        }
    }
    // "[1]" picks the second frame, the blue one. The item is still marked Animated but holds one
    // frame.
    EXPECT_TRUE(IC.FindImage("Frame")->Animated);
    EXPECT_EQ(IC.FindImage("Frame")->FrameCount, 1);
    EXPECT_EQ(Rgb(IC.FindImage("Frame"), 0, 0), 0x0000FFu);
    EXPECT_EQ(Rgb(IC.FindImage("Mirrored"), 0, 0), 0x00FF00u);
    // ":H" mirrors the image horizontally, so the black pixel at (0,0) of the 4-wide grass appears
    // at (3,0).
    EXPECT_EQ(Rgb(IC.FindImage("Mirrored"), 3, 0), 0u);
}

TEST_F(ImageCollectionTest, QuestionMarkLinesAreRefused) {
    // A leading "?" is refused whether or not a "." comes before it, and nothing is added.
    for (const char* line : {"?script,X", ".?script,Y"}) {
        SCOPED_TRACE(line);
        TLogCapture cap;
        EXPECT_FALSE(IC.AddImageEx(line));
        EXPECT_TRUE(cap.Contains("[ImageCollectionUnit, TImageCollection.AddImageEx] QVScript not supported. Use "
                                 "TImageCollectionIP to access QVScript."));
    }
    EXPECT_EQ(IC.Count(), 0);
}

TEST_F(ImageCollectionTest, AddAndAssignMask) {
    // Add accepts either an owned image or a file name; both are then found without regard to
    // case.
    IC.Add(std::make_unique<TImage>(5, 5), "Made");
    IC.Add(std::string("ic_rock.tga"), "Loaded");
    EXPECT_EQ(IC.FindImage("made")->Width(), 5);
    EXPECT_EQ(IC.FindImage("loaded")->Width(), 3);
    // AssignMask finds its target without regard to case; the mask built with value 7 reads 7 at
    // an inside pixel of the grey rock.
    IC.AssignMask("LOADED", TMask::CreateFromImage(IC.FindImage("Loaded"), 7));
    EXPECT_EQ(IC.Find("Loaded")->Mask->At(1, 1), 7);
    TLogCapture cap;
    // An unknown name only logs an error; the rest of this test does not depend on its result.
    IC.AssignMask("Absent", TMask::CreateFromImage(IC.FindImage("Loaded"), 7));
    EXPECT_TRUE(cap.Contains("(ImageCollectionUnit, TImageCollection.AssignMask) Image not found! (Absent)."));
    IC.Clear();
    EXPECT_EQ(IC.Count(), 0);
}

TEST_F(ImageCollectionTest, PlainListStopsAtEndMarker) {
    struct {
        std::string Text;
        std::vector<std::string> Names;
    } cases[] = {
        {"ic_grass.tga,A\r\nic_rock.tga,B\r\n!END\r\nic_strip.tga,C\r\n", {"A", "B"}},
        {"ic_grass.tga,A\nic_rock.tga,B\n\nic_strip.tga,C", {"A", "B", "C"}},
        {"ic_grass.tga,A\r\n!end\r\n !END\r\n", {" !END", "!end", "A"}},
        {"", {}},
    };
    // "!END" stops the plain list only on an exact match, so "!end" and " !END" become names.
    // Empty lines are skipped, and either CRLF or LF ends a line.
    for (auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The cases share one collection, so it is emptied before each case.
        IC.Clear();
        TMemoryStream m(c.Text.data(), c.Text.size());
        TLogCapture cap;
        IC.Load(m);
        EXPECT_TRUE(cap.Contains("<ImageCollectionUnit, TImageCollection.Load> LoadListV1"));
        EXPECT_EQ(Names(IC), c.Names);
    }
}

TEST_F(ImageCollectionTest, IniFormReadsTheGfxListSection) {
    const std::string text =
        "[*gfxlist]\r\nic_grass.tga,A\r\n; a comment\r\nic_rock.tga,B\r\n\r\n[*Other]\r\nic_strip.tga,C\r\n";
    // Text that opens with "[*gfxlist]" is read as the INI form. Only that section is used; ";"
    // lines and the following "[*Other]" section are skipped.
    TMemoryStream m(text.data(), text.size());
    TLogCapture cap;
    IC.Load(m);
    EXPECT_TRUE(cap.Contains("<ImageCollectionUnit, TImageCollection.Load> LoadListV2"));
    EXPECT_EQ(Names(IC), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ImageCollectionTest, LoadFromFilesAndSections) {
    WriteText("list.txt", "ic_grass.tga,A\r\n!END\r\n");
    WriteText("blocks.ini", "[*Blocks]\r\nic_rock.tga,@1\r\n.ic_grass.tga,.1\r\n\r\n[Plain]\r\nkey=value\r\n");
    TLogCapture cap;
    IC.Load(std::string("list.txt"));
    EXPECT_TRUE(cap.Contains("<ImageCollectionUnit, TImageCollection.Load> Filename=list.txt"));
    // A missing list file adds nothing; the final count of 3 comes from list.txt and the Blocks
    // section.
    IC.Load(std::string("absent.txt"));
    IC.Load("blocks.ini", "Blocks");
    // ".1" is the item name; the "." on ".ic_grass.tga" belongs to the file field.
    EXPECT_EQ(Names(IC), (std::vector<std::string>{".1", "@1", "A"}));
    for (const char* section : {"Plain", "Nowhere"}) {
        // A section without "*" and a section that does not exist both give the same error, which
        // shows the section name with "*" added.
        IC.Load("blocks.ini", section);
        EXPECT_TRUE(cap.Contains("[ImageCollectionUnit, TImageCollection.Load] Invalid section type! [*" +
                                 std::string(section) + "]"));
    }
    EXPECT_EQ(IC.Count(), 3);
}

TEST_F(ImageCollectionTest, ListAndSaveItems) {
    IC.Load(std::vector<std::string>{"ic_rock.tga,@1", "ic_strip.tga,Anim", "missing.tga,Gone"});
    TLogCapture cap;
    IC.ListItems();
    // Each item is listed with its index, name, size and Anim flag; the strip loaded whole shows
    // Anim=-1 and the missing file shows 0x0.
    const std::vector<std::string> expected = {
        "(ImageCollectionUnit, TImageCollection.ListItems) Imagecollection listing starts...",
        "< Trace >   0. @1 (3x3,Anim=0)",
        "< Trace >   1. Anim (8x2,Anim=-1)",
        "< Trace >   2. Gone (0x0,Anim=0)",
        "(ImageCollectionUnit, TImageCollection.ListItems) Imagecollection listing ends...",
    };
    EXPECT_EQ(cap.Lines(), expected);

    // Old output files are removed first, so the FileExists checks reflect only this call.
    for (const char* f : {"IC_000.bmp", "IC_001.bmp", "IC_002.bmp"}) std::remove(f);
    // Each item with a surface is written as IC_ plus its three-digit index plus ".bmp"; no
    // temporary file may remain afterwards.
    IC.SaveItems();
    TRawPicture saved;
    saved.ReadBMP("IC_001.bmp");
    EXPECT_EQ(saved.Width, 8);
    // Pixel (5,1) lies in the blue half of the 8-pixel-wide strip.
    EXPECT_EQ(saved.PixelBGR(5, 1), 0x0000FFu);
    EXPECT_TRUE(FileExists("IC_000.bmp"));
    EXPECT_FALSE(FileExists("IC_002.bmp"));  // no surface, nothing to save
    EXPECT_FALSE(FileExists("IC_001.bmp.tmp"));
}

TEST(ImageCollectionUnit, StartCreatesAndEndFreesTheGlobal) {
    // The start call creates the empty global collection, and the end call frees it and sets it
    // back to nullptr.
    ImageCollectionUnitStart();
    ASSERT_NE(ImageCollection, nullptr);
    EXPECT_EQ(ImageCollection->Count(), 0);
    ImageCollectionUnitEnd();
    EXPECT_EQ(ImageCollection, nullptr);
}

}  // namespace
