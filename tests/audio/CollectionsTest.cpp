// Sound effect and music collections and play lists loaded from INI text.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "IniFile.h"
#include "Logger.h"
#include "MusicCollection.h"
#include "Playlist.h"
#include "QVStream.h"
#include "WaveCollection.h"

namespace {

// Parses INI text from memory, so these tests need no INI file on disk.
TIniFile Ini(const std::string& text) {
    TMemoryStream s(text.data(), text.size());
    return TIniFile(s);
}

class TCollectionsTest : public TMixerTest {
protected:
    // Each test writes a fresh dc.wav holding 10000 and the module into the scratch folder before
    // loading.
    void SetUp() override {
        TMixerTest::SetUp();
        QVStreamUnitStart();
        WriteBytes("dc.wav", MakeDcWav(44100, 2000, 10000));
        WriteBytes("tune.mod", MakeMod());
    }
    void TearDown() override {
        QVStreamUnitEnd();
        TMixerTest::TearDown();
    }
    // Reads the volume that the layer holds for the item's sample, which is the value the master
    // volume changes.
    static float WaveVolume(const TWaveCollectionItem* item) {
        TSLSampleInfo info;
        EXPECT_TRUE(SL_SampleGetInfo(item->Wave->fWave, info));
        return info.Volume;
    }
};

// The list section names four effects: two complete ones, one whose section lacks File, and one
// with no section at all.
const char* const WavesIni =
    "[*Waves]\r\n"
    "EatSand\r\n"
    "Boom\r\n"
    "NoFile\r\n"
    "NoSection\r\n"
    "\r\n"
    "[Waves.EatSand]\r\n"
    "File=dc.wav\r\n"
    "Volume=50\r\n"
    "Pan=-100\r\n"
    "Frequency=22050\r\n"
    "Max=3\r\n"
    "[Waves.Boom]\r\n"
    "File=dc.wav\r\n"
    "Name=Explosion\r\n"
    "Looped=yes\r\n"
    "[Waves.NoFile]\r\n"
    "Volume=20\r\n";

}  // namespace

// Volume 50 becomes 0.5 and Pan -100 becomes -1, while Frequency and Max reach the layer as
// written. Only two of the four effects load.
TEST_F(TCollectionsTest, EffectsLoadWithTheirOwnSettings) {
    TLogCapture cap;
    TWaveCollection waves;
    TIniFile ini = Ini(WavesIni);
    waves.Load(ini, "Waves");
    ASSERT_EQ(waves.Count(), 2);

    TWaveCollectionItem* sand = waves.Find("EatSand");
    ASSERT_NE(sand, nullptr);
    EXPECT_FLOAT_EQ(sand->Volume, 0.5f);
    TSLSampleInfo info;
    ASSERT_TRUE(SL_SampleGetInfo(sand->Wave->fWave, info));
    EXPECT_FLOAT_EQ(info.Volume, 0.5f);
    EXPECT_FLOAT_EQ(info.Pan, -1.0f);
    EXPECT_EQ(info.Frequency, 22050);
    EXPECT_EQ(info.Max, 3);
    EXPECT_EQ(info.Flags & SL_SAMPLE_LOOP, 0u);

    // The Name key renames the effect; defaults: full volume, centre, 44100 Hz, one channel.
    EXPECT_EQ(waves.Find("Boom"), nullptr);
    TWaveCollectionItem* boom = waves.Find("Explosion");
    ASSERT_NE(boom, nullptr);
    ASSERT_TRUE(SL_SampleGetInfo(boom->Wave->fWave, info));
    EXPECT_FLOAT_EQ(info.Volume, 1.0f);
    EXPECT_FLOAT_EQ(info.Pan, 0.0f);
    EXPECT_EQ(info.Frequency, 44100);
    EXPECT_EQ(info.Max, 1);
    EXPECT_NE(info.Flags & SL_SAMPLE_LOOP, 0u);

    // Played by name, the effect comes out of the left side at half volume.
    sand->Wave->Play();
    auto out = MixFrames(4);
    EXPECT_EQ(out[0], 5000);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(waves.Find("eatsand"), nullptr);  // names match exactly
}

// A missing section is logged as not found and then also as lacking a file. A section without File
// logs only the second message.
TEST_F(TCollectionsTest, EffectsWithoutFileOrSectionAreReportedAndLeftOut) {
    TLogCapture cap;
    TWaveCollection waves;
    TIniFile ini = Ini(WavesIni);
    waves.Load(ini, "Waves");
    const std::string src = "[WaveCollectionUnit, TWaveCollection.LoadItem] ";
    EXPECT_TRUE(cap.Contains(src + "File not specified! (Waves.NoFile)"));
    EXPECT_FALSE(cap.Contains(src + "Item not found! (Waves.NoFile)"));
    EXPECT_TRUE(cap.Contains(src + "Item not found! (Waves.NoSection)"));
    EXPECT_TRUE(cap.Contains(src + "File not specified! (Waves.NoSection)"));
    EXPECT_EQ(waves.Find("NoFile"), nullptr);
    EXPECT_EQ(waves.Find("NoSection"), nullptr);
    EXPECT_EQ(waves.Count(), 2);
}

