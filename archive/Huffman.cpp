// Block Huffman coder (see Huffman.h for the stream layout).
#include "Huffman.h"

#include <algorithm>
#include <vector>

#include "Compressor.h"

THuffman* Huffman = nullptr;

namespace {

constexpr int TableSize = 512;
constexpr int NoChild = 512;

struct TNode {
    uint8_t Value = 0;
    uint32_t Weight = 0;
    bool Active = false;
    int Left = NoChild, Right = NoChild;
};

class TBitWriter {
public:
    explicit TBitWriter(std::vector<uint8_t>& out) : Out(out) {}
    void Put(uint32_t bits, int count) {  // the low count bits, most significant first
        for (int i = count - 1; i >= 0; --i) {
            Acc = static_cast<uint8_t>((Acc << 1) | ((bits >> i) & 1));
            if (++Used == 8) {
                Out.push_back(Acc);
                Acc = 0;
                Used = 0;
            }
        }
    }
    void Flush() {
        if (Used > 0) Out.push_back(static_cast<uint8_t>(Acc << (8 - Used)));
        Acc = 0;
        Used = 0;
    }

private:
    std::vector<uint8_t>& Out;
    uint8_t Acc = 0;
    int Used = 0;
};

class TBitReader {
public:
    TBitReader(const std::vector<uint8_t>& in, size_t pos) : In(in), Pos(pos) {}
    int Bit() {
        if (Pos >= In.size()) throw ECompressionError("Huffman block is truncated");
        const int b = (In[Pos] >> (7 - Used)) & 1;
        if (++Used == 8) {
            Used = 0;
            ++Pos;
        }
        return b;
    }
    uint8_t Byte() {
        int v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 1) | Bit();
        return static_cast<uint8_t>(v);
    }
    size_t AlignedPos() const { return Used ? Pos + 1 : Pos; }

private:
    const std::vector<uint8_t>& In;
    size_t Pos;
    int Used = 0;
};

int TakeLightest(TNode* nodes) {
    int best = -1;
    for (int i = 0; i < TableSize; ++i)
        if (nodes[i].Active && (best < 0 || nodes[i].Weight < nodes[best].Weight)) best = i;
    nodes[best].Active = false;
    return best;
}

void WriteTree(const TNode* nodes, int slot, TBitWriter& bits) {
    if (nodes[slot].Left == NoChild) {
        bits.Put(1, 1);
        bits.Put(nodes[slot].Value, 8);
        return;
    }
    bits.Put(0, 1);
    WriteTree(nodes, nodes[slot].Left, bits);
    WriteTree(nodes, nodes[slot].Right, bits);
}

void AssignCodes(const TNode* nodes, int slot, uint32_t code, int length, uint32_t* codes, int* lengths) {
    if (nodes[slot].Left == NoChild) {
        codes[nodes[slot].Value] = code;
        lengths[nodes[slot].Value] = length;
        return;
    }
    AssignCodes(nodes, nodes[slot].Left, code << 1, length + 1, codes, lengths);
    AssignCodes(nodes, nodes[slot].Right, (code << 1) | 1, length + 1, codes, lengths);
}

void EncodeBlock(const uint8_t* block, size_t length, std::vector<uint8_t>& out) {
    TNode nodes[TableSize];
    uint32_t counts[256] = {};
    for (size_t i = 0; i < length; ++i) ++counts[block[i]];
    int active = 0;
    int root = -1;
    for (int v = 0; v < 256; ++v)
        if (counts[v]) {
            nodes[v].Value = static_cast<uint8_t>(v);
            nodes[v].Weight = counts[v];
            nodes[v].Active = true;
            root = v;
            ++active;
        }
    if (active == 1) {
        // One byte value: a root with the value on the left and a stand-in on
        // the right, so every byte is the one-bit code 0.
        const int v = root;
        const int other = v ^ 1;
        nodes[other].Value = static_cast<uint8_t>(other);
        root = 256;
        nodes[root].Left = v;
        nodes[root].Right = other;
    } else {
        while (active > 1) {
            const int a = TakeLightest(nodes);
            const int b = TakeLightest(nodes);
            int slot = 0;
            while (nodes[slot].Weight != 0) ++slot;
            nodes[slot].Weight = nodes[a].Weight + nodes[b].Weight;
            nodes[slot].Left = a;
            nodes[slot].Right = b;
            nodes[slot].Active = true;
            root = slot;
            --active;
        }
    }
    uint32_t codes[256] = {};
    int lengths[256] = {};
    AssignCodes(nodes, root, 0, 0, codes, lengths);

    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    TBitWriter bits(out);
    WriteTree(nodes, root, bits);
    for (size_t i = 0; i < length; ++i) bits.Put(codes[block[i]], lengths[block[i]]);
    bits.Flush();
}

