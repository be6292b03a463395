// The screens on SDL's dummy drivers: video with frame pacing off, a sound
// layer without device, fonts whose every character has its own pattern,
// black block pictures, three play lists of a small test module, a player
// registry in the scratch folder, and a frame hook that plays a key script.
#pragma once

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../audio/AudioTestSupport.h"
#include "../PackFixture.h"
#include "BlockImages.h"
#include "Compressor.h"
#include "FontCollection.h"
#include "Fonts.h"
#include "Huffman.h"
#include "Image.h"
#include "Logger.h"
#include "MusicCollection.h"
#include "PWMaps.h"
#include "PWScreens.h"
#include "PlayerReg.h"
#include "Playlist.h"
#include "QVMouse.h"
#include "QVStream.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "SetupCommand.h"
#include "SoundLayer.h"
#include "Sprite.h"
#include "Stream.h"
#include "VEV4HighLevel.h"

// A QVR cell font of 8 x 16 cells in which every character code draws a
// pattern of its own (its bits, then their complement), so that a text's
// pixels tell which text was printed.
inline void WriteCodeFont(const std::string& fileName) {
    std::vector<uint8_t> b = {'Q', 'V', 'A', 'R', 0, 8, 16};
    for (int c = 0; c < 256; c++)
        for (int row = 0; row < 16; row++) b.push_back(static_cast<uint8_t>(row < 8 ? c : ~c));
    TMemoryStream m(b);
    m.SaveToFile(fileName);
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        MyZStreamUnitStart();
        HuffmanUnitStart();
        CompressorUnitStart();
        VEV4HighLevelUnitStart();
        QVStreamUnitStart();
        RawPictureUnitStart();
        ImageUnitStart();
        QV_SDLUnitStart();
        SpriteUnitStart();
        SetupCommandUnitStart();
        FontCollectionUnitStart();
        QVMouseUnitStart();
        PlaylistUnitStart();
        MusicCollectionUnitStart();
        std::remove("screens.vmu");
        PlayerRegFileName = "screens.vmu";
        PlayerRegistryUnitStart();
        FramePacing = false;
        InitVideo(640, 480, 32, VIDEO_BACKSURFACE);
        ASSERT_NE(BackImage, nullptr);
        ImageDepth = 32;
        std::srand(7);

        // Nine fonts, each in a colour of its own; the ninth is "Anti".
        WriteCodeFont("code.qvr");
        for (int i = 0; i < 9; i++) {
            auto font = std::make_unique<TQVRFont>("code.qvr");
            ASSERT_TRUE(font->Valid());
            font->SetColor(30 + 25 * i, 255 - 20 * i, 100 + 10 * i);
            font->SetColorKey(0, 0, 0);
            FontCollection->Add(std::move(font), i == 8 ? "Anti" : "Font" + std::to_string(i));
        }

        for (const char* name : {"$1", "@1", "&1", "01", ".1", "#", "%", "=", "*U", "*D", "*L", "*R"})
            Blocks.AddStrip(name, 1);
        for (const char* name : {"!", "!1", "!2"}) Blocks.AddStrip(name, 4);
        Blocks.AddStrip("X", 5);
        for (const char* name : {"<", ">", "<2", ">2"}) Blocks.AddStrip(name, 2);
        Maps.Images = &Blocks;
        GameMaps = &Maps;

        ASSERT_TRUE(SL_Init(44100, TSLDevice::NoSound));
        WriteBytes("tune.mod", MakeMod());
        for (const char* list : {"InGame", "MapEnd", "GameEnd"}) PlayLists->Lists.push_back(std::make_unique<TPlayList>(list));
        for (int i = 0; i < 5; i++) AddSong("InGame", "level" + std::to_string(i));
        AddSong("MapEnd", "done");
        AddSong("GameEnd", "finale");

        ScreenFrameHook = [this] {
            Frame++;
            if (OnFrame) OnFrame(Frame);
        };
    }

    void TearDown() override {
        ScreenFrameHook = nullptr;
        OptionsScreenHook = nullptr;
        GameMaps = nullptr;
        Maps.ClearSprites();
        MusicCollection->Clear();
        SL_Free();
        PlayerRegistryUnitEnd();
        PlayerRegFileName = "Pebblewick.vmu";
        MusicCollectionUnitEnd();
        PlaylistUnitEnd();
        QVMouseUnitEnd();
        FontCollectionUnitEnd();
        SetupCommandUnitEnd();
        if (ScreenImage) Finalize();
        QV_SDLUnitEnd();
        QVStreamUnitEnd();
        VEV4HighLevelUnitEnd();
        CompressorUnitEnd();
        HuffmanUnitEnd();
        MyZStreamUnitEnd();
    }

    void AddSong(const std::string& list, const std::string& name) {
        PlayLists->Find(list)->Add(name);
        auto item = std::make_unique<TMusicCollectionItem>();
        item->Name = name;
        item->Music = std::make_unique<TMusic>("tune.mod");
        ASSERT_NE(item->Music->fMusic, 0u);
        MusicCollection->Items.push_back(std::move(item));
    }
    static bool Playing(const std::string& song) {
        TMusicCollectionItem* item = MusicCollection->Find(song);
        return item && item->Music && SL_ChannelIsPlaying(item->Music->fMusic);
    }

    // A map of 20 x 13 cells from text rows (floor row steel).
    static std::unique_ptr<TXMap> MakeMap(const std::vector<std::string>& rows, const std::string& name = "Map",
                                          const std::string& author = "Author") {
        auto map = std::make_unique<TXMap>();
        map->SetSize(MAP_COLUMNS, MAP_FILE_ROWS);
        for (int y = 0; y < MAP_FILE_ROWS; y++)
            for (int x = 0; x < MAP_COLUMNS; x++) {
                char c = y == MAP_ROWS ? '%' : ' ';
                if (y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size())) c = rows[y][x];
                map->SetStoredTile(x, y, static_cast<uint8_t>(c));
            }
        map->MapName = name;
        map->Author = author;
        return map;
    }
    void AddMaps(int count, const std::vector<std::string>& rows) {
        for (int i = 0; i < count; i++) Maps.AddMap(MakeMap(rows, "Map " + std::to_string(i + 1)));
        Maps.CountVariants();
    }

    // Holds a key from the frame on (KeyStates stay set until released).
    static void Press(SDLKey key) { KeyStates[key] = 1; }
    static void Release(SDLKey key) { KeyStates[key] = 0; }

    // The back surface's pixels in the rectangle (corners inclusive) are
    // those of the texts printed by print on an otherwise black screen.
    static ::testing::AssertionResult ShowsText(int x1, int y1, int x2, int y2, const std::function<void(TImage*)>& print) {
        TImage expected(640, 480);
        print(&expected);
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                if ((BackImage->GetPixel(x, y) & 0xFFFFFF) != (expected.GetPixel(x, y) & 0xFFFFFF))
                    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") differs";
        return ::testing::AssertionSuccess();
    }

    static int CountLines(const TLogCapture& cap, const std::string& part) {
        int n = 0;
        for (const std::string& line : cap.Lines())
            if (line.find(part) != std::string::npos) n++;
        return n;
    }

    TSimpleBlockImages Blocks;
    TMaps Maps;
    int Frame = 0;
    std::function<void(int)> OnFrame;
};
