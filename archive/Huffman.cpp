// Block Huffman coder (see Huffman.h for the stream layout).
#include "Huffman.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "Compressor.h"

THuffman* Huffman = nullptr;

namespace {

constexpr int TableSize = 512;
constexpr int NoChild = 512;

// Writes codes of up to 32 bits, most significant bit first, through a 64-bit
// accumulator into memory sized beforehand: whole bytes leave it four at a time.
class TBitWriter {
public:
    explicit TBitWriter(uint8_t* out) : Out(out) {}
    void Put(uint32_t bits, int count) {  // the low count bits (count <= 32)
        Acc = (Acc << count) | (bits & (count == 32 ? 0xFFFFFFFFu : (1u << count) - 1));
        Used += count;
        if (Used >= 32) {
            Used -= 32;
            const uint32_t word = __builtin_bswap32(static_cast<uint32_t>(Acc >> Used));
            std::memcpy(Out, &word, 4);
            Out += 4;
        }
    }
    // Pads to a byte; returns the end of what was written.
    uint8_t* Flush() {
        while (Used >= 8) {
            Used -= 8;
            *Out++ = static_cast<uint8_t>(Acc >> Used);
        }
        if (Used > 0) *Out++ = static_cast<uint8_t>(Acc << (8 - Used));
        Acc = 0;
        Used = 0;
        return Out;
    }

private:
    uint8_t* Out;
    uint64_t Acc = 0;
    int Used = 0;
};

// The code tree of one block, built as the stream format prescribes: the two
// lightest active slots (lowest slot among equal weights) join under a new
// node in the lowest slot of weight 0, until one is left.
struct TCodeTree {
    struct TNode {
        uint8_t Value = 0;
        uint32_t Weight = 0;
        int Left = NoChild, Right = NoChild;
    };
    TNode Nodes[TableSize];
    int Root = -1;
    int Leaves = 0;
    uint32_t Codes[256] = {};
    uint8_t Lengths[256] = {};

    explicit TCodeTree(const uint32_t* counts) {
        // Min-heap of (weight, slot): equal weights come out lowest slot first.
        std::vector<uint32_t> heap;
        heap.reserve(256);
        for (int v = 0; v < 256; ++v)
            if (counts[v]) {
                Nodes[v].Value = static_cast<uint8_t>(v);
                Nodes[v].Weight = counts[v];
                heap.push_back(Key(counts[v], v));
                Root = v;
            }
        Leaves = static_cast<int>(heap.size());
        if (Leaves == 0) return;
        if (Leaves == 1) {
            // One byte value: a root with the value on the left and a stand-in
            // on the right, so every byte is the one-bit code 0.
            const int v = Root, other = v ^ 1;
            Nodes[other].Value = static_cast<uint8_t>(other);
            Root = 256;
            Nodes[Root].Left = v;
            Nodes[Root].Right = other;
            Leaves = 2;
        } else {
            const auto later = std::greater<uint32_t>();
            std::make_heap(heap.begin(), heap.end(), later);
            int freeSlot = 0;
            while (heap.size() > 1) {
                std::pop_heap(heap.begin(), heap.end(), later);
                const int a = static_cast<int>(heap.back() & 511);
                heap.pop_back();
                std::pop_heap(heap.begin(), heap.end(), later);
                const int b = static_cast<int>(heap.back() & 511);
                heap.pop_back();
                while (Nodes[freeSlot].Weight != 0) ++freeSlot;
                TNode& node = Nodes[freeSlot];
                node.Weight = Nodes[a].Weight + Nodes[b].Weight;
                node.Left = a;
                node.Right = b;
                heap.push_back(Key(node.Weight, freeSlot));
                std::push_heap(heap.begin(), heap.end(), later);
                Root = freeSlot;
            }
        }
        AssignCodes(Root, 0, 0);
    }

    // Bits of the tree in the stream: 1 per inner node, 9 per leaf.
    uint64_t TreeBits() const { return uint64_t(Leaves) * 9 + uint64_t(Leaves - 1); }

