/*
 * Holds the program's arguments as strings behind a global pointer that always points at an
 * object, either a static empty list or one made by ParametersUnitStart. Every lookup goes through
 * IndexOf's whole-entry match, which ignores case; FindSwitch and SwitchValue add "-" or "/" to a
 * name. The second part is TCoder1732, which spreads a 17-bit value over a 32-bit hex code,
 * choosing pairs at random, so the same value yields different codes.
 */
#include "Parameters.h"

#include <random>

#include "Toolbox.h"

namespace {
// A static object that is never deleted; ParametersUnitEnd compares against its address.
TParameters EmptyParameters;
}

TParameters* Parameters = &EmptyParameters;

TParameters::TParameters(int argc, const char* const* argv) {
    // A null argv entry becomes an empty text, so Count still equals argc.
    for (int i = 0; i < argc; ++i) Args.emplace_back(argv[i] ? argv[i] : "");
}

std::string TParameters::Param(int index) const {
    if (index < 0 || index >= Count()) return {};
    return Args[static_cast<size_t>(index)];
}

int TParameters::IndexOf(const std::string& text) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(Args[static_cast<size_t>(i)], text)) return i;
    return -1;
}

bool TParameters::Delete(int index) {
    if (index < 0 || index >= Count()) return false;
    Args.erase(Args.begin() + index);
    return true;
}

bool TParameters::Extract(const std::string& text) {
    return Delete(IndexOf(text));
}

int TParameters::FindSwitch(const std::string& name, bool remove) {
    // The "-" form wins when both forms are present. The returned index is the one found before
    // removal, so after removal it names the entry that followed.
    int i = IndexOf("-" + name);
    if (i < 0) i = IndexOf("/" + name);
    if (i >= 0 && remove) Delete(i);
    return i;
}

std::string TParameters::SwitchValue(const std::string& name, bool remove) {
    int i = FindSwitch(name, false);
    // A switch that is the last entry has no value, which gives an empty text, the same result as
    // a missing switch.
    if (i < 0 || i >= Count() - 1) return {};
    std::string value = Args[static_cast<size_t>(i + 1)];
    if (remove) {
        // The value is deleted first so that index i still names the switch.
        Delete(i + 1);
        Delete(i);
    }
    return value;
}

std::string TParameters::ValueAfter(const std::string& text) const {
    int i = IndexOf(text);
    if (i < 0 || i >= Count() - 1) return {};
    return Args[static_cast<size_t>(i + 1)];
}

void ParametersUnitStart(int argc, const char* const* argv) {
    ParametersUnitEnd();
    Parameters = new TParameters(argc, argv);
}

void ParametersUnitEnd() {
    if (Parameters != &EmptyParameters) delete Parameters;
    Parameters = &EmptyParameters;
}

// ----------------------------------------------------------------- TCoder1732

namespace {
// For each class (k mod 3) the bit value each of the pairs 00, 01, 10, 11 stands for.
constexpr int PairBit[3][4] = {
    {0, 1, 1, 0},  // class 0: 00, 11 -> 0; 01, 10 -> 1
    {1, 0, 0, 0},  // class 1: 00 -> 1; 01, 10, 11 -> 0
    {0, 0, 1, 1},  // class 2: 00, 01 -> 0; 10, 11 -> 1
};

std::mt19937& CoderRandom() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}
}  // namespace

TCoder1732* Coder = nullptr;

std::string TCoder1732::Encode(long long value) const {
    // Only the low 17 bits count: 0x20001 encodes like 1. Bit 16 goes to bit 31, bit 0 stays at
    // bit 0, and each bit k from 15 down to 1 becomes the pair at bits 2k-1 and 2k.
    const uint32_t v = static_cast<uint32_t>(value) & 0x1FFFF;
    uint32_t code = ((v >> 16) & 1u) << 31;
    for (int k = 15; k >= 1; --k) {
        const int bit = (v >> k) & 1;
        int choices[4], n = 0;
        for (int pair = 0; pair < 4; ++pair)
            if (PairBit[k % 3][pair] == bit) choices[n++] = pair;
        // Picks at random among the pairs that stand for the bit. In class 0, bit 0 may be 00 or
        // 11, and in class 1, bit 1 has only 00.
        const int pair = choices[std::uniform_int_distribution<int>(0, n - 1)(CoderRandom())];
        code |= static_cast<uint32_t>(pair) << (2 * k - 1);
    }
    code |= v & 1u;
    return IntToHexPadded(code, 8);
}

int TCoder1732::Decode(const std::string& code) const {
    if (code.size() != 8) return -1;
    const uint32_t c = HexToInt(code);
    // Rebuilds the value from the highest bit down, shifting in bit 31, then each pair's bit, then
    // bit 0.
    int value = static_cast<int>(c >> 31);
    for (int k = 15; k >= 1; --k) {
        const int pair = static_cast<int>((c >> (2 * k - 1)) & 3u);
        value = value * 2 + PairBit[k % 3][pair];
    }
    return value * 2 + static_cast<int>(c & 1u);
}

void Code1732UnitStart() {
    Code1732UnitEnd();
    Coder = new TCoder1732;
}

void Code1732UnitEnd() {
    delete Coder;
    Coder = nullptr;
}
