// Builders of pack files for the editor tests: VEV4 packs chunk by chunk and
// old "QVANTOR" packs with their directory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Stream.h"

// One chunk of a test pack: a four-letter tag, an entry name written after a one-byte length (so
// at most 255 bytes), and the body text.
struct TTestChunk {
    std::string FourCC;
    std::string Name;
    std::string Text;
};

// Writes "VEV4" and a 32-bit total, then each chunk as its tag, a 32-bit size of 1 + name + text,
// the name length byte, the name and the text. An ENDS chunk of size 4 ends the image, and its
// body repeats the total.
inline std::vector<uint8_t> BuildVev4(const std::vector<TTestChunk>& chunks) {
    TMemoryStream s;
    s.WriteString("VEV4");
    s.WriteU32(0);
    for (const auto& c : chunks) {
        s.WriteString(c.FourCC);
        s.WriteU32(static_cast<uint32_t>(1 + c.Name.size() + c.Text.size()));
        s.WriteU8(static_cast<uint8_t>(c.Name.size()));
        s.WriteString(c.Name);
        s.WriteString(c.Text);
    }
    // The total counts the 12 bytes of the ENDS chunk that are still to be written, so it equals
    // the final image size; it is then patched in at offset 4.
    const uint32_t total = static_cast<uint32_t>(s.Size() + 12);
    s.WriteString("ENDS");
    s.WriteU32(4);
    s.WriteU32(total);
    s.SetPosition(4);
    s.WriteU32(total);
    return s.Bytes();
}

struct TOldEntry {
    std::string Name;
    std::string Text;
    // Only sets the entry's flag byte in the directory; the text is stored as given either way.
    bool Compressed = false;
};

// "QVANTOR", two bytes, the flags, HEADSTART, the entries' data, then the
// directory (FILECOUNT and 26 bytes per entry).
inline std::vector<uint8_t> BuildOldPack(const std::vector<TOldEntry>& entries, uint8_t flags = 1) {
    TMemoryStream s;
    s.WriteString("QVANTOR");
    s.WriteU16(0);
    s.WriteU8(flags);
    s.WriteU32(0);  // HEADSTART, set below
    std::vector<uint32_t> starts;
    for (const auto& e : entries) {
        starts.push_back(static_cast<uint32_t>(s.Position()));
        s.WriteString(e.Text);
    }
    // The directory follows the data directly; its offset is patched in at byte 10, after the
    // 7-byte id, the two zero bytes and the flags byte.
    const uint32_t head = static_cast<uint32_t>(s.Position());
    s.WriteU16(static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string name = entries[i].Name;
        s.WriteU8(static_cast<uint8_t>(name.size()));
        // The name field is cut or zero-padded to 12 bytes, while the length byte before it keeps
        // the name's real length.
        name.resize(12, '\0');
        s.WriteString(name);
        s.WriteU32(starts[i]);
        s.WriteU32(static_cast<uint32_t>(entries[i].Text.size()));
        s.WriteU32(static_cast<uint32_t>(entries[i].Text.size()));
        s.WriteU8(entries[i].Compressed ? 1 : 0);
    }
    s.SetPosition(10);
    s.WriteU32(head);
    return s.Bytes();
}

inline std::string InfoText(const std::string& orderLines) {
    // The pack name and author are indented by two spaces, then come a blank line and the Order
    // header; each order line brings its own CR LF, and one more empty line comes before !END.
    return "Info\r\n  Test Pack\r\n  Tester\r\n\r\nOrder\r\n" + orderLines + "\r\n!END\r\n";
}

// A MAPX text whose top-left cell has the group "00" + firstGroup.
inline std::string MapText(const std::string& name, const std::string& firstGroup = "0020") {
    std::string t = "MAPX\r\nWI20\r\nHE13\r\nAUSomebody\r\nMN" + name + "\r\n";
    // The GM line holds a zero byte, so it is built from explicit lengths and not from C strings.
    t += std::string("GM\x01\x64", 4) + '\0' + "\r\n";
    for (int y = 0; y < 12; ++y) {
        t += "MP ";
        for (int x = 0; x < 20; ++x) t += (x == 0 && y == 0 ? firstGroup : std::string("0020")) + " ";
        t += "\r\n";
    }
    // A thirteenth row of 0025 groups, with no trailing space, follows the twelve map rows and
    // matches HE13.
    t += "MP";
    for (int x = 0; x < 20; ++x) t += " 0025";
    t += "\r\nXX\r\n";
    return t;
}