// Load needs a list section, written with a leading star. A missing section and a plain key
// section each log a message and load nothing.
TEST_F(TCollectionsTest, EffectListMustBeAListSection) {
    struct TCase {
        const char* Text;
        const char* Line;
    } cases[] = {
        {"[Other]\r\nA=1\r\n", "{WaveCollectionUnit, TWaveCollection.Load} Section not found in INI file+ (Waves)"},
        {"[Waves]\r\nA=1\r\n", "{WaveCollectionUnit, TWaveCollection.Load} Section type must be List! (Waves)"},
    };
    for (const auto& c : cases) {
        TLogCapture cap;
        TWaveCollection waves;
        TIniFile ini = Ini(c.Text);
        waves.Load(ini, "Waves");
        EXPECT_TRUE(cap.Contains(c.Line)) << c.Line;
        EXPECT_EQ(waves.Count(), 0);
    }
}

// A Max value that is not a number drops only that effect and names its section in the log. B
// still loads.
TEST_F(TCollectionsTest, EffectWithANumberThatIsNoNumberIsLeftOut) {
    TLogCapture cap;
    TWaveCollection waves;
    TIniFile ini = Ini("[*W]\r\nA\r\nB\r\n[W.A]\r\nFile=dc.wav\r\nMax=lots\r\n[W.B]\r\nFile=dc.wav\r\n");
    waves.Load(ini, "W");
    EXPECT_EQ(waves.Find("A"), nullptr);
    EXPECT_NE(waves.Find("B"), nullptr);
    EXPECT_TRUE(cap.ContainsPart("(W.A)"));
}

// The master volume is clamped to 0..1, and each effect's layer volume becomes its own volume
// times the master. So 0.5 gives 0.5 x 0.5 = 0.25 for EatSand, -1 gives 0, and the last case
// restores full volume.
TEST_F(TCollectionsTest, MasterVolumeScalesEachEffectsOwnVolume) {
    TWaveCollection waves;
    TIniFile ini = Ini(WavesIni);
    waves.Load(ini, "Waves");
    struct TCase {
        float Master, Stored, Sand, Boom;
    } cases[] = {
        {1.5f, 1.0f, 0.5f, 1.0f},
        {0.5f, 0.5f, 0.25f, 0.5f},
        {-1.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Master);
        waves.SetMasterVolume(c.Master);
        EXPECT_FLOAT_EQ(waves.MasterVolume, c.Stored);
        EXPECT_FLOAT_EQ(WaveVolume(waves.Find("EatSand")), c.Sand);
        EXPECT_FLOAT_EQ(WaveVolume(waves.Find("Explosion")), c.Boom);
    }
}

// The collection loads from a file name. Leaving the block destroys both items, and each logs its
// name.
TEST_F(TCollectionsTest, EffectsLoadFromAnIniFileAndLogTheirDestruction) {
    WriteText("effects.ini", WavesIni);
    TLogCapture cap;
    {
        TWaveCollection waves;
        waves.Load("effects.ini", "Waves");
        EXPECT_EQ(waves.Count(), 2);
    }
    EXPECT_TRUE(cap.Contains("<WaveCollectionUnit, TWaveCollectionItem.Destroy> Destroying wave EatSand"));
    EXPECT_TRUE(cap.Contains("<WaveCollectionUnit, TWaveCollectionItem.Destroy> Destroying wave Explosion"));
    // A missing INI file is an empty one.
    TWaveCollection none;
    none.Load("no-such.ini", "Waves");
    EXPECT_EQ(none.Count(), 0);
}

