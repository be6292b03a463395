// The compressor: every allowed filter x entropy stage x zlib combination is
// tried and the smallest result kept; Decompress undoes the stages named by the
// method byte.
#include "Compressor.h"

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

TBytes HuffmanEncode(const TBytes& data) {
    TMemoryStream in(data), out;
    HuffmanCoder().Encode(in, out);
    return std::move(out.Bytes());
}

TBytes HuffmanDecode(TBytes data) {
    TMemoryStream in(std::move(data)), out;
    HuffmanCoder().Decode(in, out);
    return std::move(out.Bytes());
}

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

    const size_t n = data.size();
    size_t bestSize = n + 5;
    TBytes best;
    MethodByte = 0;
    auto consider = [&](TBytes candidate, uint32_t f, uint32_t e, uint32_t z) {
        if (candidate.size() >= bestSize) return;
        bestSize = candidate.size();
        best = std::move(candidate);
        MethodByte = MakeMethod(f, e, z);
    };
    for (uint32_t f : filters) {
        const TBytes filtered = ApplyFilter(data, f);
        for (uint32_t e : entropies) {
            // The adaptive stages have no coder: they are a plain copy, which
            // can never beat the same data tried without a stage just before.
            if (e == 3 || e == 5) continue;
            TBytes staged;
            switch (e) {
                case 1: staged = RunLengthEncode(filtered); break;
                case 2: staged = HuffmanEncode(RunLengthEncode(filtered)); break;
                case 4: staged = HuffmanEncode(filtered); break;
                default: staged = filtered; break;
            }
            for (uint32_t z : zlibs) {
                if (z == 0) {
                    if (staged.size() + 4 >= bestSize) continue;
                    TBytes candidate;
                    candidate.reserve(staged.size() + 4);
                    for (int i = 0; i < 4; ++i) candidate.push_back(static_cast<uint8_t>(n >> (8 * i)));
                    candidate.insert(candidate.end(), staged.begin(), staged.end());
                    consider(std::move(candidate), f, e, z);
                } else {
                    consider(ZCompress(staged), f, e, z);
                }
            }
        }
    }
    MethodName = MethodNameOf(MethodByte);
    TBytes result;
    result.reserve(best.size() + 1);
    result.push_back(static_cast<uint8_t>(MethodByte));
    result.insert(result.end(), best.begin(), best.end());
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
        TMemoryStream in(compressed.data() + 1, compressed.size() - 1), out;
        ZDecompress(in, out);
        data = std::move(out.Bytes());
    } else {
        if (compressed.size() < 5) throw ECompressionError("Compressed stream is truncated");
        data.assign(compressed.begin() + 5, compressed.end());
    }
    switch (entropy) {
        case 1: data = RunLengthDecode(std::move(data)); break;
        case 2: data = RunLengthDecode(HuffmanDecode(std::move(data))); break;
        case 4: data = HuffmanDecode(std::move(data)); break;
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
