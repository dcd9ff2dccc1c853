/*
 * Compresses a block by greedy match search followed by adaptive Huffman coding. At each position
 * LzhufEncode looks for the longest earlier match through hash chains, then sends either a literal
 * or a length symbol with a position. Every symbol goes through EncodeSymbol, which writes its
 * current code and then changes the tree, so the codes depend on all symbols sent before. Tree,
 * bit writer and chains therefore live for exactly one block.
 */
#include "support/lzhuf_encoder.h"

#include <algorithm>
#include <cstring>

namespace vorn::test {
namespace {

constexpr int N = 4096;
constexpr int F = 60;
constexpr int kThreshold = 2;
// Symbols 0 to 255 are literals, and 256 to 313 stand for match lengths 3 to 60.
constexpr int kChars = 256 - kThreshold + F; // 314
constexpr int T = kChars * 2 - 1;            // 627
constexpr int R = T - 1;
constexpr unsigned kMaxFreq = 0x8000;
constexpr int kSpaces = N - F;               // 4,036

// The adaptive tree, kept exactly as the decoder keeps it.
struct Tree {
    // Node weights, kept in non-decreasing order by index; Update and Reconstruct both rely on
    // this order.
    unsigned freq[T + 1];
    // A value of T or more marks a leaf for symbol value - T; a smaller one is the first of two
    // neighbouring children.
    int son[T];
    // Parents of the nodes, and from index T on the leaf node that holds each symbol.
    int prnt[T + kChars];

    Tree()
    {
        for (int i = 0; i < kChars; ++i) {
            freq[i] = 1;
            son[i] = i + T;
            prnt[i + T] = i;
        }
        for (int i = 0, j = kChars; j <= R; i += 2, ++j) {
            freq[j] = freq[i] + freq[i + 1];
            son[j] = i;
            prnt[i] = prnt[i + 1] = j;
        }
        // This sentinel outweighs any node, so the scan in Update stops at the root at the latest.
        freq[T] = 0xFFFF;
        prnt[R] = 0;
    }

    // Halves the leaf weights, rounding up so that none reaches 0, and rebuilds the inner nodes
    // above them. Leaves are first packed to the front in their old order, which keeps them
    // sorted.
    void Reconstruct()
    {
        int j = 0;
        for (int i = 0; i < T; ++i) {
            if (son[i] >= T) {
                freq[j] = (freq[i] + 1) / 2;
                son[j] = son[i];
                ++j;
            }
        }
        for (int i = 0, jj = kChars; jj < T; i += 2, ++jj) {
            unsigned f = freq[jj] = freq[i] + freq[i + 1];
            // Finds the slot that keeps the weights sorted; the new sum is at least as large as
            // either child, so the scan cannot pass below them.
            int k = jj - 1;
            while (f < freq[k]) --k;
            ++k;
            for (int m = jj; m > k; --m) {
                freq[m] = freq[m - 1];
                son[m] = son[m - 1];
            }
            freq[k] = f;
            son[k] = i;
        }
        for (int i = 0; i < T; ++i) {
            int k = son[i];
            if (k >= T) prnt[k] = i;
            else prnt[k] = prnt[k + 1] = i;
        }
    }

