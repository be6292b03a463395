// The compressor: every allowed filter x entropy stage x zlib combination is
// tried and the smallest result kept; Decompress undoes the stages named by the
// method byte.
#include "Compressor.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>

#include "Coding.h"
#include "Huffman.h"
#include "RLE.h"

TCompressor* Compressor = nullptr;

namespace {

const char* const FilterNames[8] = {"", "Intl2", "Intl3", "Delta", "MTF", "Intl2+Delta", "Intl3+Delta", "Delta+MTF"};
const char* const EntropyNames[8] = {"", "RLE", "RLE+Huff", "RLE+AHuff", "Huff", "AHuff", "?6", "?7"};
const char* const ZlibNames[2] = {"", "ZLib"};

using TBytes = std::vector<uint8_t>;

TBytes Bytes(std::unique_ptr<TMemoryStream> stream) { return std::move(stream->Bytes()); }

TBytes ApplyFilter(const TBytes& data, uint32_t filter) {
    TMemoryStream in(data);
    switch (filter) {
        case 1: return Bytes(Interleave(in, 2));
        case 2: return Bytes(Interleave(in, 3));
        case 3: return Bytes(DeltaEncode(in));
        case 4: return Bytes(MTFEncode(in));
        case 5: {
            TMemoryStream mid(Bytes(Interleave(in, 2)));
            return Bytes(DeltaEncode(mid));
        }
        case 6: {
            TMemoryStream mid(Bytes(Interleave(in, 3)));
            return Bytes(DeltaEncode(mid));
        }
        default: return data;
    }
}

TBytes UndoFilter(TBytes data, uint32_t filter) {
    TMemoryStream in(std::move(data));
    switch (filter) {
        case 1: return Bytes(Deinterleave(in, 2));
        case 2: return Bytes(Deinterleave(in, 3));
        case 3: return Bytes(DeltaDecode(in));
        case 4: return Bytes(MTFDecode(in));
        case 5: {
            TMemoryStream mid(Bytes(DeltaDecode(in)));
            return Bytes(Deinterleave(mid, 2));
        }
        case 6: {
            TMemoryStream mid(Bytes(DeltaDecode(in)));
            return Bytes(Deinterleave(mid, 3));
        }
        case 7: {
            TMemoryStream mid(Bytes(MTFDecode(in)));
            return Bytes(DeltaDecode(mid));
        }
        default: return std::move(in.Bytes());
    }
}

THuffman& HuffmanCoder() {
    static THuffman fallback;
    return Huffman ? *Huffman : fallback;
}

TBytes RunLengthEncode(const TBytes& data) {
    TMemoryStream in(data), out;
    RLEEncode(in, out, static_cast<int64_t>(data.size()));
    return std::move(out.Bytes());
}

TBytes RunLengthDecode(TBytes data) {
    TMemoryStream in(std::move(data)), out;
    RLEDecode(in, out);
    return std::move(out.Bytes());
}

TBytes HuffmanDecode(const TBytes& data) {
    size_t used = 0;
    return HuffmanCoder().Decode(data.data(), data.size(), used);
}

// Runs task(0) .. task(count - 1) on up to as many threads as the machine has
// cores, the calling thread included. Tasks only read shared input and write
// their own results; the first exception a task raised is raised here.
template <typename TTask>
void RunTasks(size_t count, bool parallel, const TTask& task) {
    const size_t threads = parallel ? std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency())) : 1;
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i) task(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::exception_ptr> failures(threads);
    auto work = [&](size_t worker) {
        try {
            for (size_t i; (i = next.fetch_add(1)) < count;) task(i);
        } catch (...) {
            failures[worker] = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t w = 1; w < threads; ++w) helpers.emplace_back(work, w);
    } catch (const std::system_error&) {
        // No more threads to be had: the calling thread does the rest.
    }
    work(0);
    for (std::thread& t : helpers) t.join();
    for (const std::exception_ptr& e : failures)
        if (e) std::rethrow_exception(e);
}

// Below this much data the candidates are tried on the calling thread alone:
// starting threads would cost more than they save.
constexpr size_t ParallelFrom = 16 * 1024;

// Huffman stages at most this much larger than the best quick zlib stream of
// the other stages are deflated too.
constexpr double HuffmanZlibReach = 1.10;

// Candidates rechecked at the highest effort also go through zlib's level 9
// when they are at most this large.
constexpr size_t Zlib9Below = 8 * 1024;

bool IsHuffman(uint32_t entropy) { return entropy == 2 || entropy == 4; }

// The best few zlib candidates by their quick size, and any other whose quick
// size is this close to the best, are deflated again at the highest effort:
// the quick level ranks candidates well, but not exactly.
constexpr size_t RecheckAtLeast = 2;
constexpr double RecheckMargin = 1.02;

// One filter x entropy stage pair of a Compress run.
struct TStaged {
    uint32_t Filter = 0, Entropy = 0;
    const TBytes* Bytes = nullptr;  // the staged data (a Huffman stage: once encoded)
    TBytes Own;                     // holds it unless it is the filtered data itself
    size_t Size = 0;                // size of the staged data (known before encoding for Huffman)
    TBytes Zlib;                    // the smallest zlib stream of the staged data so far (none: not tried)
    size_t QuickZlibSize = 0;
};

}  // namespace