    void Write(TBitWriter& bits) const { WriteNode(Root, bits); }

private:
    static uint32_t Key(uint32_t weight, int slot) { return weight << 9 | static_cast<uint32_t>(slot); }

    void AssignCodes(int slot, uint32_t code, int length) {
        const TNode& node = Nodes[slot];
        if (node.Left == NoChild) {
            Codes[node.Value] = code;
            Lengths[node.Value] = static_cast<uint8_t>(length);
            return;
        }
        AssignCodes(node.Left, code << 1, length + 1);
        AssignCodes(node.Right, (code << 1) | 1, length + 1);
    }

    void WriteNode(int slot, TBitWriter& bits) const {
        const TNode& node = Nodes[slot];
        if (node.Left == NoChild) {
            bits.Put(0x100u | node.Value, 9);
            return;
        }
        bits.Put(0, 1);
        WriteNode(node.Left, bits);
        WriteNode(node.Right, bits);
    }
};

// Counts of the byte values of one block. A block of at most 32752 bytes
// keeps every weight below 2^15, and a tree over such weights is at most 22
// levels deep, so every code fits in 32 bits.
void CountBlock(const uint8_t* block, size_t length, uint32_t* counts) {
    std::fill(counts, counts + 256, 0u);
    for (size_t i = 0; i < length; ++i) ++counts[block[i]];
}

size_t BlockBytes(const TCodeTree& tree, const uint32_t* counts) {
    uint64_t bits = tree.TreeBits();
    for (int v = 0; v < 256; ++v) bits += uint64_t{counts[v]} * tree.Lengths[v];
    return 2 + static_cast<size_t>((bits + 7) / 8);
}

void EncodeBlock(const uint8_t* block, size_t length, std::vector<uint8_t>& out) {
    uint32_t counts[256];
    CountBlock(block, length, counts);
    const TCodeTree tree(counts);
    const size_t start = out.size();
    const size_t bytes = BlockBytes(tree, counts);
    out.resize(start + bytes + 4);  // the writer may store a whole word at the end
    uint8_t* p = out.data() + start;
    *p++ = static_cast<uint8_t>(length);
    *p++ = static_cast<uint8_t>(length >> 8);
    TBitWriter bits(p);
    tree.Write(bits);
    for (size_t i = 0; i < length; ++i) bits.Put(tree.Codes[block[i]], tree.Lengths[block[i]]);
    bits.Flush();
    out.resize(start + bytes);
}

size_t BlockLimitOf(int32_t limit) { return static_cast<size_t>(std::clamp(limit, 1, 32752)); }

// Reads bits most significant first from a byte range. The 64-bit buffer is
// refilled a word at a time; past the end of the range it is filled with
// zero bits, and Overrun() tells whether any of them were taken. A plain value
// with no pointers into it, so a decoding loop can keep it in registers.
class TBitReader {
public:
    TBitReader(const uint8_t* data, size_t size, size_t pos) : Data(data), Size(size), Pos(pos) {}

    // At least 56 bits in the buffer afterwards.
    void Refill() {
        if (Pos + 8 <= Size) [[likely]] {
            uint64_t word;
            std::memcpy(&word, Data + Pos, 8);
            Buffer |= __builtin_bswap64(word) >> Count;
            Pos += static_cast<size_t>((63 - Count) >> 3);
            Count |= 56;
            return;
        }
        *this = RefillAtEnd(*this);
    }
    uint32_t Peek(int n) const { return static_cast<uint32_t>(Buffer >> (64 - n)); }  // 1 <= n <= 32
    void Skip(int n) {
        Buffer <<= n;
        Count -= n;
    }
    int Bit() {
        if (Count == 0) Refill();
        const int b = static_cast<int>(Buffer >> 63);
        Skip(1);
        return b;
    }
    uint8_t Byte() {
        if (Count < 8) Refill();
        const uint8_t v = static_cast<uint8_t>(Peek(8));
        Skip(8);
        return v;
    }
    // Bits taken so far, counted from the start of the range.
    uint64_t BitPos() const { return uint64_t{Pos} * 8 - static_cast<uint64_t>(Count); }
    bool Overrun() const { return BitPos() > uint64_t{Size} * 8; }
    size_t AlignedPos() const { return static_cast<size_t>((BitPos() + 7) / 8); }

private:
    // The last bytes, then zeros. Once 8 padding bytes went in, every real bit
    // has left the buffer and the stream is certainly truncated.
    [[gnu::noinline]] static TBitReader RefillAtEnd(TBitReader r) {
        if (r.Pos >= r.Size + 8) throw ECompressionError("Huffman block is truncated");
        while (r.Count <= 56) {
            r.Buffer |= uint64_t{r.Pos < r.Size ? r.Data[r.Pos] : uint8_t{0}} << (56 - r.Count);
            ++r.Pos;
            r.Count += 8;
        }
        return r;
    }