    // Adds one to the weight of the symbol's leaf and of each node up to the root. A node that
    // outgrows its right neighbours swaps places with the last lighter one: in a fresh tree symbol
    // 0 rises to 2 and moves from node 0 to 313, just before the first node of weight 2.
    void Update(int c)
    {
        if (freq[R] == kMaxFreq) Reconstruct();
        c = prnt[c + T];
        do {
            unsigned k = ++freq[c];
            int l = c + 1;
            if (k > freq[l]) {
                while (k > freq[++l]) {
                }
                --l;
                freq[c] = freq[l];
                freq[l] = k;
                int i = son[c];
                prnt[i] = l;
                if (i < T) prnt[i + 1] = l;
                int j = son[l];
                son[l] = i;
                prnt[j] = c;
                if (j < T) prnt[j + 1] = c;
                son[c] = j;
                c = l;
            }
        } while ((c = prnt[c]) != 0);
    }
};

class BitWriter {
public:
    void Put(unsigned bits, int count) // the low `count` bits, most significant first
    {
        for (int i = count - 1; i >= 0; --i) PutBit((bits >> i) & 1);
    }
    void PutBit(unsigned bit)
    {
        acc_ = static_cast<uint8_t>((acc_ << 1) | bit);
        if (++n_ == 8) {
            out_.push_back(acc_);
            acc_ = 0;
            n_ = 0;
        }
    }
    std::vector<uint8_t> Finish()
    {
        // Pads the last byte with zero bits on the right.
        if (n_) out_.push_back(static_cast<uint8_t>(acc_ << (8 - n_)));
        n_ = 0;
        acc_ = 0;
        return std::move(out_);
    }

private:
    std::vector<uint8_t> out_;
    uint8_t acc_ = 0;
    int n_ = 0;
};

// The position code of the decoder's leading-byte tables, by high 6 bits:
// the first byte value of each code, and its bit length.
struct PositionCode {
    uint8_t first[64];
    uint8_t length[64];
    PositionCode()
    {
        // Each group holds the byte values one code covers, the number of codes and their length:
        // a 3-bit code covers 32 values. The 64 codes together fill all 256 values.
        const int groups[6][3] = {{32, 1, 3}, {16, 3, 4}, {8, 8, 5}, {4, 12, 6}, {2, 24, 7}, {1, 16, 8}};
        int value = 0;
        int code = 0;
        for (const auto& g : groups) {
            for (int c = 0; c < g[1]; ++c, ++code, value += g[0]) {
                first[code] = static_cast<uint8_t>(value);
                length[code] = static_cast<uint8_t>(g[2]);
            }
        }
    }
};

// Siblings start at even indices, so the low index bit names the branch. The walk runs from leaf
// to root and the bits are sent in reverse; the tree changes only afterwards, since a decoder must
// know the symbol first.
void EncodeSymbol(Tree& tree, BitWriter& out, int c)
{
    int path[T];
    int n = 0;
    int k = tree.prnt[c + T];
    do {
        path[n++] = k & 1;
        k = tree.prnt[k];
    } while (k != R);
    while (n > 0) out.PutBit(static_cast<unsigned>(path[--n]));
    tree.Update(c);
}

// For p = 100 the high part is 1, sent as 0010, and the low six bits are 100100.
void EncodePosition(const PositionCode& pc, BitWriter& out, unsigned p)
{
    unsigned high = p >> 6;
    int len = pc.length[high];
    out.Put(static_cast<unsigned>(pc.first[high]) >> (8 - len), len);
    out.Put(p & 0x3F, 6);
}

} // namespace

std::vector<uint8_t> LzhufEncode(const uint8_t* data, size_t size, const LzhufEncodeOptions& options)
{
    static const PositionCode pc;
    Tree tree;
    BitWriter out;

    // The history as the decoder's ring sees it: 4,036 spaces, then the data.
    std::vector<uint8_t> h(kSpaces + size);
    std::memset(h.data(), ' ', kSpaces);
    if (size) std::memcpy(h.data() + kSpaces, data, size);

    constexpr int kHashSize = 1 << 15;
    std::vector<int32_t> head(kHashSize, -1);
    std::vector<int32_t> prev(h.size(), -1);
    auto hashAt = [&](size_t j) {
        return ((h[j] << 10) ^ (h[j + 1] << 5) ^ h[j + 2]) & (kHashSize - 1);
    };
    size_t inserted = 0;
    // Only positions before the current one are entered, so a distance is at least 1. Bytes
    // skipped by a match are caught up on the next call.
    auto insertUpTo = [&](size_t end) { // hashes positions below end that have 3 bytes
        for (; inserted < end && inserted + 2 < h.size(); ++inserted) {
            int key = hashAt(inserted);
            prev[inserted] = head[key];
            head[key] = static_cast<int32_t>(inserted);
        }
    };

    size_t i = 0;
    while (i < size) {
        size_t cur = kSpaces + i;
        insertUpTo(cur);
        size_t bestLen = 0;
        size_t bestDist = 0;
        size_t maxLen = std::min<size_t>(F, size - i);
        if (options.matches && maxLen > kThreshold && cur + 2 < h.size()) {
            // Limits the distance to 4,096, which leaves at most 4,095 to encode.
            size_t lowest = cur >= N ? cur - N : 0;
            int depth = options.chainDepth;
            for (int32_t j = head[hashAt(cur)]; j >= 0 && static_cast<size_t>(j) >= lowest && depth-- > 0; j = prev[j]) {
                size_t len = 0;
                while (len < maxLen && h[j + len] == h[cur + len]) ++len;
                // Chains run from newest to oldest, so among equal lengths the nearest match
                // stays.
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = cur - static_cast<size_t>(j);
                    if (len == maxLen) break;
                }
            }
        }
        if (bestLen > kThreshold) {
            EncodeSymbol(tree, out, static_cast<int>(bestLen + 253));
            EncodePosition(pc, out, static_cast<unsigned>(bestDist - 1));
            i += bestLen;
        } else {
            EncodeSymbol(tree, out, data[i]);
            ++i;
        }
    }
    return out.Finish();
}

std::vector<uint8_t> LzhufEncode(const std::vector<uint8_t>& data, const LzhufEncodeOptions& options)
{
    return LzhufEncode(data.data(), data.size(), options);
}

} // namespace vorn::test