std::string MethodNameOf(uint32_t method) {
    std::string name = std::string(FilterNames[method & 7]) + "+" + EntropyNames[(method >> 3) & 7] + "+" +
                       ZlibNames[(method >> 6) & 1];
    for (size_t p; (p = name.find("++")) != std::string::npos;) name.erase(p, 1);
    if (!name.empty() && name.front() == '+') name.erase(0, 1);
    if (!name.empty() && name.back() == '+') name.pop_back();
    return name.empty() ? "None" : name;
}

TBytes TCompressor::Compress(const TBytes& data, uint32_t mode, uint32_t method) {
    // Mode and explicit method select the codes tried at each stage.
    enum { Explicit = -1 };
    int g = DefaultMode;
    if (mode < 5) g = static_cast<int>(mode);
    if (method < 0x6D) g = Explicit;
    std::vector<uint32_t> filters{0}, entropies{0}, zlibs{0};
    auto addRange = [](std::vector<uint32_t>& set, uint32_t from, uint32_t to) {
        for (uint32_t c = from; c <= to; ++c) set.push_back(c);
    };
    switch (g) {
        case Explicit:
            if (method % 8 != 0 && method % 8 <= 6) filters.push_back(method % 8);
            if ((method / 8) % 8 != 0 && (method / 8) % 8 <= 5) entropies.push_back((method / 8) % 8);
            if ((method / 64) % 2 != 0) zlibs.push_back(1);
            break;
        case 1: zlibs.push_back(1); break;
        case 2: addRange(filters, 1, 6); zlibs.push_back(1); break;
        case 3: addRange(entropies, 1, 5); zlibs.push_back(1); break;
        case 4: addRange(filters, 1, 6); addRange(entropies, 1, 5); zlibs.push_back(1); break;
        default: break;
    }

    // Huge data is stored as it is: its coded stages could pass the limit the
    // decoder enforces (MaxDecodedSize) and then never be read back. Half the
    // limit leaves room for what a stage adds on incompressible data.
    if (data.size() > MaxDecodedSize / 2) filters = entropies = zlibs = {0};

    // The adaptive stages have no coder: they are a plain copy, which can
    // never beat the same data tried without a stage just before.
    std::erase_if(entropies, [](uint32_t e) { return e == 3 || e == 5; });
    const bool withZlib = zlibs.size() > 1;
    const bool parallel = data.size() >= ParallelFrom;
    auto has = [&](uint32_t e) { return std::find(entropies.begin(), entropies.end(), e) != entropies.end(); };
    const THuffman& huffman = HuffmanCoder();

    // 1. Filters and entropy stages, one task per filter. Huffman stages are
    // only sized here, from their code lengths; they are encoded later, and
    // only where they can still win.
    std::vector<TBytes> filtered(filters.size());
    std::vector<TBytes> rle(filters.size());
    std::vector<TStaged> staged(filters.size() * entropies.size());
    auto input = [&](size_t fi, uint32_t entropy) -> const TBytes& {
        if (entropy == 1 || entropy == 2) return rle[fi];
        return filters[fi] != 0 ? filtered[fi] : data;
    };
    RunTasks(filters.size(), parallel, [&](size_t fi) {
        const uint32_t f = filters[fi];
        if (f != 0) filtered[fi] = ApplyFilter(data, f);
        if (has(1) || has(2)) rle[fi] = RunLengthEncode(input(fi, 0));
        for (size_t ei = 0; ei < entropies.size(); ++ei) {
            TStaged& s = staged[fi * entropies.size() + ei];
            s.Filter = f;
            s.Entropy = entropies[ei];
            const TBytes& in = input(fi, s.Entropy);
            if (IsHuffman(s.Entropy)) {
                s.Size = huffman.EncodedSize(in.data(), in.size());
            } else {
                s.Bytes = &in;
                s.Size = in.size();
            }
        }
    });

    // 2. zlib: every staged form at a quick level first, then the few that
    // came out near the smallest again at the highest effort (and, when they
    // are small, with zlib's own level 9 as well, which now and then wins by a
    // byte or two). Huffman stages go through zlib only when they are not much
    // larger than the best zlib stream so far: deflate finds little to take
    // out of Huffman codes, so the others cannot win.
    if (withZlib) {
        auto quick = [&](TStaged& s) {
            s.Zlib = ZCompress(s.Bytes->data(), s.Bytes->size(), TDeflateEffort::Quick);
            s.QuickZlibSize = s.Zlib.size();
        };
        std::vector<size_t> plain, coded;
        for (size_t i = 0; i < staged.size(); ++i) (IsHuffman(staged[i].Entropy) ? coded : plain).push_back(i);
        RunTasks(plain.size(), parallel, [&](size_t k) { quick(staged[plain[k]]); });
        size_t bestQuick = SIZE_MAX;
        for (size_t i : plain) bestQuick = std::min(bestQuick, staged[i].QuickZlibSize);
        std::erase_if(coded, [&](size_t i) { return staged[i].Size > bestQuick * HuffmanZlibReach; });
        RunTasks(coded.size(), parallel, [&](size_t k) {
            TStaged& s = staged[coded[k]];
            const TBytes& in = input(static_cast<size_t>(&s - staged.data()) / entropies.size(), s.Entropy);
            s.Own = huffman.Encode(in.data(), in.size());
            s.Bytes = &s.Own;
            quick(s);
        });
        for (size_t i : coded) bestQuick = std::min(bestQuick, staged[i].QuickZlibSize);

        std::vector<size_t> recheck;
        for (size_t i = 0; i < staged.size(); ++i)
            if (staged[i].Bytes) recheck.push_back(i);
        std::stable_sort(recheck.begin(), recheck.end(),
                         [&](size_t a, size_t b) { return staged[a].QuickZlibSize < staged[b].QuickZlibSize; });
        size_t keep = 0;
        while (keep < recheck.size() &&
               (keep < RecheckAtLeast || staged[recheck[keep]].QuickZlibSize <= bestQuick * RecheckMargin))
            ++keep;
        recheck.resize(keep);
        RunTasks(recheck.size(), parallel, [&](size_t k) {
            TStaged& s = staged[recheck[k]];
            for (TDeflateEffort effort : {TDeflateEffort::Best, TDeflateEffort::Zlib9}) {
                if (effort == TDeflateEffort::Zlib9 && s.Bytes->size() > Zlib9Below) break;
                TBytes stream = ZCompress(s.Bytes->data(), s.Bytes->size(), effort);
                if (stream.size() < s.Zlib.size()) s.Zlib = std::move(stream);
            }
        });
    }

    // 3. The smallest candidate in the order of trial wins; ties go to the
    // one tried first (lower filter, then lower entropy stage, then no zlib).
    const size_t n = data.size();
    size_t bestSize = n + 5;
    const TStaged* winner = nullptr;
    uint32_t winnerZlib = 0;
    MethodByte = 0;
    for (const TStaged& s : staged)
        for (uint32_t z : zlibs) {
            if (z && s.Zlib.empty()) continue;  // never deflated: could not win
            const size_t size = z ? s.Zlib.size() : s.Size + 4;
            if (size >= bestSize) continue;
            bestSize = size;
            winner = &s;
            winnerZlib = z;
            MethodByte = MakeMethod(s.Filter, s.Entropy, z);
        }
    MethodName = MethodNameOf(MethodByte);

    TBytes result;
    result.reserve(bestSize + 1);
    result.push_back(static_cast<uint8_t>(MethodByte));
    if (!winner) return result;  // cannot happen: the first candidate (n + 4 bytes) always wins over n + 5
    if (winnerZlib) {
        result.insert(result.end(), winner->Zlib.begin(), winner->Zlib.end());
        return result;
    }
    for (int i = 0; i < 4; ++i) result.push_back(static_cast<uint8_t>(n >> (8 * i)));
    if (winner->Bytes) {
        result.insert(result.end(), winner->Bytes->begin(), winner->Bytes->end());
    } else {
        // A Huffman stage sized but not yet encoded.
        const TBytes& in = input(static_cast<size_t>(winner - staged.data()) / entropies.size(), winner->Entropy);
        const TBytes coded = huffman.Encode(in.data(), in.size());
        result.insert(result.end(), coded.begin(), coded.end());
    }
    return result;
}

