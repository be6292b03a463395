// zlib glue: deflate at level 9 with the zlib header, and inflate.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Compressor.h"

namespace {

constexpr size_t InflateBlock = 32768;
uint8_t* SharedBuffer = nullptr;

std::string ZlibMessage(const char* what, int code, const z_stream& z) {
    std::string text = std::string(what) + " (zlib error " + std::to_string(code);
    if (z.msg) text += std::string(": ") + z.msg;
    return text + ")";
}

// Inflates the zlib stream at the start of in; used reports how many input
// bytes the stream took.
std::vector<uint8_t> Inflate(const uint8_t* in, size_t size, size_t& used) {
    z_stream z{};
    int rc = inflateInit(&z);
    if (rc != Z_OK) throw ECompressionError(ZlibMessage("Cannot start inflating", rc, z));
    uint8_t local[InflateBlock];
    uint8_t* buffer = SharedBuffer ? SharedBuffer : local;
    std::vector<uint8_t> out;
    z.next_in = const_cast<Bytef*>(in);
    size_t left = size;
    try {
        for (;;) {
            const uInt chunk = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
            z.avail_in = chunk;
            const Bytef* before = z.next_in;
            z.next_out = buffer;
            z.avail_out = static_cast<uInt>(InflateBlock);
            rc = inflate(&z, Z_NO_FLUSH);
            left -= static_cast<size_t>(z.next_in - before);
            out.insert(out.end(), buffer, buffer + (InflateBlock - z.avail_out));
            // Guard against inflate bombs (see MaxDecodedSize).
            if (out.size() > MaxDecodedSize) throw ECompressionError("zlib stream is too large");
            if (rc == Z_STREAM_END) break;
            if (rc == Z_BUF_ERROR || (rc == Z_OK && left == 0 && z.avail_out != 0))
                throw ECompressionError("zlib stream is truncated");
            if (rc != Z_OK) throw ECompressionError(ZlibMessage("zlib stream is corrupt", rc, z));
        }
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    used = size - left;
    inflateEnd(&z);
    return out;
}

std::vector<uint8_t> Deflate(const uint8_t* in, size_t size) {
    z_stream z{};
    int rc = deflateInit(&z, Z_BEST_COMPRESSION);
    if (rc != Z_OK) throw ECompressionError(ZlibMessage("Cannot start deflating", rc, z));
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(size)));
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = deflate(&z, Z_FINISH);
    if (rc != Z_STREAM_END) {
        deflateEnd(&z);
        throw ECompressionError(ZlibMessage("Deflating failed", rc, z));
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

std::vector<uint8_t> ZCompress(const std::vector<uint8_t>& data) { return Deflate(data.data(), data.size()); }

std::vector<uint8_t> ZDecompress(const std::vector<uint8_t>& data) {
    size_t used = 0;
    return Inflate(data.data(), data.size(), used);
}

void ZCompress(TStream& source, TStream& dest, int64_t count) {
    std::vector<uint8_t> in(static_cast<size_t>(std::max<int64_t>(count, 0)));
    if (!in.empty()) source.ReadBuffer(in.data(), static_cast<int64_t>(in.size()));
    const std::vector<uint8_t> out = Deflate(in.data(), in.size());
    dest.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void ZDecompress(TStream& source, TStream& dest) {
    const int64_t start = source.Position();
    std::vector<uint8_t> in(static_cast<size_t>(std::max<int64_t>(source.Size() - start, 0)));
    if (!in.empty()) source.ReadBuffer(in.data(), static_cast<int64_t>(in.size()));
    size_t used = 0;
    const std::vector<uint8_t> out = Inflate(in.data(), in.size(), used);
    source.SetPosition(start + static_cast<int64_t>(used));
    if (!out.empty()) dest.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void MyZStreamUnitStart() {
    if (!SharedBuffer) SharedBuffer = new uint8_t[InflateBlock];
}

void MyZStreamUnitEnd() {
    delete[] SharedBuffer;
    SharedBuffer = nullptr;
}
