/*
 * Computes the table-driven name checksum over raw buffers and zero-padded names; the table is
 * built at compile time and both entry points share one step function.
 */
#include "engine/mem_res/name_checksum.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> BuildTable()
{
    std::array<uint32_t, 256> t{};
    // Stops at 236 because the last twenty entries come from the tail list, tail[0] landing at 236
    // and tail[19] at 255.
    for (uint32_t n = 0; n < 236; ++n) {
        uint32_t v = n;
        for (int k = 0; k < 8; ++k) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
        t[n] = v;
    }
    constexpr uint32_t tail[20] = {
        0x0054A00A, 0x5303B005, 0xC5A9BCAE, 0x7FDEBB9E, 0xE947B2CF, 0x1C30B5FF, 0x8ABDBDF2,
        0x30CABAC2, 0xA653B393, 0x0524B4A3, 0x93BAD036, 0x29CDD706, 0xBF54DE57, 0x2E23D967,
        0xB8B3667A, 0x02C4614A, 0x945D681B, 0x372A6F2B, 0xA1B40BBE, 0x1BC30C8E,
    };
    for (int i = 0; i < 20; ++i) t[236 + i] = tail[i];
    return t;
}

constexpr std::array<uint32_t, 256> kTable = BuildTable();

inline uint32_t Step(uint32_t v, uint8_t b)
{
    // Shifting first drops the low byte before it can reach the index. From v = 0 and byte 1 the
    // result is kTable[1], 0x77073096; a zero byte after that indexes with 0x30.
    uint32_t h = v >> 8;
    return h ^ kTable[(b ^ h) & 0xFF];
}

} // namespace

const uint32_t NameChecksumTable[256] = {
#define E(i) kTable[i], kTable[i + 1], kTable[i + 2], kTable[i + 3]
#define R(i) E(i), E(i + 4), E(i + 8), E(i + 12)
    R(0), R(16), R(32), R(48), R(64), R(80), R(96), R(112),
    R(128), R(144), R(160), R(176), R(192), R(208), R(224), R(240),
#undef R
#undef E
};

uint32_t Crc32Buffer(const void* data, size_t length, uint32_t start)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t v = start;
    for (size_t i = 0; i < length; ++i) v = Step(v, p[i]);
    return v;
}

uint32_t Crc32PaddedName(const char* text, uint32_t width, uint32_t start)
{
    uint32_t v = start;
    uint8_t count = 0; // names are far shorter than 256 characters
    if (text) {
        for (const char* p = text; *p; ++p) {
            v = Step(v, static_cast<uint8_t>(*p));
            ++count;
        }
    }
    // A null text leaves count at 0, so just the padding is hashed; with start 0 that gives 0,
    // since kTable[0] is 0.
    for (uint32_t i = count; i < width; ++i) v = Step(v, 0);
    return v;
}
