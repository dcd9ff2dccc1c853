// LZHUF decoder: LZSS over a 4,096-byte ring with literals and match lengths
// in an adaptive Huffman tree and match positions in a fixed prefix code.
// Blocks carry no length header: the caller always knows the output size.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kLzhufRingSize = 4096;
constexpr int kLzhufLookAhead = 60;
constexpr int kLzhufThreshold = 2;
constexpr int kLzhufSymbols = 256 - kLzhufThreshold + kLzhufLookAhead; // 314
constexpr int kLzhufTreeSize = kLzhufSymbols * 2 - 1;                  // 627
constexpr int kLzhufRoot = kLzhufTreeSize - 1;                         // 626
constexpr uint32_t kLzhufMaxFrequency = 0x8000;

// A packed block can never decode to more than this many bytes per stored
// byte: a symbol costs at least one bit, a match of at most 60 bytes at least
// ten (symbol and position). Readers use it to bound what a block may claim.
constexpr uint64_t kLzhufMaxExpansion = 48;
constexpr uint64_t LzhufMaxOutput(uint64_t storedSize) { return storedSize * kLzhufMaxExpansion + kLzhufLookAhead; }

// The adaptive tree. child[n] >= kLzhufTreeSize marks a leaf of symbol
// child[n] - kLzhufTreeSize; a smaller value is the left child, the right
// child being the next index. parent[kLzhufTreeSize + s] is leaf s's node.
struct HuffTree {
    uint32_t frequency[kLzhufTreeSize + 1];
    uint32_t child[kLzhufTreeSize];
    uint32_t parent[kLzhufTreeSize + kLzhufSymbols];
};

// The position code tables: high 6 bits and bit length by leading byte.
extern const uint8_t LzhufPositionCode[256];
extern const uint8_t LzhufPositionLength[256];

// Builds the initial tree into the pristine copy that every block starts from.
void BuildPristineHuffTree();
const HuffTree& PristineHuffTree();

void UpdateHuffTree(HuffTree& tree, int symbol);
void RebuildHuffTree(HuffTree& tree);

// Decodes one block of sourceSize bytes into exactly outputSize bytes. Bytes
// beyond the block read as 0. Starts from the pristine tree.
void LzhufDecode(const uint8_t* source, size_t sourceSize, uint8_t* destination, size_t outputSize);

// Reads storedSize bytes from the file's current position and decodes them
// into outputSize bytes. An output size of 0 does nothing at all. When the
// file holds fewer bytes than storedSize, the missing ones read as 0.
void ReadLzhufBlock(int file, uint8_t* destination, uint32_t storedSize, uint32_t outputSize);
