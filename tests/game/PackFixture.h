// Builds map pack files for tests the way the editor lays them out: a VEV4
// archive of stored "RAWD" entries ("001.mpp", ..., "info", others).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Stream.h"

// The MAPX text of a map: rows of map characters (missing cells blank),
// the floor row steel, size width x height as declared.
inline std::string MapText(const std::vector<std::string>& rows, const std::string& name = "Map",
                           int width = 20, int height = 13) {
    std::string t = "MAPX\r\nWI" + std::to_string(width) + "\r\nHE" + std::to_string(height) +
                    "\r\nAUAuthor\r\nMN" + name + "\r\nGM\x01\x64\r\n";
    char group[8];
    for (int y = 0; y < height; y++) {
        t += "MP ";
        for (int x = 0; x < width; x++) {
            char c = y == height - 1 ? '%' : ' ';
            if (y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size())) c = rows[y][x];
            std::snprintf(group, sizeof group, "%04X ", static_cast<unsigned char>(c));
            t += group;
        }
        t += "\r\n";
    }
    return t + "XX\r\n";
}

inline std::string InfoText(const std::string& name = "Test Pack", const std::string& author = "Tester") {
    return "Info\r\n  " + name + "\r\n  " + author + "\r\n\r\nOrder\r\n!END\r\n";
}

// Writes the entries (name, bytes) as a VEV4 archive.
inline void WritePack(const std::string& fileName, const std::vector<std::pair<std::string, std::string>>& entries) {
    TMemoryStream s;
    s.WriteString("VEV4");
    s.WriteU32(0);
    for (const auto& [name, text] : entries) {
        s.WriteString("RAWD");
        s.WriteU32(static_cast<uint32_t>(1 + name.size() + text.size()));
        s.WriteU8(static_cast<uint8_t>(name.size()));
        s.WriteString(name);
        s.WriteString(text);
    }
    uint32_t total = static_cast<uint32_t>(s.Size() + 12);
    s.WriteString("ENDS");
    s.WriteU32(4);
    s.WriteU32(total);
    s.SetPosition(4);
    s.WriteU32(total);
    s.SaveToFile(fileName);
}

// A file name of the running test's own (ctest runs tests side by side in one
// scratch folder).
inline std::string OwnFile(const std::string& base) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + base;
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}
