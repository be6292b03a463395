#include "Huffman.h"
THuffman* Huffman = nullptr;
void THuffman::Encode(TStream&, TStream&) {}
void THuffman::Decode(TStream&, TStream&) {}
void HuffmanUnitStart() { Huffman = new THuffman(); }
void HuffmanUnitEnd() { delete Huffman; Huffman = nullptr; }
