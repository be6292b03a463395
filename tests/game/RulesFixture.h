// A small map in memory, played through the headless runner: the rows are
// given as text (one character per cell, missing cells blank), the floor row
// is steel unless a 13th row is given.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BlockImages.h"
#include "Image.h"
#include "MapRunner.h"
#include "PWMaps.h"

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Animation strips as the shipped pictures have them.
        for (const char* name : {"$1", "@1", "&1", "01", ".1", "#", "%", "=", "*U", "*D", "*L", "*R"})
            Blocks.AddStrip(name, 1);
        Blocks.AddStrip("!", 4);
        Blocks.AddStrip("!1", 4);
        Blocks.AddStrip("!2", 4);
        Blocks.AddStrip("X", 5);
        for (const char* name : {"<", ">", "<2", ">2"}) Blocks.AddStrip(name, 2);
        Maps.Images = &Blocks;
    }

    void Start(const std::vector<std::string>& rows, unsigned seed = 1) {
        auto map = std::make_unique<TXMap>();
        map->SetSize(MAP_COLUMNS, MAP_FILE_ROWS);
        for (int y = 0; y < MAP_FILE_ROWS; y++)
            for (int x = 0; x < MAP_COLUMNS; x++) {
                char c = y == MAP_ROWS ? '%' : ' ';
                if (y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size())) c = rows[y][x];
                map->SetStoredTile(x, y, static_cast<uint8_t>(c));
            }
        Maps.AddMap(std::move(map));
        Maps.CountVariants();
        Runner = std::make_unique<TMapRunner>(Maps);
        Runner->Start(0, seed);
    }

    // Plays one tick per script character; returns true when the exit was entered.
    bool Play(const std::string& script) {
        bool completed = false;
        for (char c : script) completed |= Runner->Step(KeysOf(c));
        return completed;
    }

    // A row as text; codes that are no map character show as '?'.
    std::string Row(int y) const {
        std::string s;
        for (int x = 0; x < MAP_COLUMNS; x++) {
            uint8_t c = Maps.Code(x, y);
            s += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    // The effects played during the ticks (or, with start, when the map
    // started), as "tick:name".
    std::vector<std::string> Sounds(bool start = false) const {
        std::vector<std::string> out;
        for (const auto& s : Runner->Sounds())
            if ((s.Tick == 0) == start) out.push_back(std::to_string(s.Tick) + ":" + s.Name);
        return out;
    }

    TSimpleBlockImages Blocks;
    TMaps Maps;
    std::unique_ptr<TMapRunner> Runner;
};

using Effects = std::vector<std::string>;
