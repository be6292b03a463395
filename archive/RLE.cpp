// Run-length coder in its two formats (see RLE.h).
#include "RLE.h"

#include <algorithm>
#include <vector>

#include "Compressor.h"

namespace {

// Long runs are split into pieces: format 5 keeps the count in 7 bits (at most 128) and format 6
// in a whole byte (at most 256). A run of 300 in format 5 becomes 128, 128 and 44: 0xFF v, 0xFF v,
// 0xAB v. In format 6 it becomes 0x80|v 0xFF, then 0x80|v 0x2B.
void EmitRun(std::vector<uint8_t>& out, uint8_t format, uint8_t value, size_t length) {
    const size_t piece = format == 5 ? 128 : 256;
    while (length > 0) {
        const size_t n = std::min(length, piece);
        if (format == 5) {
            out.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
            out.push_back(value);
        } else {
            // Format 6 puts the value in the same byte as the run flag. This works only because
            // format 6 is chosen when every byte is below 0x80.
            out.push_back(static_cast<uint8_t>(0x80 | value));
            out.push_back(static_cast<uint8_t>(n - 1));
        }
        length -= n;
    }
}

void EmitLiterals(std::vector<uint8_t>& out, uint8_t format, const uint8_t* bytes, size_t length) {
    // In format 6 each literal byte is a packet of its own, because a byte below 0x80 decodes as
    // itself.
    if (format == 6) {
        out.insert(out.end(), bytes, bytes + length);
        return;
    }
    while (length > 0) {
        // A format 5 literal packet starts with count-1, which stays below 0x80, so one packet
        // holds at most 128 bytes.
        const size_t n = std::min<size_t>(length, 128);
        out.push_back(static_cast<uint8_t>(n - 1));
        out.insert(out.end(), bytes, bytes + n);
        bytes += n;
        length -= n;
    }
}

}  // namespace

int64_t RLEEncode(TStream& input, TStream& output, int64_t count) {
    std::vector<uint8_t> in(static_cast<size_t>(std::max<int64_t>(count, 0)));
    if (!in.empty()) input.ReadBuffer(in.data(), static_cast<int64_t>(in.size()));
    const uint8_t format =
        std::any_of(in.begin(), in.end(), [](uint8_t b) { return b >= 0x80; }) ? uint8_t(5) : uint8_t(6);

    // The first 5 bytes are held for the header, which is filled in once the body length is known.
    std::vector<uint8_t> out(5);
    out.reserve(in.size() + in.size() / 64 + 16);
    const size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        // Two equal bytes already start a run, so a pair becomes a 2-byte run packet.
        if (i + 1 < n && in[i] == in[i + 1]) {
            size_t j = i + 2;
            while (j < n && in[j] == in[i]) ++j;
            EmitRun(out, format, in[i], j - i);
            i = j;
        } else {
            // A literal stretch ends before the first byte that starts an equal pair. For "ABCCD"
            // this gives the literals "AB", a run of two 'C', then the literal "D".
            size_t k = i + 1;
            while (k < n && !(k + 1 < n && in[k] == in[k + 1])) ++k;
            EmitLiterals(out, format, in.data() + i, k - i);
            i = k;
        }
    }
    // total includes the 5-byte header, so an empty input gives total 5 and a header alone. The
    // length is stored low byte first.
    const uint32_t total = static_cast<uint32_t>(out.size());
    out[0] = format;
    out[1] = uint8_t(total);
    out[2] = uint8_t(total >> 8);
    out[3] = uint8_t(total >> 16);
    out[4] = uint8_t(total >> 24);

    const int64_t start = output.Position();
    output.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    // Output is left at the stream's start rather than its end.
    output.SetPosition(start);
    return static_cast<int64_t>(total);
}

void RLEDecode(TStream& input, TStream& output) {
    const int64_t start = input.Position();
    uint8_t format = 0;
    // An input with no bytes at all raises, while an unknown format byte produces nothing.
    if (input.Read(&format, 1) != 1) throw ECompressionError("RLE stream is empty");
    // Not an RLE stream: input goes back to its first byte, nothing is written, and output is
    // still set to position 0.
    if (format != 5 && format != 6) {
        input.SetPosition(start);
        output.SetPosition(0);
        return;
    }
    uint8_t header[4];
    if (input.Read(header, 4) != 4) throw ECompressionError("RLE stream header is truncated");
    const uint32_t total = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                           uint32_t(header[3]) << 24;
    // A total below 5 cannot even hold the header.
    if (total < 5) throw ECompressionError("RLE stream length is invalid");
    const int64_t bodySize = int64_t(total) - 5;
    // The length is checked against the remaining input before the body buffer is allocated, so a
    // bogus length cannot force a huge allocation.
    if (bodySize > input.Size() - input.Position()) throw ECompressionError("RLE stream is truncated");

    std::vector<uint8_t> body(static_cast<size_t>(bodySize));
    if (bodySize > 0) input.ReadBuffer(body.data(), bodySize);

    std::vector<uint8_t> out;
    out.reserve(body.size() * 2);
    size_t p = 0;
    const size_t n = body.size();
    while (p < n) {
        const uint8_t c = body[p++];
        if (format == 5) {
            if (c < 0x80) {
                const size_t len = size_t(c) + 1;
                // n - p is the number of body bytes still unread. The check comes before the copy
                // so a literal packet never reads past the body.
                if (n - p < len) throw ECompressionError("RLE packet runs past the end of its stream");
                out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(p),
                           body.begin() + static_cast<std::ptrdiff_t>(p + len));
                p += len;
            } else {
                if (p >= n) throw ECompressionError("RLE packet runs past the end of its stream");
                out.insert(out.end(), size_t(c & 0x7F) + 1, body[p++]);
            }
        } else {
            if (c < 0x80) {
                out.push_back(c);
            } else {
                if (p >= n) throw ECompressionError("RLE packet runs past the end of its stream");
                // In a format 6 run the value is the low 7 bits of c and the next byte is count-1,
                // giving 1 to 256 copies.
                out.insert(out.end(), size_t(body[p++]) + 1, static_cast<uint8_t>(c & 0x7F));
            }
        }
        // A 2-byte packet can expand 128 times: stop as soon as the output
        // passes the decoder limit (see MaxDecodedSize).
        if (out.size() > MaxDecodedSize) throw ECompressionError("RLE stream is too large");
    }
    if (!out.empty()) output.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    // Output is positioned at 0 no matter where the decoded bytes were written.
    output.SetPosition(0);
}