// NumberOfSongs=8 visits Song1 to Song8 and ignores Song9. The items end up in reverse order with
// Song8 first, and ListSongs counts from 1.
TEST_F(TCollectionsTest, NumberedMusicListsInReverse) {
    std::string text = "[Music]\r\nNumberOfSongs=8\r\n";
    for (int k = 1; k <= 8; ++k) {
        text += "[Music.Song" + std::to_string(k) + "]\r\nFile=tune.mod\r\nName=N" + std::to_string(k) + "\r\n";
        if (k == 4) text += "Title=Fourth\r\nAuthor=Someone\r\n";
    }
    text += "[Music.Song9]\r\nFile=tune.mod\r\n";  // beyond NumberOfSongs
    TIniFile ini = Ini(text);
    TLogCapture cap;
    TMusicCollection music;
    music.Load(ini, "Music");
    ASSERT_EQ(music.Count(), 8);
    EXPECT_EQ(music.Item(0)->Name, "N8");
    EXPECT_EQ(music.Item(7)->Name, "N1");
    music.ListSongs();
    EXPECT_TRUE(cap.Contains("< Trace > MusicCollection listing starts."));
    EXPECT_TRUE(cap.Contains("< Trace > 1. N8"));
    EXPECT_TRUE(cap.Contains("< Trace > 8. N1"));
    EXPECT_TRUE(cap.Contains("< Trace > MusicCollection listing ends."));
    const TMusicCollectionItem* four = music.Find("N4");
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->Title, "Fourth");
    EXPECT_EQ(four->Author, "Someone");
    // Without Title or Author, a numbered song gets SongN and Mr.Anonymous, and OriginalFilename
    // is also SongN.
    const TMusicCollectionItem* two = music.Find("N2");
    EXPECT_EQ(two->Title, "Song2");
    EXPECT_EQ(two->Author, "Mr.Anonymous");
    EXPECT_EQ(two->OriginalFilename, "Song2");
}

TEST_F(TCollectionsTest, NumberedMusicDefaultsAndSkippedSongs) {
    // Song 2 has no file and is skipped silently; song 1's name defaults to its
    // title, the title to "Song1". A huge count only visits the sections there are.
    TIniFile ini = Ini(
        "[Music]\r\nNumberOfSongs=2000000000\r\n[Music.Song1]\r\nFile=tune.mod\r\n[Music.Song2]\r\nTitle=X\r\n"
        "[Music.Song07]\r\nFile=tune.mod\r\n");
    TLogCapture cap;
    TMusicCollection music;
    // One song loads: Song2 lacks a file and Song07 is not picked up.
    music.Load(ini, "Music");
    ASSERT_EQ(music.Count(), 1);
    EXPECT_EQ(music.Item(0)->Name, "Song1");
    EXPECT_FALSE(cap.ContainsPart("Music.Song2"));
    // A count that is not a number loads nothing and says so.
    TIniFile bad = Ini("[Music]\r\nNumberOfSongs=many\r\n[Music.Song1]\r\nFile=tune.mod\r\n");
    TMusicCollection none;
    none.Load(bad, "Music");
    EXPECT_EQ(none.Count(), 0);
    EXPECT_TRUE(cap.ContainsPart("{MusicCollectionUnit, TMusicCollection.Load}"));
}

// A list-form song takes its name from the list and its title from the name, with Mr.Anonymous and
// Unknown as defaults. Song c has no File and is left out.
TEST_F(TCollectionsTest, ListFormMusicUsesItsOwnDefaults) {
    TIniFile ini = Ini(
        "[*Music]\r\na\r\nb\r\nc\r\n\r\n[Music.a]\r\nFile=tune.mod\r\n[Music.b]\r\nFile=tune.mod\r\nName=Bee\r\n"
        "Title=The B song\r\n[Music.c]\r\nTitle=no file\r\n");
    TMusicCollection music;
    music.Load(ini, "Music");
    ASSERT_EQ(music.Count(), 2);
    const TMusicCollectionItem* a = music.Item(0);
    EXPECT_EQ(a->Name, "a");
    EXPECT_EQ(a->Title, "a");
    EXPECT_EQ(a->Author, "Mr.Anonymous");
    EXPECT_EQ(a->OriginalFilename, "Unknown");
    EXPECT_EQ(music.Item(1)->Name, "Bee");
    EXPECT_EQ(music.Item(1)->Title, "The B song");
    // Find matches the Name key, not the list entry.
    EXPECT_EQ(music.Find("b"), nullptr);
    EXPECT_NE(music.Find("Bee"), nullptr);
}

// A new collection starts at 1. Each value is clamped and then applied to the channel of every
// loaded song.
TEST_F(TCollectionsTest, MusicMasterVolumeIsClampedAndSetOnEverySong) {
    TIniFile ini = Ini("[*Music]\r\na\r\nb\r\n[Music.a]\r\nFile=tune.mod\r\n[Music.b]\r\nFile=tune.mod\r\n");
    TLogCapture cap;
    {
        TMusicCollection music;
        EXPECT_FLOAT_EQ(music.MasterVolume, 1.0f);
        music.Load(ini, "Music");
        for (float v : {1.5f, 0.3f, -2.0f}) {
            music.SetMasterVolume(v);
            const float expected = v > 1 ? 1.0f : v < 0 ? 0.0f : v;
            EXPECT_FLOAT_EQ(music.MasterVolume, expected);
            for (int i = 0; i < music.Count(); ++i) {
                float got = -1;
                ASSERT_TRUE(SL_ChannelGetVolume(music.Item(i)->Music->fMusic, got));
                EXPECT_FLOAT_EQ(got, expected);
            }
        }
    }
    EXPECT_TRUE(cap.Contains("<MusicCollectionUnit, TMusicCollectionItem.Destroy> Destroying music a"));
}

