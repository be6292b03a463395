// Writes the starting corpus of every fuzz target: small valid inputs made by
// the system's own writers (archives, compressed streams, registry and pack
// files) or byte by byte here (pictures, fonts, maps, INI texts, sounds).
//   fuzz_seeds <folder>   creates <folder>/<target>/<seed> files
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Coding.h"
#include "Compressor.h"
#include "Huffman.h"
#include "MapNotes.h"
#include "PackModel.h"
#include "PackWriter.h"
#include "PlayerRegistry.h"
#include "RLE.h"
#include "Stream.h"
#include "VEV4MidLevel.h"

#include "../tests/packs/PackTestHelpers.h"

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

namespace {

// Output folder from the command line. Every Seed call writes below it, and the temporary archive
// and registry files are made here too, so main must set it before any seed function runs.
std::string Root;

// Creates Root/target on demand, so a target folder exists only once its first seed is written. A
// second seed with the same target and name overwrites the first because of trunc. Write failures
// are not checked.
void Seed(const std::string& target, const std::string& name, const TBytes& bytes) {
    const fs::path dir = fs::path(Root) / target;
    fs::create_directories(dir);
    std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// Copies the characters byte for byte with no terminating zero, so "[a]" becomes three bytes.
TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }
// Takes a by value, so the caller's vector is left untouched and the result is a followed by b.
TBytes Cat(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Builds the selector-byte-then-payload form used by several seeds; Prefixed(2, {9}) gives {2, 9}.
TBytes Prefixed(uint8_t first, const TBytes& b) { return Cat(TBytes{first}, b); }
// Little-endian, low 16 bits only: 0x12345 is written as 45 23, and the higher bits are dropped.
void Put16(TBytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Two Put16 halves, low half first, giving little-endian order: 54 becomes 36 00 00 00.
void Put32(TBytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(TBytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
// Returns an empty vector when the file cannot be opened; AudioSeeds relies on this to skip a
// missing MP3.
TBytes ReadFileBytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Sample data: text, a smooth ramp (good for delta), runs and a few high bytes.
TBytes SampleText() {
    return Text("[Fonts]\r\nCount=2\r\n[*Blocks]\r\nsand.tga\r\nwall.tga\r\nThe quick brown fox. The quick brown fox.\r\n");
}
// Byte i is i/3 + (i%3)*40, so i = 0..5 gives 0, 40, 80, 1, 41, 81: three interleaved slow rises.
// The largest value is 99 + 80 = 179, so nothing wraps.
TBytes SampleRamp() {
    TBytes b;
    for (int i = 0; i < 300; ++i) b.push_back(static_cast<uint8_t>(i / 3 + (i % 3) * 40));
    return b;
}
// Six runs of lengths 20, 50, 80, 110, 140 and 170 with values 0, 50, 100, 150, 200 and 250 (570
// bytes), then two single high bytes.
TBytes SampleRuns() {
    TBytes b;
    for (int i = 0; i < 6; ++i) b.insert(b.end(), static_cast<size_t>(20 + i * 30), static_cast<uint8_t>(i * 50));
    b.push_back(0xFF);
    b.push_back(0x80);
    return b;
}

// ------------------------------------------------------------------ archive

void ArchiveSeeds() {
    // The empty and one-byte samples cover edge cases for the RLE, Huffman and filter seeds; the
    // method loop below uses only the first three samples.
    const std::vector<TBytes> samples = {SampleText(), SampleRamp(), SampleRuns(), TBytes{}, TBytes{42}};

    // Compressed streams of every method the encoder has (filter 7 and the
    // adaptive Huffman stages are decode-only).
    TCompressor compressor;
    // Counts method combinations so the compressed seeds cycle through the text, ramp and runs
    // samples in turn.
    int n = 0;
    // 2 × 4 × 7 = 56 compressed seeds. Each is named "m" plus the method in at least two
    // upper-case hex digits, so every distinct method gets its own file.
    for (uint32_t zlib = 0; zlib < 2; ++zlib)
        for (uint32_t entropy : {0u, 1u, 2u, 4u})
            for (uint32_t filter = 0; filter < 7; ++filter) {
                const uint32_t method = MakeMethod(filter, entropy, zlib);
                // n % 3 picks samples 0, 1 and 2 only, so the empty and one-byte samples never go
                // through these method seeds.
                const TBytes& data = samples[static_cast<size_t>(n++) % 3];
                char name[16];
                std::snprintf(name, sizeof name, "m%02X", method);
                Seed("fuzz_decompress", name, compressor.Compress(data, 4, method));
            }
    // These two calls pass no method and so use Compress's default argument.
    Seed("fuzz_decompress", "empty", compressor.Compress(TBytes{}, 4));
    Seed("fuzz_decompress", "best", compressor.Compress(SampleText(), 4));

    // Each of the five samples yields an RLE stream, a Huffman stream and four filter seeds named
    // s<i>f<filter>. The first byte of a filter seed is the filter number 0 to 3, followed by the
    // raw sample.
    for (size_t i = 0; i < samples.size(); ++i) {
        const std::string name = "s" + std::to_string(i);
        {
            TMemoryStream in(samples[i]), out;
            // The length is passed explicitly; for the empty sample it is 0, which exercises an
            // encode of nothing.
            RLEEncode(in, out, static_cast<int64_t>(samples[i].size()));
            Seed("fuzz_rle", name, out.Bytes());
        }
        {
            TMemoryStream in(samples[i]), out;
            THuffman().Encode(in, out);
            Seed("fuzz_huffman", name, out.Bytes());
        }
        for (uint8_t filter = 0; filter < 4; ++filter)
            Seed("fuzz_filters", name + "f" + std::to_string(filter), Prefixed(filter, samples[i]));
    }
    // RLE format 6 (all bytes below 80 hex) and a single-value Huffman block.
    {
        TBytes low(100, 7);
        low.insert(low.end(), {1, 2, 3, 4});
        TMemoryStream in(low), out;
        RLEEncode(in, out, static_cast<int64_t>(low.size()));
        Seed("fuzz_rle", "low", out.Bytes());
        TMemoryStream in2(TBytes(50, 9)), out2;
        THuffman().Encode(in2, out2);
        Seed("fuzz_huffman", "single", out2.Bytes());
    }

    // Archives written by the archive code: stored, compressed and replaced
    // entries, plus a freed chunk.
    const std::string tmp = (fs::path(Root) / "archive.tmp").string();
    // Removes any leftover file first, so the seed holds only the entries added in this block.
    fs::remove(tmp);
    {
        TMAD4MidLevel archive(TMAD4Flavour::Repack);
        archive.Mount(tmp, false);
        // CompressionMode is set before each Add it should apply to: info goes in with mode 0, the
        // later entries with mode 4, and runs.raw passes its own method instead.
        archive.CompressionMode = 0;
        TMemoryStream info(Text("Test Pack\r\nTester\r\n"));
        archive.Add("info", info);
        archive.CompressionMode = 4;
        TMemoryStream text(SampleText()), ramp(SampleRamp()), runs(SampleRuns());
        archive.Add("controls.ini", text);
        archive.Add("ramp.raw", ramp);
        archive.Add("runs.raw", runs, MakeMethod(0, 1, 0));
        archive.Add("gone.txt", text);
        archive.Delete("gone.txt");
        // The archive file is read only after Unmount, inside this block, so the seed is the file
        // as Unmount leaves it.
        archive.Unmount();
    }
    Seed("fuzz_vev4", "mixed", ReadFileBytes(tmp));
    fs::remove(tmp);
    {
        // Mounting and unmounting with nothing added gives the archive's empty layout as a seed.
        TMAD4MidLevel archive(TMAD4Flavour::Repack);
        archive.Mount(tmp, false);
        archive.Unmount();
    }
    Seed("fuzz_vev4", "empty", ReadFileBytes(tmp));
    fs::remove(tmp);
    // A hand-made one with a link and a version chunk.
    {
        // Each chunk is a four-letter tag, a 32-bit length and that many body bytes, with strings
        // written as raw bytes behind a one-byte length.
        TMemoryStream s;
        s.WriteString("VEV4");
        s.WriteU32(8);
        // The RAWD chunk starts right after the 4-byte tag and 4-byte length, so raw is 8. The
        // LINK body stores this offset so that b.tx points at a.tx's chunk.
        const int32_t raw = static_cast<int32_t>(s.Position());
        s.WriteString("RAWD");
        // Body length 10: one name-length byte, the four name bytes and the five data bytes of
        // "hello".
        s.WriteU32(1 + 4 + 5);
        s.WriteU8(4);
        s.WriteString("a.tx");
        s.WriteString("hello");
        s.WriteString("LINK");
        // Body length 9: the name-length byte, the four name bytes and the 32-bit chunk offset.
        s.WriteU32(1 + 4 + 4);
        s.WriteU8(4);
        s.WriteString("b.tx");
        s.WriteI32(raw);
        s.WriteString("FVER");
        // Body length 8: two length-prefixed three-character strings.
        s.WriteU32(1 + 3 + 1 + 3);
        s.WriteU8(3);
        s.WriteString("1.0");
        s.WriteU8(3);
        s.WriteString("2.0");
        // The size so far plus the 12 bytes of the ENDS chunk (tag, length and value), so total
        // equals the final file size: 8 + 18 + 17 + 16 + 12 = 71.
        const uint32_t total = static_cast<uint32_t>(s.Size() + 12);
        s.WriteString("ENDS");
        s.WriteU32(4);
        s.WriteU32(total);
        Seed("fuzz_vev4", "link", s.Bytes());
    }
}

// ---------------------------------------------------------------- resources

void ResourceSeeds() {
    // Mixes CRLF and LF line ends, a comment, a quoted value, a list section and a list item with
    // a bracketed range and suffix. The "bare" seed below adds an empty list section, a key
    // without a value, a value without a key and an unclosed section header.
    Seed("fuzz_inifile", "normal",
         Text("; comment\r\n[Fonts]\r\nCount=2\r\nColor=ff8000\r\nName=\"Big font\"\r\nFullScreen=yes\r\n\r\n"
              "[*Blocks]\r\nsand.tga\r\nwall.tga[0..3]:H\r\n[Font1]\nType=QVR\nFile=f.qvr\nSize=2\n"));
    Seed("fuzz_inifile", "bare", Text("[a]\nx=1\n[*b]\n\n[c]\ny\n=z\n[d"));

    Seed("fuzz_tilemap", "mapx",
         Text("MAPX\r\nWI3\r\nHE2\r\nAUTester\r\nMNFirst\r\nGMPebblewick\r\nLW0002000003\r\n"
              "MP 0020 0024 0030\r\nMP 0023 0040 0020\r\nEXline\r\nXX\r\n"));
    Seed("fuzz_tilemap", "mapt", Text("MAPT\nWI4\nHE2\nLWa065\nMP*$@&\nMP0.#%\nXX\n"));
    {
        // Two dimension bytes follow the magic, and their product, 6, matches the cell bytes
        // written next. Each of the three strings is preceded by a one-byte length.
        TBytes b = Text("MAPB");
        b.push_back(3);
        b.push_back(2);
        for (int i = 0; i < 6; ++i) b.push_back(static_cast<uint8_t>(32 + i));
        for (const char* t : {"Tester", "Map", "Game"}) {
            b.push_back(static_cast<uint8_t>(std::string(t).size()));
            b.insert(b.end(), t, t + std::string(t).size());
        }
        b.push_back(1);
        b.push_back(33);
        b.push_back(40);
        b.push_back(5);
        b.insert(b.end(), {'e', 'x', 't', 'r', 'a'});
        b.push_back(0);
        Seed("fuzz_tilemap", "mapb", b);
        // Same layout idea with 2 × 2 cells, but each cell is a 16-bit value from 300 to 303,
        // above what a byte holds.
        TBytes w = Text("MAPW");
        w.push_back(2);
        w.push_back(2);
        for (int i = 0; i < 4; ++i) Put16(w, static_cast<uint32_t>(300 + i));
        w.insert(w.end(), {0, 0, 0});
        Put16(w, 1);
        Put16(w, 300);
        Put16(w, 7);
        w.push_back(0);
        Seed("fuzz_tilemap", "mapw", w);
    }

    // A kind byte, here 0, 1, 2 and 4 across the four seeds, precedes pipe-separated Key=Value
    // settings.
    Seed("fuzz_setup", "editbox",
         Prefixed(0, Text("X=10|Y=20|Width=200|Height=30|Font=1|TextAlign=center|PasswordChar=*|"
                          "Background=102030|Transparent=yes|MaxLength=12")));
    Seed("fuzz_setup", "listbox",
         Prefixed(1, Text("X=0|Y=0|RowHeight=20|KeyUp=SDLK_UP|KeyDown=SDLK_DOWN|Item=One|Item=Two|Item=Three")));
    Seed("fuzz_setup", "menu",
         Prefixed(2, Text("Font1=1|Font2=2|CycleOptions=true|Item=Play|ItemExt=Sound;On;Off|KeyEscape=SDLK_ESCAPE")));
    Seed("fuzz_setup", "button", Prefixed(4, Text("Caption=OK|Color=ffffff|Border=2|OnClick=ok")));

    Seed("fuzz_settings", "normal",
         Text("# Pebblewick settings\r\nWindowScale=Auto\r\nKeyTaps=Classic\r\nKey.Up=UP w\r\nKey.Leave=F10\r\n"));
    Seed("fuzz_history", "normal",
         Text("# history\n\n[Ann]\nLastPack=Main.pw\nTried=1,2,5 Main.pw\nTried=3 My Pack.pw\n\n[Bob]\nLastPack=Hard.pw\n"));
    // The odd seeds cover keys outside a section, an empty and a padded section name, mixed-case
    // and repeated keys, non-numeric list entries and empty keys and values.
    Seed("fuzz_history", "odd", Text("x=1\n[]\n[ a ]\ntried=0,9999,x Main.pw\nTried=4\nlastpack=a\nLASTPACK=b\n"));
    Seed("fuzz_settings", "odd", Text("=x\nnothing\n  KeyTaps = \nWindowScale=7\nwindowscale=2\n;c\n"));

    Seed("fuzz_replay", "full",
         Text("# pack=Main.pw\r\n# map=3\r\n# player=Anna\r\n# ticks=12\r\n# date=2026-12-15 09:12:44\r\n"
              "# hash=0123456789abcdef\r\n# seed=7\r\nRR..DDLL..UU\r\n"));
    // Covers an empty header value, a non-numeric value, a bare "#", spaces inside the move
    // string, a blank line and a header after a CR.
    Seed("fuzz_replay", "odd", Text("#hash=\n# map=x\n#\nR R\n\n# best=1\r\n..L"));
}

// ----------------------------------------------------------------- graphics

// A small test picture as 0xRRGGBB values.
uint32_t Colour(int x, int y) {
    // Index (3x + 5y) mod 6; for (1, 1) that is 8 mod 6 = 2, giving 0x0000F8.
    static const uint32_t colours[] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8FCF8, 0x000000, 0x804020};
    return colours[(x * 3 + y * 5) % 6];
}
// Writes the low byte first, so 0x804020 becomes 20 40 80: blue, green, red as TGA and BMP store
// it.
void PutBGR(TBytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v >> 16));
}
// The standard 18-byte TGA header: id length, map flag, image type, map start (zero), map length,
// map entry size (24 when a map is present), four zero origin bytes, width, height, depth and
// descriptor. The id field is appended after it.
TBytes TgaHeader(uint8_t type, int w, int h, uint8_t depth, uint8_t descriptor, const TBytes& id, int mapLength = 0) {
    TBytes b{static_cast<uint8_t>(id.size()), static_cast<uint8_t>(mapLength ? 1 : 0), type, 0, 0};
    Put16(b, static_cast<uint32_t>(mapLength));
    b.push_back(mapLength ? 24 : 0);
    Put32(b, 0);
    Put16(b, static_cast<uint32_t>(w));
    Put16(b, static_cast<uint32_t>(h));
    b.push_back(depth);
    b.push_back(descriptor);
    return Cat(b, id);
}
TBytes Tga24(int w, int h, const TBytes& id = {}) {
    // Descriptor 0x20 marks top-left origin, which matches rows written from y = 0 downwards.
    TBytes b = TgaHeader(2, w, h, 24, 0x20, id);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PutBGR(b, Colour(x, y));
    return b;
}
TBytes Bmp24(int w, int h) {
    // BMP rows are padded to a multiple of 4 bytes; for w = 5 that is 15 rounded up to 16.
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    TBytes b{'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, so a 5 × 3 picture is 54 + 16 ×
    // 3 = 102 bytes.
    Put32(b, static_cast<uint32_t>(54 + rowBytes * h));
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    // Height is positive here, so rows are stored bottom row first.
    for (int y = h - 1; y >= 0; --y) {
        int n = 0;
        for (int x = 0; x < w; ++x, n += 3) PutBGR(b, Colour(x, y));
        for (; n < rowBytes; ++n) b.push_back(0);
    }
    return b;
}
TBytes Bmp8(int w, int h) {
    // For w = 5 each row is 8 bytes. The 256-entry, 4-byte colour table takes 1024 bytes, so
    // pixels start at offset 1078.
    const int rowBytes = (w + 3) / 4 * 4;
    TBytes b{'B', 'M'};
    Put32(b, static_cast<uint32_t>(54 + 1024 + rowBytes * h));
    Put32(b, 0);
    Put32(b, 54 + 1024);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(-h));  // top row first
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 256);
    Put32(b, 0);
    // Each 0xRRGGBB value written as a little-endian 32-bit word lands as blue, green, red, 0.
    for (int i = 0; i < 256; ++i) Put32(b, Colour(i, i / 6));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < rowBytes; ++x) b.push_back(static_cast<uint8_t>(x < w ? x * 7 + y : 0));
    return b;
}

