/*
 * Unpacks LZHUF blocks into a buffer of known size. ReadLzhufBlock loads the stored bytes and
 * hands them to LzhufDecode, which walks a Huffman tree bit by bit to a symbol, adapts the tree to
 * it, then writes a literal or copies a match out of the ring. The pristine tree is built on first
 * use and copied for each block. The work tree and ring are one static state, so two decodes must
 * not overlap.
 */
#include "engine/mem_res/lzhuf.h"

#include "engine/mem_res/pool_block.h"
#include "engine/mem_res/resource_file_io.h"

#include <array>
#include <cstring>

namespace {

constexpr uint32_t T = kLzhufTreeSize;
constexpr uint32_t R = kLzhufRoot;
constexpr uint32_t N = kLzhufRingSize;
constexpr uint32_t kRingStart = N - kLzhufLookAhead; // 4,036

struct PositionTables {
    std::array<uint8_t, 256> code{};
    std::array<uint8_t, 256> length{};
};

// Spreads 64 codes over the 256 values of a leading byte, a code of n bits filling 2^(8-n)
// entries. Bytes 0 to 31 give code 0 with 3 bits, bytes 32 to 47 code 1 with 4 bits.
constexpr PositionTables BuildPositionTables()
{
    PositionTables t{};
    // (values per code, number of codes, bit length), in ascending order.
    constexpr int groups[6][3] = {{32, 1, 3}, {16, 3, 4}, {8, 8, 5}, {4, 12, 6}, {2, 24, 7}, {1, 16, 8}};
    int value = 0;
    int code = 0;
    for (const auto& g : groups) {
        for (int c = 0; c < g[1]; ++c, ++code) {
            for (int k = 0; k < g[0]; ++k, ++value) {
                t.code[value] = static_cast<uint8_t>(code);
                t.length[value] = static_cast<uint8_t>(g[2]);
            }
        }
    }
    return t;
}

constexpr PositionTables kPosition = BuildPositionTables();

// One block is decoded at a time; the ring's tail survives from block to block.
struct LzhufState {
    HuffTree pristine{};
    bool pristineBuilt = false;
    HuffTree work{};
    uint8_t ring[N] = {};
};

LzhufState& lz()
{
    static LzhufState s;
    return s;
}

class BitReader {
public:
    BitReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    uint32_t Bit()
    {
        Fill();
        uint32_t bit = (buf_ >> 15) & 1;
        buf_ = (buf_ << 1) & 0xFFFF;
        --count_;
        return bit;
    }
    uint32_t Byte()
    {
        Fill();
        uint32_t byte = buf_ >> 8;
        buf_ = (buf_ << 8) & 0xFFFF;
        count_ -= 8;
        return byte;
    }

private:
    // Tops the 16-bit window up to at least 9 bits, enough for either Bit or Byte. New bits go
    // right below the valid ones: with 3 left, the byte is shifted by 5.
    void Fill()
    {
        while (count_ <= 8) {
            uint32_t b = pos_ < n_ ? p_[pos_] : 0;
            ++pos_;
            buf_ |= (b << (8 - count_)) & 0xFFFF;
            count_ += 8;
        }
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    uint32_t buf_ = 0;
    int count_ = 0;
};

} // namespace

const uint8_t LzhufPositionCode[256] = {
#define E(i) kPosition.code[i], kPosition.code[i + 1], kPosition.code[i + 2], kPosition.code[i + 3]
#define R16(i) E(i), E(i + 4), E(i + 8), E(i + 12)
    R16(0), R16(16), R16(32), R16(48), R16(64), R16(80), R16(96), R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240),
#undef R16
#undef E
};

const uint8_t LzhufPositionLength[256] = {
#define E(i) kPosition.length[i], kPosition.length[i + 1], kPosition.length[i + 2], kPosition.length[i + 3]
#define R16(i) E(i), E(i + 4), E(i + 8), E(i + 12)
    R16(0), R16(16), R16(32), R16(48), R16(64), R16(80), R16(96), R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240),
#undef R16
#undef E
};

void BuildPristineHuffTree()
{
    HuffTree& t = lz().pristine;
    for (uint32_t i = 0; i < kLzhufSymbols; ++i) {
        t.frequency[i] = 1;
        t.child[i] = i + T;
        t.parent[i + T] = i;
    }
    for (uint32_t i = 0, j = kLzhufSymbols; j <= R; i += 2, ++j) {
        t.frequency[j] = t.frequency[i] + t.frequency[i + 1];
        t.child[j] = i;
        t.parent[i] = t.parent[i + 1] = j;
    }
    // A sentinel above any real frequency: it stops the upward scan in UpdateHuffTree at the root.
    t.frequency[T] = 0xFFFF;
    // Parent 0 ends the climb in UpdateHuffTree; no inner node has index 0.
    t.parent[R] = 0;
    lz().pristineBuilt = true;
}

const HuffTree& PristineHuffTree()
{
    if (!lz().pristineBuilt) BuildPristineHuffTree();
    return lz().pristine;
}

