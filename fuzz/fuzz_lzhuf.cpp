// Decodes the input as one LZHUF block: the first two bytes give the output
// size, the rest is the block.
#include "engine/mem_res/lzhuf.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    size_t out = data[0] | (size_t{data[1]} << 8);
    std::vector<uint8_t> dst(out);
    LzhufDecode(data + 2, size - 2, dst.data(), out);
    return 0;
}