void GraphicsSeeds() {
    const int w = 5, h = 3;
    // Every picture seed starts with a format byte (0 to 6 below) and a transform byte (0 to 8),
    // followed by the file.
    auto picture = [](int format, int transform, const TBytes& file) {
        return Cat(TBytes{static_cast<uint8_t>(format), static_cast<uint8_t>(transform)}, file);
    };
    Seed("fuzz_picture", "bmp24", picture(0, 7, Bmp24(w, h)));
    Seed("fuzz_picture", "bmp8", picture(0, 1, Bmp8(w, h)));
    {
        TBytes b;
        Put16(b, 0x9119);
        Put16(b, w);
        Put16(b, h);
        // The header is zero-filled to 32 bytes, followed by 768 bytes cycling 0 to 63 and then
        // one byte per pixel.
        b.resize(32, 0);
        for (int i = 0; i < 768; ++i) b.push_back(static_cast<uint8_t>(i % 64));
        for (int i = 0; i < w * h; ++i) b.push_back(static_cast<uint8_t>(i * 11));
        Seed("fuzz_picture", "cel", picture(1, 4, b));
    }
    for (const char* depth : {"24", "16", "GS"}) {
        TBytes b;
        Put16(b, 0x494D);
        Put16(b, 0x0100);
        b.push_back(static_cast<uint8_t>(depth[0]));
        b.push_back(static_cast<uint8_t>(depth[1]));
        Put16(b, 0);
        Put16(b, w);
        Put16(b, h);
        // 3 bytes per pixel for "24", 2 for "16" and 1 for "GS": 45, 30 and 15 pixel bytes for 5 ×
        // 3.
        const int bytesPerPixel = depth[0] == '2' ? 3 : depth[0] == '1' ? 2 : 1;
        for (int i = 0; i < w * h * bytesPerPixel; ++i) b.push_back(static_cast<uint8_t>(i * 13));
        Seed("fuzz_picture", std::string("mi") + depth, picture(2, 2, b));
    }
    Seed("fuzz_picture", "tga24", picture(3, 0, Tga24(w, h)));
    Seed("fuzz_picture", "tgaanim", picture(3, 6, Tga24(8, 2, TBytes{0x12, 4})));
    {
        TBytes id(16, 0);
        id[0] = 2;
        id[1] = 3;
        Seed("fuzz_picture", "tgaanimex", picture(3, 5, Tga24(6, 2, id)));
    }
    {
        // Run-length 24-bit: a run of 3, then 2 literal pixels, per row.
        TBytes b = TgaHeader(10, w, h, 24, 0, {});
        for (int y = 0; y < h; ++y) {
            // In TGA run-length packets the high bit marks a run and the low 7 bits plus one give
            // the count: 0x82 repeats one pixel 3 times, and 0x01 introduces 2 raw pixels, 5 per
            // row.
            b.push_back(0x82);
            PutBGR(b, Colour(0, y));
            b.push_back(0x01);
            PutBGR(b, Colour(3, y));
            PutBGR(b, Colour(4, y));
        }
        Seed("fuzz_picture", "tgarle", picture(3, 3, b));
        // Colour-mapped with a 4-entry map, and 8-bit grey, and 16-bit.
        TBytes m = TgaHeader(1, w, h, 8, 0x20, {}, 4);
        for (int i = 0; i < 4; ++i) PutBGR(m, Colour(i, 1));
        for (int i = 0; i < w * h; ++i) m.push_back(static_cast<uint8_t>(i % 4));
        Seed("fuzz_picture", "tgamap", picture(3, 8, m));
        TBytes g = TgaHeader(3, w, h, 8, 0x20, {});
        for (int i = 0; i < w * h; ++i) g.push_back(static_cast<uint8_t>(i * 17));
        Seed("fuzz_picture", "tgagrey", picture(3, 0, g));
        TBytes s = TgaHeader(11, w, h, 8, 0, {});
        // One run packet, 0x0E + 1 = 15 pixels of value 0x40, covers all 5 × 3 pixels.
        s.insert(s.end(), {0x8E, 0x40});
        Seed("fuzz_picture", "tgagreyrle", picture(3, 0, s));
        TBytes t = TgaHeader(2, w, h, 16, 0x20, {});
        // i*2021 is cut to 16 bits by Put16.
        for (int i = 0; i < w * h; ++i) Put16(t, static_cast<uint32_t>(i * 2021));
        Seed("fuzz_picture", "tga16", picture(3, 1, t));
    }
    {
        TBytes kep;
        Put16(kep, w);
        Put16(kep, h);
        for (int i = 0; i < w * h; ++i) kep.push_back(static_cast<uint8_t>(i * 9));
        Seed("fuzz_picture", "kep", picture(4, 0, kep));
        TBytes k16;
        // Unlike kep and gsd, this format's header stores width and height minus one.
        Put16(k16, w - 1);
        Put16(k16, h - 1);
        for (int i = 0; i < w * h; ++i) Put16(k16, static_cast<uint32_t>(i * 3001));
        Seed("fuzz_picture", "k16", picture(5, 2, k16));
        TBytes gsd;
        Put16(gsd, w);
        Put16(gsd, h);
        for (int i = 0; i < w * h; ++i) gsd.push_back(static_cast<uint8_t>(i * 16));
        Seed("fuzz_picture", "gsd", picture(6, 4, gsd));
    }

    // Fonts. The character table: a 32-byte bit set (code c is byte c div 8,
    // bit 7 - c mod 8), then an 8-byte rectangle per present character.
    TBytes table(32, 0), records;
    const int codes[] = {'A', 'g', 'y', '!'};
    for (int i = 0; i < 4; ++i) {
        // For 'A' (65): byte 65/8 = 8, mask 0x80 >> 1 = 0x40.
        table[static_cast<size_t>(codes[i] / 8)] |= static_cast<uint8_t>(0x80 >> (codes[i] % 8));
        // The rectangle is x, 0, x+3, 5 with x = 4i, so the four characters sit side by side, 4
        // pixels apart, in a 16-pixel-wide picture.
        Put16(records, static_cast<uint32_t>(i * 4));
        Put16(records, 0);
        Put16(records, static_cast<uint32_t>(i * 4 + 3));
        Put16(records, 5);
    }
    // The TGA font: the table as identification field, the records behind the pixels.
    Seed("fuzz_fonts", "tga", Prefixed(0, Cat(Tga24(16, 6, table), records)));
    {
        TBytes qvr = Text("QVAR");
        qvr.insert(qvr.end(), {3, 6, 5});  // extra row + table, cells 6 x 5
        qvr.insert(qvr.end(), table.begin(), table.end());
        // Twenty bytes, five for each of the four characters present in the table.
        for (int c = 0; c < 4 * 5; ++c) qvr.push_back(static_cast<uint8_t>(0x2A + c));
        Seed("fuzz_fonts", "qvr", Prefixed(1, qvr));
        TBytes plain = Text("QVAR");
        plain.insert(plain.end(), {0, 12, 2});
        // No table here, so data follows for all 256 codes: 256 × 2 × 2 = 1024 bytes.
        for (int c = 0; c < 256 * 2 * 2; ++c) plain.push_back(static_cast<uint8_t>(c));
        Seed("fuzz_fonts", "qvrfull", Prefixed(1, plain));
    }
    // Each record is the character code and then the same rectangle as above, 9 bytes per
    // character.
    TBytes metrics;
    for (int i = 0; i < 4; ++i) {
        metrics.push_back(static_cast<uint8_t>(codes[i]));
        Put16(metrics, static_cast<uint32_t>(i * 4));
        Put16(metrics, 0);
        Put16(metrics, static_cast<uint32_t>(i * 4 + 3));
        Put16(metrics, 5);
    }
    // The first part gets a 16-bit length; the second has none and runs to the end of the seed.
    auto twoParts = [](uint8_t kind, const TBytes& first, const TBytes& second) {
        TBytes b{kind};
        Put16(b, static_cast<uint32_t>(first.size()));
        return Cat(Cat(b, first), second);
    };
    Seed("fuzz_fonts", "bmp", twoParts(2, Bmp24(16, 6), metrics));
    TBytes gsd;
    Put16(gsd, 16);
    Put16(gsd, 6);
    for (int i = 0; i < 16 * 6; ++i) gsd.push_back(static_cast<uint8_t>(i * 37));
    Seed("fuzz_fonts", "gsd", twoParts(3, gsd, metrics));
}

