// zlib streams: written by libdeflate (or by zlib itself at level 9), read by
// zlib's inflate.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Compressor.h"

namespace {

// Builds the exception text and appends z.msg only when zlib set one, so "Deflating failed" with
// code -2 and no message gives "Deflating failed (zlib error -2)".
std::string ZlibMessage(const char* what, int code, const z_stream& z) {
    std::string text = std::string(what) + " (zlib error " + std::to_string(code);
    if (z.msg) text += std::string(": ") + z.msg;
    return text + ")";
}

// Inflates the zlib stream at the start of in straight into the result, which
// is sized once from sizeHint (or a guess from the input size) and doubled
// only when the data turns out larger; used reports how many input bytes the
// stream took.
std::vector<uint8_t> Inflate(const uint8_t* in, size_t size, size_t& used, size_t sizeHint) {
    z_stream z{};
    int rc = inflateInit(&z);
    if (rc != Z_OK) throw ECompressionError(ZlibMessage("Cannot start inflating", rc, z));
    // One byte more than the limit, so that data past it is noticed.
    constexpr size_t Ceiling = MaxDecodedSize + 1;
    // With a hint the buffer starts one byte past it, so a correct hint ends without any resize.
    // Without a hint it starts at four times the input, but at least 4096 bytes: 300 input bytes
    // give 4096 and 10000 give 40000. Either way it is capped at Ceiling.
    size_t capacity = sizeHint ? sizeHint + 1 : std::max<size_t>(size * 4, 4096);
    std::vector<uint8_t> out(std::min(capacity, Ceiling));
    size_t produced = 0;
    z.next_in = const_cast<Bytef*>(in);
    size_t left = size;
    try {
        for (;;) {
            // The buffer grows only after the previous call filled it. The doubling stops at
            // Ceiling, and a full buffer that is already at Ceiling means more than MaxDecodedSize
            // bytes are coming.
            if (produced == out.size()) {
                // Guard against inflate bombs (see MaxDecodedSize).
                if (out.size() >= Ceiling) throw ECompressionError("zlib stream is too large");
                out.resize(std::min(out.size() * 2, Ceiling));
            }
            // zlib's avail_in and avail_out are uInt, so each call sees at most 2^30 bytes of
            // input and of room. Later passes feed the rest.
            const uInt chunk = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
            z.avail_in = chunk;
            const Bytef* before = z.next_in;
            const uInt room = static_cast<uInt>(std::min<size_t>(out.size() - produced, 1u << 30));
            z.next_out = out.data() + produced;
            z.avail_out = room;
            rc = inflate(&z, Z_NO_FLUSH);
            // Progress is measured by how far next_in and next_out moved, because avail_in and
            // avail_out are set afresh on every pass.
            left -= static_cast<size_t>(z.next_in - before);
            produced += room - z.avail_out;
            if (produced > MaxDecodedSize) throw ECompressionError("zlib stream is too large");
            if (rc == Z_STREAM_END) break;
            // Z_BUF_ERROR with no room left only means inflate could not progress for lack of
            // output; the loop grows the buffer and calls again.
            if (rc == Z_BUF_ERROR && z.avail_out == 0) continue;  // only the output was full
            // Any other Z_BUF_ERROR, or Z_OK after all input is consumed with output room to
            // spare, means inflate is waiting for input that does not exist.
            if (rc == Z_BUF_ERROR || (rc == Z_OK && left == 0 && z.avail_out != 0))
                throw ECompressionError("zlib stream is truncated");
            if (rc != Z_OK) throw ECompressionError(ZlibMessage("zlib stream is corrupt", rc, z));
        }
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    // used leaves out any bytes behind the stream's end, which is how the TStream ZDecompress can
    // position its source just past the stream.
    used = size - left;
    inflateEnd(&z);
    out.resize(produced);
    return out;
}

// One libdeflate compressor per level and thread, kept for the thread's life:
// setting one up costs more than compressing a small entry.
libdeflate_compressor* DeflaterFor(int level) {
    // There is one slot per libdeflate level, 0 to 12. level is used as an index as given.
    struct TDeflaters {
        libdeflate_compressor* ByLevel[13] = {};
        ~TDeflaters() {
            for (libdeflate_compressor* c : ByLevel)
                if (c) libdeflate_free_compressor(c);
        }
    };
    thread_local TDeflaters deflaters;
    libdeflate_compressor*& c = deflaters.ByLevel[level];
    // The compressor is created on first use of a level. A failed allocation leaves the slot null,
    // so a later call tries again.
    if (!c) c = libdeflate_alloc_compressor(level);
    if (!c) throw ECompressionError("Cannot start deflating (out of memory)");
    return c;
}

std::vector<uint8_t> Deflate(const uint8_t* in, size_t size, int level) {
    libdeflate_compressor* c = DeflaterFor(level);
    // The compress bound is the worst-case output size, so one call always has room; libdeflate
    // returns 0 only when the output does not fit.
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, size));
    const size_t n = libdeflate_zlib_compress(c, in, size, out.data(), out.size());
    if (n == 0) throw ECompressionError("Deflating failed");
    out.resize(n);
    return out;
}

