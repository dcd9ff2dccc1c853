// Seeded faults for the in-process network: loss, delay (and with it
// reordering), duplication and damage of one byte, set per direction.
#pragma once

#include "platform/headless/inprocess_network.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vorn::test {

struct PacketFaults {
    int lossPercent = 0;
    int duplicatePercent = 0;
    // One byte changed; only frame packets and resend requests (start blocks
    // carry no checksum and rely on the carrier's own).
    int damagePercent = 0;
    int minDelay = 0; // each copy waits minDelay to maxDelay network ticks
    int maxDelay = 0;
};

// Which datagram a targeted drop removes: called with every datagram sent,
// before the faults; true drops it.
using DropRule = std::function<bool(int from, int to, const std::vector<uint8_t>& bytes)>;

// A shaper applying faults(from, to) with its own random sequence from seed.
platform::InProcessNetwork::Shaper MakeFaultShaper(uint64_t seed, std::function<PacketFaults(int from, int to)> faults,
                                                   DropRule drop = nullptr);

// True for a start-block packet (head bit 30 set).
bool IsStartBlockPacket(const std::vector<uint8_t>& bytes);

} // namespace vorn::test