    const uint8_t* Data;
    size_t Size;
    size_t Pos;
    uint64_t Buffer = 0;
    int Count = 0;
};

struct TDecodeNode {
    uint8_t Value = 0;
    int Left = NoChild, Right = NoChild;
};

void ReadTree(TBitReader& bits, TDecodeNode* nodes, int slot, int& nextFree, int depth, int& maxDepth) {
    if (bits.Overrun()) throw ECompressionError("Huffman block is truncated");
    maxDepth = std::max(maxDepth, depth);
    if (bits.Bit()) {
        nodes[slot].Value = bits.Byte();
        return;
    }
    if (nextFree + 2 > TableSize) throw ECompressionError("Huffman tree has too many nodes");
    nodes[slot].Left = nextFree++;
    nodes[slot].Right = nextFree++;
    ReadTree(bits, nodes, nodes[slot].Left, nextFree, depth + 1, maxDepth);
    ReadTree(bits, nodes, nodes[slot].Right, nextFree, depth + 1, maxDepth);
}

// Lookup table over the next TableBits bits: a leaf within reach gives its
// value and code length; otherwise the entry names the node reached after
// TableBits bits, from which the walk goes on bit by bit.
constexpr int MaxTableBits = 11;
constexpr uint32_t LeafFlag = 0x8000;

struct TDecodeTable {
    int Bits = 0;
    uint32_t Entries[1u << MaxTableBits];  // leaf: LeafFlag | length << 8 | value; else the node

    void Fill(const TDecodeNode* nodes, int slot, uint32_t code, int depth) {
        if (nodes[slot].Left == NoChild) {
            const uint32_t first = code << (Bits - depth);
            const uint32_t entry = LeafFlag | uint32_t(depth) << 8 | nodes[slot].Value;
            std::fill(Entries + first, Entries + first + (1u << (Bits - depth)), entry);
        } else if (depth == Bits) {
            Entries[code] = static_cast<uint32_t>(slot);
        } else {
            Fill(nodes, nodes[slot].Left, code << 1, depth + 1);
            Fill(nodes, nodes[slot].Right, (code << 1) | 1, depth + 1);
        }
    }
};

void DecodeCodes(TBitReader& reader, const TDecodeNode* nodes, int maxDepth, uint8_t* out, size_t length) {
    TDecodeTable table;
    table.Bits = std::min(maxDepth, MaxTableBits);
    table.Fill(nodes, 0, 0, 0);
    const int tableBits = table.Bits;
    // A local copy: the bytes written below cannot alias it.
    TBitReader bits = reader;
    size_t i = 0;
    while (i < length) {
        bits.Refill();
        // At least 56 bits are there: four codes of up to 11 bits, with room.
        for (int k = 0; k < 4 && i < length; ++k) {
            const uint32_t entry = table.Entries[bits.Peek(tableBits)];
            if (entry & LeafFlag) [[likely]] {
                bits.Skip(static_cast<int>((entry >> 8) & 0x7F));
                out[i++] = static_cast<uint8_t>(entry);
                continue;
            }
            // A long code: walk the rest of it one bit at a time.
            bits.Skip(tableBits);
            int slot = static_cast<int>(entry);
            while (nodes[slot].Left != NoChild) {
                slot = bits.Bit() ? nodes[slot].Right : nodes[slot].Left;
                if (bits.Overrun()) throw ECompressionError("Huffman block is truncated");
            }
            out[i++] = nodes[slot].Value;
            break;
        }
    }
    reader = bits;
}

}  // namespace