void RebuildHuffTree(HuffTree& t)
{
    // Leaves to the front, in order, with halved frequencies.
    uint32_t j = 0;
    for (uint32_t i = 0; i < T; ++i) {
        if (t.child[i] >= T) {
            // Rounding up keeps a frequency of 1 at 1, never 0, and halving keeps the leaves in
            // sorted order.
            t.frequency[j] = (t.frequency[i] + 1) / 2;
            t.child[j] = t.child[i];
            ++j;
        }
    }
    // Join pairs, inserting each sum at its sorted place.
    for (uint32_t i = 0, jj = kLzhufSymbols; jj < T; i += 2, ++jj) {
        uint32_t f = t.frequency[i] + t.frequency[i + 1];
        t.frequency[jj] = f;
        // The scan down stops at i + 1 at the latest, because the sum is no smaller than either
        // part, so a parent always lands above its children.
        uint32_t k = jj - 1;
        while (f < t.frequency[k]) --k;
        ++k;
        uint32_t n = jj - k;
        std::memmove(&t.frequency[k + 1], &t.frequency[k], n * sizeof(uint32_t));
        t.frequency[k] = f;
        std::memmove(&t.child[k + 1], &t.child[k], n * sizeof(uint32_t));
        t.child[k] = i;
    }
    for (uint32_t i = 0; i < T; ++i) {
        uint32_t k = t.child[i];
        if (k >= T) {
            t.parent[k] = i;
        } else {
            t.parent[k] = t.parent[k + 1] = i;
        }
    }
}

void UpdateHuffTree(HuffTree& t, int symbol)
{
    // Done before counting, so the root never passes the maximum and stays below the sentinel.
    if (t.frequency[R] == kLzhufMaxFrequency) RebuildHuffTree(t);
    uint32_t c = t.parent[static_cast<uint32_t>(symbol) + T];
    do {
        uint32_t k = ++t.frequency[c];
        uint32_t l = c + 1;
        if (k > t.frequency[l]) {
            // Finds the last node with a smaller count, to swap places with it and keep the
            // frequencies ascending. With 3, 3, 3, 5 from c on, the first becomes 4 and trades
            // places with the third.
            while (k > t.frequency[++l]) {
            }
            --l;
            t.frequency[c] = t.frequency[l];
            t.frequency[l] = k;

            uint32_t i = t.child[c];
            t.parent[i] = l;
            // An inner node's children are a pair sharing one parent; a leaf has a single entry.
            if (i < T) t.parent[i + 1] = l;

            uint32_t jn = t.child[l];
            t.child[l] = i;
            t.parent[jn] = c;
            if (jn < T) t.parent[jn + 1] = c;
            t.child[c] = jn;

            c = l;
        }
        c = t.parent[c];
    } while (c != 0);
}

void LzhufDecode(const uint8_t* source, size_t sourceSize, uint8_t* destination, size_t outputSize)
{
    if (outputSize == 0) return;
    LzhufState& s = lz();
    s.work = PristineHuffTree();
    HuffTree& t = s.work;
    // Only the first 4,036 bytes are cleared; the last 60 keep what an earlier block left, and a
    // match can reach them.
    std::memset(s.ring, ' ', kRingStart);
    uint32_t r = kRingStart;
    BitReader in(source, sourceSize);

    size_t count = 0;
    while (count < outputSize) {
        uint32_t c = t.child[R];
        while (c < T) c = t.child[c + in.Bit()];
        c -= T;
        UpdateHuffTree(t, static_cast<int>(c));

        if (c < 256) {
            destination[count++] = static_cast<uint8_t>(c);
            s.ring[r] = static_cast<uint8_t>(c);
            r = (r + 1) & (N - 1);
            continue;
        }
        uint32_t b = in.Byte();
        uint32_t high = static_cast<uint32_t>(LzhufPositionCode[b]) << 6;
        // The byte holds the prefix and some of the low six bits; length - 2 more bits complete
        // them. Byte 0x20 has code 1 and length 4, so two more bits follow; if both are 1, the
        // position is 64 + 3 = 67.
        for (int extra = LzhufPositionLength[b] - 2; extra > 0; --extra) b = (b << 1) + in.Bit();
        uint32_t position = high | (b & 0x3F);

        // Position 0 is the byte written last; the mask wraps the index, so r = 5 with position 9
        // gives 4091.
        uint32_t i = (r - position - 1) & (N - 1);
        // Symbols 256 to 313 stand for lengths 3 to 60.
        uint32_t length = c - 253;
        // Copying byte by byte lets a match read its own output: position 0 with length 5 repeats
        // the last byte five times.
        for (uint32_t k = 0; k < length && count < outputSize; ++k) {
            uint8_t v = s.ring[(i + k) & (N - 1)];
            destination[count++] = v;
            s.ring[r] = v;
            r = (r + 1) & (N - 1);
        }
    }
}

void ReadLzhufBlock(int file, uint8_t* destination, uint32_t storedSize, uint32_t outputSize)
{
    if (outputSize == 0) return;
    PoolBytes buffer = AllocPoolBytes(storedSize);
    int32_t got = ResourceFileRead(file, buffer.get(), storedSize);
    // A failed read counts as no bytes, and the decoder then runs on zero bits.
    size_t have = got > 0 ? static_cast<size_t>(got) : 0;
    LzhufDecode(buffer.get(), have, destination, outputSize);
}