// Effect names are cut to 64 characters and song names to 24.
TEST_F(TCollectionsTest, LongNamesAreCut) {
    const std::string longName(80, 'w');
    TIniFile ini = Ini("[*W]\r\n" + longName + "\r\n[W." + longName + "]\r\nFile=dc.wav\r\n[*M]\r\n" + longName +
                       "\r\n[M." + longName + "]\r\nFile=tune.mod\r\n");
    TWaveCollection waves;
    waves.Load(ini, "W");
    ASSERT_EQ(waves.Count(), 1);
    EXPECT_EQ(waves.Item(0)->Name, longName.substr(0, 64));
    TMusicCollection music;
    music.Load(ini, "M");
    ASSERT_EQ(music.Count(), 1);
    EXPECT_EQ(music.Item(0)->Name, longName.substr(0, 24));
}

// ---------------------------------------------------------------- play lists

TEST(PlayList, CurrentNextAndPreviousWrap) {
    // An empty list has no current song, and Next and Previous leave Current at 0.
    TPlayList list("InGame");
    EXPECT_EQ(list.Current, 0);
    EXPECT_EQ(list.CurrentSong(), "");  // empty list
    list.Next();
    list.Previous();
    EXPECT_EQ(list.CurrentSong(), "");
    list = TPlayList("InGame");
    for (const char* s : {"b", "c", "d"}) list.Add(s);
    EXPECT_EQ(list.CurrentSong(), "b");
    list.SetCurrent(2);
    EXPECT_EQ(list.CurrentSong(), "d");
    list.Next();
    EXPECT_EQ(list.Current, 0);  // after the last: the first
    list.Previous();
    EXPECT_EQ(list.Current, 2);  // before the first: the last
    // Indexes outside 0..Count-1 are ignored, so Current stays at 2.
    for (int bad : {-1, 3, 100}) {
        list.SetCurrent(bad);
        EXPECT_EQ(list.Current, 2);
    }
    // 5 % 3 = 2, which selects d.
    list.SetCurrent(5 % list.Count());
    EXPECT_EQ(list.CurrentSong(), "d");
}

// The list section names four lists, and each is read from its own star section. Empty gives a
// list with no songs.
TEST(PlayLists, LoadBuildsEveryListAndFindMatchesExactly) {
    TIniFile ini = Ini(
        "[*PlayLists]\r\nList\r\nInGame\r\nMapEnd\r\nEmpty\r\n\r\n"
        "[*PlayLists.List]\r\na\r\n\r\n[*PlayLists.InGame]\r\nb\r\nc\r\nd\r\ne\r\nf\r\n\r\n"
        "[*PlayLists.MapEnd]\r\ng\r\n[*PlayLists.Empty]\r\n");
    TPlayLists lists;
    lists.Load(ini, "PlayLists");
    ASSERT_EQ(lists.Count(), 4);
    TPlayList* game = lists.Find("InGame");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->Songs, (std::vector<std::string>{"b", "c", "d", "e", "f"}));
    // Find is case-sensitive.
    EXPECT_EQ(lists.Find("ingame"), nullptr);
    EXPECT_EQ(lists.Find("INGAME"), nullptr);
    EXPECT_EQ(lists.Find("List")->CurrentSong(), "a");
    EXPECT_EQ(lists.Find("Empty")->Count(), 0);
    // 5 % 5 = 0, which selects b.
    game->SetCurrent(5 % game->Count());
    EXPECT_EQ(game->CurrentSong(), "b");
}

// Each unit's start creates its global, and its end frees the global and sets it back to null. The
// ends run in reverse order.
TEST(PlayLists, GlobalsAreMadeAndFreedByTheirUnits) {
    WaveCollectionUnitStart();
    MusicCollectionUnitStart();
    PlaylistUnitStart();
    EXPECT_NE(WaveCollection, nullptr);
    EXPECT_NE(MusicCollection, nullptr);
    EXPECT_NE(PlayLists, nullptr);
    PlaylistUnitEnd();
    MusicCollectionUnitEnd();
    WaveCollectionUnitEnd();
    EXPECT_EQ(WaveCollection, nullptr);
    EXPECT_EQ(MusicCollection, nullptr);
    EXPECT_EQ(PlayLists, nullptr);
}
