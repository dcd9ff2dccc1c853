// Our own LZHUF encoder, the inverse of the engine's decoder: LZSS over the
// 4,096-byte ring that starts as 4,036 spaces, with literals and match
// lengths in the same adaptive Huffman tree and positions in the same prefix
// code. A block has no length header; the decoder is told the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::test {

struct LzhufEncodeOptions {
    bool matches = true;     // false: literals only
    int chainDepth = 128;    // match candidates tried per position
};

std::vector<uint8_t> LzhufEncode(const uint8_t* data, size_t size, const LzhufEncodeOptions& options = {});
std::vector<uint8_t> LzhufEncode(const std::vector<uint8_t>& data, const LzhufEncodeOptions& options = {});

} // namespace vorn::test
