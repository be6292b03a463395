// Speed of the compressor on a 256 KiB picture-like input: Compress in mode 4
// (all 84 combinations), Decompress of each stage on its own, and zlib's own
// level-9 deflate and inflate (called directly, into a buffer of the known
// size) for comparison, next to the archive's own zlib stage.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include "Coding.h"
#include "Compressor.h"
#include "Huffman.h"
#include "RLE.h"

namespace {

using TBytes = std::vector<uint8_t>;

// 24-bit rows: gradients, flat areas and some noise, like tile pictures.
const TBytes& Picture() {
    static const TBytes data = [] {
        TBytes b;
        b.reserve(256 * 1024);
        uint32_t seed = 1;
        while (b.size() < 256 * 1024) {
            const size_t i = b.size() / 3, x = i % 256, y = i / 256;
            seed = seed * 1103515245 + 12345;
            const uint8_t noise = static_cast<uint8_t>((seed >> 16) & 3);
            const bool flat = (x / 32 + y / 32) % 3 == 0;
            b.push_back(flat ? 40 : static_cast<uint8_t>(x + noise));
            b.push_back(flat ? 40 : static_cast<uint8_t>(y * 2 + noise));
            b.push_back(flat ? 200 : static_cast<uint8_t>((x ^ y) / 2));
        }
        b.resize(256 * 1024);
        return b;
    }();
    return data;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Picture().size()));
}

void BM_CompressMode4(benchmark::State& state) {
    TCompressor c;
    for (auto _ : state) benchmark::DoNotOptimize(c.Compress(Picture(), 4));
    state.SetLabel(c.MethodName);
    SetBytes(state);
}

// Decompress of one method byte (built once with that exact method).
TBytes EncodeWith(uint32_t method) {
    TMemoryStream in(Picture());
    std::unique_ptr<TMemoryStream> f;
    switch (method & 7) {
        case 1: f = Interleave(in, 2); break;
        case 2: f = Interleave(in, 3); break;
        case 3: f = DeltaEncode(in); break;
        case 4: f = MTFEncode(in); break;
        case 6: { auto m = Interleave(in, 3); f = DeltaEncode(*m); break; }
        default: f = std::make_unique<TMemoryStream>(Picture()); break;
    }
    f->SetPosition(0);
    TMemoryStream staged;
    THuffman h;
    switch ((method >> 3) & 7) {
        case 1: RLEEncode(*f, staged, f->Size()); break;
        case 2: { TMemoryStream r; RLEEncode(*f, r, f->Size()); h.Encode(r, staged); break; }
        case 4: h.Encode(*f, staged); break;
        default: staged.CopyFrom(*f, 0); break;
    }
    TBytes out{static_cast<uint8_t>(method)};
    const TBytes body = (method & 0x40) ? ZCompress(staged.Bytes()) : staged.Bytes();
    if (!(method & 0x40)) out.insert(out.end(), 4, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void BM_Decompress(benchmark::State& state) {
    const uint32_t method = static_cast<uint32_t>(state.range(0));
    const TBytes packed = EncodeWith(method);
    TCompressor c;
    for (auto _ : state) benchmark::DoNotOptimize(c.Decompress(packed));
    state.SetLabel(MethodNameOf(method) + ", " + std::to_string(packed.size()) + " bytes");
    SetBytes(state);
}

// zlib's own deflate at level 9, as the compressor's zlib stage once was.
void BM_ZlibDeflate9(benchmark::State& state) {
    TBytes out(compressBound(static_cast<uLong>(Picture().size())));
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        compress2(out.data(), &size, Picture().data(), static_cast<uLong>(Picture().size()), 9);
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state);
}

// The compressor's zlib stage at its highest effort (libdeflate, level 12).
void BM_ZCompressBest(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ZCompress(Picture()));
    SetBytes(state);
}

// zlib's own inflate into a buffer sized beforehand: the yardstick for the
// archive's decoders.
void BM_ZlibInflate(benchmark::State& state) {
    const TBytes z = ZCompress(Picture());
    TBytes out(Picture().size());
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        uncompress(out.data(), &size, z.data(), static_cast<uLong>(z.size()));
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state);
}

}  // namespace

// Wall time: the candidates are compressed on several threads.
BENCHMARK(BM_CompressMode4)->Unit(benchmark::kMillisecond)->UseRealTime();
// Stored, Intl2, Intl3, Delta, MTF, Intl3+Delta, RLE, RLE+Huff, Huff, ZLib.
BENCHMARK(BM_Decompress)
    ->Arg(0x00)->Arg(0x01)->Arg(0x02)->Arg(0x03)->Arg(0x04)->Arg(0x06)
    ->Arg(0x08)->Arg(0x10)->Arg(0x20)->Arg(0x40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibDeflate9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZCompressBest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