// ----------------------------------------------------------- progress, editor

void RegistrySeeds() {
    const std::string tmp = (fs::path(Root) / "registry.tmp").string();
    // Two players, one with extra data, two packs and progress for each player; the seed is the
    // file Save writes.
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    reg.AddPlayer("Bo", "extra");
    reg.AddLevelPack("first.pw");
    reg.AddLevelPack("second.pw");
    const uint8_t states[] = {2, 2, 1, 0, 1};
    reg.WriteData("Anna", "first.pw", 0, 5, states);
    reg.WriteData("Bo", "second.pw", 3, 2, states);
    reg.Save(tmp);
    Seed("fuzz_registry", "preg", ReadFileBytes(tmp));
    fs::remove(tmp);
    // Saving a registry with nothing added gives the empty-file seed.
    TPlayerRegistry empty;
    empty.Save(tmp);
    Seed("fuzz_registry", "empty", ReadFileBytes(tmp));
    fs::remove(tmp);

    // The older layout: a VEV4 archive of four entries in the same record forms.
    auto text = [](TBytes& b, const std::string& s) {
        Put16(b, static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    TBytes nextId, players, packs, datas;
    Put32(nextId, 4);
    Put16(players, 1);
    Put32(players, 0);
    text(players, "Anna");
    text(players, "");
    Put16(packs, 1);
    Put32(packs, 1);
    text(packs, "first.pw");
    Put16(datas, 1);
    Put32(datas, 0);
    Put32(datas, 1);
    Put32(datas, 3);
    datas.insert(datas.end(), {2, 1, 0});
    {
        TMAD4MidLevel archive(TMAD4Flavour::Repack);
        archive.Mount(tmp, false);
        archive.CompressionMode = 0;
        const std::pair<const char*, TBytes*> entries[] = {
            {"nextid.dat", &nextId}, {"players.dat", &players}, {"levelpacks.dat", &packs}, {"datas.dat", &datas}};
        for (const auto& [name, bytes] : entries) {
            TMemoryStream s(*bytes);
            // Only datas.dat gets a method built with the zlib flag set; the other three entries
            // pass 0xFFFFFFFF.
            archive.Add(name, s, name == std::string("datas.dat") ? MakeMethod(0, 0, 1) : 0xFFFFFFFF);
        }
        archive.Unmount();
    }
    Seed("fuzz_registry", "vev4", ReadFileBytes(tmp));
    fs::remove(tmp);
}

void EditorSeeds() {
    // A new pack with one map whose top row is all 1 and whose cell (3, 4) is 5, plus a second
    // map-list item. The same image seeds four targets.
    TMapPack pack = TMapPack::NewPack();
    pack.PackName = "Seed pack";
    pack.PackAuthor = "Tester";
    TMapCells cells;
    for (int x = 0; x < MapColumns; ++x) cells.Set(x, 0, 1);
    cells.Set(3, 4, 5);
    pack.Maps.push_back(cells);
    pack.MapList.push_back(MakeMapItem("Second", "Someone"));
    const TBytes image = BuildPackImage(pack);
    Seed("fuzz_editorpack", "vev4", image);
    Seed("fuzz_vev4", "pack", image);
    Seed("fuzz_packinfo", "pack", image);
    // Packs that do not open: the trailer cut off, a damaged chunk length.
    Seed("fuzz_packrecovery", "whole", image);
    Seed("fuzz_packrecovery", "cut", TBytes(image.begin(), image.end() - 46));
    TBytes badLength = image;
    badLength[14] = 0x7F;
    Seed("fuzz_packrecovery", "length", badLength);
    // A pack in the older entry layout: an info text and one text map, built by the test helper.
    Seed("fuzz_editorpack", "old",
         BuildOldPack({{"info", "Old pack\r\nTester\r\n001\r\n"},
                       {"001.mpp", "MAPX\r\nWI20\r\nHE12\r\nMNOld\r\nMP 0020 0024\r\nXX\r\n"}}));

    TMapNotes notes;
    notes.Hint = "Dig first, then push.";
    notes.Solution = "RRDD..LU";
    notes.Par = 8;
    notes.Other = {"idea=a line of another tool"};
    Seed("fuzz_mapnotes", "notes", Text(FormatMapNotes(notes)));
    // Covers upper-case keys with spaces, a bare CR, a zero-padded and a repeated par, a blank
    // line and a byte above 0x7F.
    Seed("fuzz_mapnotes", "odd", Text("HINT = x\nsolution=R R\rpar=00012\r\npar=3\r\n\r\nhint=\x85\r\n"));
    // Map cells as the editor puts them on the clipboard: the private form
    // (magic, width, height, a block per cell) and rows of map characters.
    Seed("fuzz_mapcells", "bytes", TBytes{'P', 'W', 'C', '1', 2, 2, 9, 5, 4, 10});
    Seed("fuzz_mapcells", "rows", Text("|%*!<|\r\n|$@. |\r\n"));
    // The map generator's standard output and a progress line.
    Seed("fuzz_mapgenout", "out",
         Text("map 1 \"Crooked Shaft\": 84 ticks, decisions 5 (1 not local), greedy fails, straight runs 12%, "
              "solver states 48211, 212 boards judged (below the difficulty)\nwrote 1 map to out.pw\n"));
    Seed("fuzz_mapgenout", "progress", Text("progress: map 1/1: 37 boards judged, best 4 decisions, 12 s\n"));
}

// -------------------------------------------------------------------- audio

TBytes Wav(int rate, int channels, int bits, int frames, bool extensible = false) {
    // A square wave that flips every 20 interleaved samples. 16-bit samples are ±8000; 8-bit
    // samples are v/256 + 128, so 159 or 97.
    TBytes data;
    for (int i = 0; i < frames * channels; ++i) {
        const int v = (i % 40 < 20) ? 8000 : -8000;
        if (bits == 8)
            data.push_back(static_cast<uint8_t>(v / 256 + 128));
        else
            Put16(data, static_cast<uint16_t>(v));
    }
    TBytes b;
    PutTag(b, "RIFF");
    // The RIFF size excludes the first 8 bytes: "WAVE" (4), fmt chunk (8 + 16) and the data header
    // (8) make 36, or 60 with the 40-byte extensible fmt.
    Put32(b, static_cast<uint32_t>((extensible ? 60 : 36) + data.size()));
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, extensible ? 40 : 16);
    Put16(b, extensible ? 0xFFFE : 1);
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    // Bytes per second; for the 22050 Hz mono 16-bit seed that is 44100.
    Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<uint32_t>(channels * bits / 8));
    Put16(b, static_cast<uint32_t>(bits));
    if (extensible) {
        // The extensible extension: 22 more bytes, the valid bits, a speaker mask (3 = front left
        // and right for stereo, 4 = front centre otherwise), then the subformat.
        Put16(b, 22);
        Put16(b, static_cast<uint32_t>(bits));
        Put32(b, channels == 2 ? 3 : 4);
        // KSDATAFORMAT_SUBTYPE_PCM
        const uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        b.insert(b.end(), pcm, pcm + 16);
    }
    PutTag(b, "data");
    Put32(b, static_cast<uint32_t>(data.size()));
    return Cat(b, data);
}