size_t THuffman::EncodedSize(const uint8_t* data, size_t size) const {
    const size_t limit = BlockLimitOf(BlockLimit);
    size_t total = 5;
    uint32_t counts[256];
    for (size_t pos = 0; pos < size; pos += limit) {
        const size_t length = std::min(limit, size - pos);
        CountBlock(data + pos, length, counts);
        total += BlockBytes(TCodeTree(counts), counts);
    }
    return total;
}

std::vector<uint8_t> THuffman::Encode(const uint8_t* data, size_t size) const {
    const size_t limit = BlockLimitOf(BlockLimit);
    std::vector<uint8_t> out;
    out.reserve(size + size / 16 + 64);
    const uint32_t total = static_cast<uint32_t>(size);
    out.push_back(4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(total >> (8 * i)));
    for (size_t pos = 0; pos < size; pos += limit) EncodeBlock(data + pos, std::min(limit, size - pos), out);
    return out;
}

std::vector<uint8_t> THuffman::Decode(const uint8_t* in, size_t size, size_t& used) const {
    if (size < 5) throw ECompressionError("Huffman stream header is truncated");
    const uint32_t total = uint32_t(in[1]) | uint32_t(in[2]) << 8 | uint32_t(in[3]) << 16 | uint32_t(in[4]) << 24;
    // Every byte the encoder writes costs at least one bit, so a stream can
    // never hold more than 8 bytes of data per byte that follows the header.
    // Without this check a block of a single leaf (empty codes) turns 4 input
    // bytes into 65535 output bytes, and a small file into gigabytes.
    if (total > MaxDecodedSize || uint64_t{total} > 8 * uint64_t{size - 5})
        throw ECompressionError("Huffman stream is longer than its data allows");

    std::vector<uint8_t> out(total);
    size_t done = 0;
    size_t pos = 5;
    while (done < total) {
        if (size - pos < 2) throw ECompressionError("Huffman block header is truncated");
        const size_t length = size_t(in[pos]) | size_t(in[pos + 1]) << 8;
        pos += 2;
        if (length == 0) throw ECompressionError("Huffman block is empty");
        if (length > total - done) throw ECompressionError("Huffman block runs past the total length");

        TDecodeNode nodes[TableSize];
        int nextFree = 1, maxDepth = 0;
        TBitReader bits(in, size, pos);
        ReadTree(bits, nodes, 0, nextFree, 0, maxDepth);
        if (nodes[0].Left == NoChild)
            // A tree of a single leaf: every code is empty.
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(done),
                      out.begin() + static_cast<std::ptrdiff_t>(done + length), nodes[0].Value);
        else
            DecodeCodes(bits, nodes, maxDepth, out.data() + done, length);
        if (bits.Overrun()) throw ECompressionError("Huffman block is truncated");
        done += length;
        pos = bits.AlignedPos();
    }
    used = pos;
    return out;
}

void THuffman::Encode(TStream& input, TStream& output) {
    const int64_t saved = input.Position();
    const std::vector<uint8_t> in = input.ReadAll();
    input.SetPosition(saved);
    const std::vector<uint8_t> out = Encode(in.data(), in.size());
    output.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void THuffman::Decode(TStream& input, TStream& output) {
    const int64_t start = input.Position();
    std::vector<uint8_t> in(static_cast<size_t>(std::max<int64_t>(input.Size() - start, 0)));
    if (!in.empty()) input.ReadBuffer(in.data(), static_cast<int64_t>(in.size()));
    size_t used = 0;
    const std::vector<uint8_t> out = Decode(in.data(), in.size(), used);
    input.SetPosition(start + static_cast<int64_t>(used));
    if (!out.empty()) output.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void HuffmanUnitStart() { Huffman = new THuffman(); }
void HuffmanUnitEnd() {
    delete Huffman;
    Huffman = nullptr;
}