std::vector<uint8_t> ZlibDeflate9(const uint8_t* in, size_t size) {
    z_stream z{};
    int rc = deflateInit(&z, Z_BEST_COMPRESSION);
    if (rc != Z_OK) throw ECompressionError(ZlibMessage("Cannot start deflating", rc, z));
    // deflateBound sizes the buffer so that Z_FINISH completes in one call; that is why any result
    // other than Z_STREAM_END counts as failure.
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
    // total_out is the exact compressed length.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

// Every effort other than Quick and Zlib9 uses the best libdeflate level.
std::vector<uint8_t> ZCompress(const uint8_t* data, size_t size, TDeflateEffort effort) {
    switch (effort) {
        case TDeflateEffort::Quick: return Deflate(data, size, QuickDeflateLevel);
        case TDeflateEffort::Zlib9: return ZlibDeflate9(data, size);
        default: return Deflate(data, size, BestDeflateLevel);
    }
}

std::vector<uint8_t> ZCompress(const std::vector<uint8_t>& data) { return ZCompress(data.data(), data.size()); }

// used is discarded, so any bytes after the zlib stream are ignored.
std::vector<uint8_t> ZDecompress(const uint8_t* data, size_t size, size_t sizeHint) {
    size_t used = 0;
    return Inflate(data, size, used, sizeHint);
}

std::vector<uint8_t> ZDecompress(const std::vector<uint8_t>& data) { return ZDecompress(data.data(), data.size()); }

void ZCompress(TStream& source, TStream& dest, int64_t count) {
    // A negative count reads nothing and compresses an empty input.
    std::vector<uint8_t> in(static_cast<size_t>(std::max<int64_t>(count, 0)));
    if (!in.empty()) source.ReadBuffer(in.data(), static_cast<int64_t>(in.size()));
    const std::vector<uint8_t> out = ZCompress(in.data(), in.size());
    dest.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void ZDecompress(TStream& source, TStream& dest) {
    const int64_t start = source.Position();
    // Everything from the current position to the end is read, since the stream's length is known
    // only after inflating.
    std::vector<uint8_t> in(static_cast<size_t>(std::max<int64_t>(source.Size() - start, 0)));
    if (!in.empty()) source.ReadBuffer(in.data(), static_cast<int64_t>(in.size()));
    size_t used = 0;
    const std::vector<uint8_t> out = Inflate(in.data(), in.size(), used, 0);
    // Source is left just past the compressed stream, so any data after it can be read next.
    source.SetPosition(start + static_cast<int64_t>(used));
    if (!out.empty()) dest.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void MyZStreamUnitStart() {}
void MyZStreamUnitEnd() {}