// A four-channel ProTracker module: one looped square-wave sample played on
// channel 1 at row 0.
TBytes Mod() {
    // The 20-byte title, then 31 sample headers of 30 bytes. In header 0 the big-endian word
    // counts at bytes 22–23 and 28–29 give 16 words (32 bytes) of length and loop, and byte 25 is
    // the volume 64.
    TBytes b(20, 0);
    const std::string title = "pw seed";
    std::copy(title.begin(), title.end(), b.begin());
    const int sampleBytes = 32;
    for (int s = 0; s < 31; ++s) {
        TBytes h(30, 0);
        if (s == 0) {
            h[23] = sampleBytes / 2;
            h[25] = 64;
            h[29] = sampleBytes / 2;
        }
        b = Cat(b, h);
    }
    // Song length 1, one more byte and a 128-entry order list of pattern 0, putting "M.K." at
    // offset 20 + 930 + 2 + 128 = 1080.
    b.push_back(1);
    b.push_back(127);
    b = Cat(b, TBytes(128, 0));
    PutTag(b, "M.K.");
    // One pattern: 64 rows × 4 channels × 4 bytes. The first note carries the period, and 0x10 in
    // byte 2 selects sample 1.
    TBytes pattern(64 * 4 * 4, 0);
    const int period = 428;
    pattern[0] = static_cast<uint8_t>(period >> 8);
    pattern[1] = static_cast<uint8_t>(period & 0xFF);
    pattern[2] = 0x10;
    b = Cat(b, pattern);
    // Sixteen bytes of 100, then sixteen of -100 (stored as 156).
    for (int i = 0; i < sampleBytes; ++i) b.push_back(static_cast<uint8_t>(i < sampleBytes / 2 ? 100 : -100));
    return b;
}

// The MP3 seed comes from a fixture under the source folder and is skipped when that file is
// missing or empty.
void AudioSeeds(const std::string& sourceDir) {
    Seed("fuzz_wav", "mono16", Wav(22050, 1, 16, 200));
    Seed("fuzz_wav", "stereo8", Wav(11025, 2, 8, 100));
    Seed("fuzz_wav", "stereo16ext", Wav(44100, 2, 16, 50, true));
    Seed("fuzz_music", "mod", Prefixed(0, Mod()));
    const TBytes mp3 = ReadFileBytes(sourceDir + "/tests/audio/fixtures/tone.mp3");
    if (!mp3.empty()) Seed("fuzz_music", "mp3", Prefixed(1, mp3));
}

}  // namespace

// Both folder arguments are needed; without them main prints the usage line and exits with status
// 2 before writing anything.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder> <source folder>\n");
        return 2;
    }
    Root = argv[1];
    fs::create_directories(Root);
    ArchiveSeeds();
    ResourceSeeds();
    GraphicsSeeds();
    RegistrySeeds();
    EditorSeeds();
    AudioSeeds(argv[2]);
    return 0;
}
