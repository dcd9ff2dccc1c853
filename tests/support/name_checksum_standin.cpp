/*
 * Installs a table-driven, byte-at-a-time checksum as the one game_io uses for names.
 * UseStandInChecksum must run before the names that should get this checksum are hashed.
 */
#include "support/name_checksum_standin.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game_io.h"

namespace fixture {
namespace {
// The caller's v is the starting value and comes back without a final inversion, so a zero length
// returns v, and a text may be hashed in pieces by passing each result on.
uint32_t StandIn(const void* data, size_t length, uint32_t v)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[n] = c;
        }
        const uint32_t tail[20] = {0x0054A00A, 0x5303B005, 0xC5A9BCAE, 0x7FDEBB9E, 0xE947B2CF,
                                   0x1C30B5FF, 0x8ABDBDF2, 0x30CABAC2, 0xA653B393, 0x0524B4A3,
                                   0x93BAD036, 0x29CDD706, 0xBF54DE57, 0x2E23D967, 0xB8B3667A,
                                   0x02C4614A, 0x945D681B, 0x372A6F2B, 0xA1B40BBE, 0x1BC30C8E};
        // Entries 236 to 255 replace the computed ones, so the generator loop alone does not give
        // this table.
        for (int i = 0; i < 20; ++i) t[236 + i] = tail[i];
        return t;
    }();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        // The index uses bits 8 to 15 of the running value, because the shift comes before the XOR
        // with the byte.
        uint32_t h = v >> 8;
        v = h ^ table[(p[i] ^ h) & 0xFF];
    }
    return v;
}
} // namespace

void UseStandInChecksum() { game_io::SetNameChecksum(StandIn); }
} // namespace fixture
