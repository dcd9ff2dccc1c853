// Decodes the input as one LZHUF block: the first two bytes give the output
// size (its low 13 bits), the rest is the block.
#include "engine/mem_res/lzhuf.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // At most 8,191 bytes out: a whole 64 KB block takes long enough to decode
    // that the fuzzer would try a few hundred inputs a minute.
    size_t out = data[0] | (static_cast<size_t>(data[1] & 0x1F) << 8);
    std::vector<uint8_t> dst(out);
    LzhufDecode(data + 2, size - 2, dst.data(), out);
    return 0;
}