struct TDecodeNode {
    uint8_t Value = 0;
    int Left = NoChild, Right = NoChild;
};

void ReadTree(TBitReader& bits, TDecodeNode* nodes, int slot, int& nextFree) {
    if (bits.Bit()) {
        nodes[slot].Value = bits.Byte();
        return;
    }
    if (nextFree + 2 > TableSize) throw ECompressionError("Huffman tree has too many nodes");
    nodes[slot].Left = nextFree++;
    nodes[slot].Right = nextFree++;
    ReadTree(bits, nodes, nodes[slot].Left, nextFree);
    ReadTree(bits, nodes, nodes[slot].Right, nextFree);
}

}  // namespace

void THuffman::Encode(TStream& input, TStream& output) {
    const int64_t saved = input.Position();
    const std::vector<uint8_t> in = input.ReadAll();
    input.SetPosition(saved);
    const size_t limit = static_cast<size_t>(std::clamp(BlockLimit, 1, 32752));

    std::vector<uint8_t> out;
    out.reserve(in.size() + 64);
    const uint32_t total = static_cast<uint32_t>(in.size());
    out.push_back(4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(total >> (8 * i)));
    for (size_t pos = 0; pos < in.size(); pos += limit)
        EncodeBlock(in.data() + pos, std::min(limit, in.size() - pos), out);
    output.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void THuffman::Decode(TStream& input, TStream& output) {
    const int64_t start = input.Position();
    std::vector<uint8_t> in(static_cast<size_t>(std::max<int64_t>(input.Size() - start, 0)));
    if (!in.empty()) input.ReadBuffer(in.data(), static_cast<int64_t>(in.size()));
    if (in.size() < 5) throw ECompressionError("Huffman stream header is truncated");
    const uint32_t total = uint32_t(in[1]) | uint32_t(in[2]) << 8 | uint32_t(in[3]) << 16 | uint32_t(in[4]) << 24;
    // Every byte the encoder writes costs at least one bit, so a stream can
    // never hold more than 8 bytes of data per byte that follows the header.
    // Without this check a block of a single leaf (empty codes) turns 4 input
    // bytes into 65535 output bytes, and a small file into gigabytes.
    if (total > MaxDecodedSize || uint64_t{total} > 8 * uint64_t{in.size() - 5})
        throw ECompressionError("Huffman stream is longer than its data allows");

    std::vector<uint8_t> out;
    out.reserve(std::min<size_t>(total, in.size() * 8 + 65536));
    size_t pos = 5;
    while (out.size() < total) {
        if (in.size() - pos < 2) throw ECompressionError("Huffman block header is truncated");
        const size_t length = size_t(in[pos]) | size_t(in[pos + 1]) << 8;
        pos += 2;
        if (length == 0) throw ECompressionError("Huffman block is empty");
        if (length > total - out.size()) throw ECompressionError("Huffman block runs past the total length");

        TDecodeNode nodes[TableSize];
        int nextFree = 1;
        TBitReader bits(in, pos);
        ReadTree(bits, nodes, 0, nextFree);
        if (nodes[0].Left == NoChild) {
            // A tree of a single leaf: every code is empty.
            out.insert(out.end(), length, nodes[0].Value);
        } else {
            for (size_t i = 0; i < length; ++i) {
                int slot = 0;
                while (nodes[slot].Left != NoChild) slot = bits.Bit() ? nodes[slot].Right : nodes[slot].Left;
                out.push_back(nodes[slot].Value);
            }
        }
        pos = bits.AlignedPos();
    }
    input.SetPosition(start + static_cast<int64_t>(pos));
    if (!out.empty()) output.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void HuffmanUnitStart() { Huffman = new THuffman(); }
void HuffmanUnitEnd() {
    delete Huffman;
    Huffman = nullptr;
}