std::unique_ptr<TMemoryStream> TCompressor::Compress(TStream& data, uint32_t mode, uint32_t method) {
    const int64_t saved = data.Position();
    const TBytes bytes = data.ReadAll();
    data.SetPosition(saved);
    return std::make_unique<TMemoryStream>(Compress(bytes, mode, method));
}

TBytes TCompressor::Decompress(const TBytes& compressed) {
    if (compressed.empty()) throw ECompressionError("Compressed stream is empty");
    const uint32_t m = compressed[0];
    const uint32_t entropy = (m >> 3) & 7;
    if ((m & 0x80) || entropy > 5)
        throw ECompressionError("Unknown compression method (" + std::to_string(m) + ")");

    TBytes data;
    if (m & 0x40) {
        data = ZDecompress(compressed.data() + 1, compressed.size() - 1);
    } else {
        if (compressed.size() < 5) throw ECompressionError("Compressed stream is truncated");
        data.assign(compressed.begin() + 5, compressed.end());
    }
    switch (entropy) {
        case 1: data = RunLengthDecode(std::move(data)); break;
        case 2: data = RunLengthDecode(HuffmanDecode(data)); break;
        case 4: data = HuffmanDecode(data); break;
        case 3:
        case 5: data.clear(); break;
        default: break;
    }
    return UndoFilter(std::move(data), m & 7);
}

std::unique_ptr<TMemoryStream> TCompressor::Decompress(TStream& stream) {
    return std::make_unique<TMemoryStream>(Decompress(stream.ReadAll()));
}

void CompressorUnitStart() { Compressor = new TCompressor(); }

void CompressorUnitEnd() {
    delete Compressor;
    Compressor = nullptr;
}
