/*
 * Turns each datagram sent into the list of deliveries the in-process network should make of it;
 * an empty list is a loss. A targeted drop is decided first, then loss, duplication, and delay and
 * damage for each copy.
 */
#include "support/packet_faults.h"

#include <memory>
#include <random>

namespace vorn::test {

bool IsStartBlockPacket(const std::vector<uint8_t>& bytes)
{
    // A datagram under five bytes is too short to hold the flag and counts as no start block.
    return bytes.size() >= 5 && (bytes[4] & 0x40) != 0;
}

platform::InProcessNetwork::Shaper MakeFaultShaper(uint64_t seed, std::function<PacketFaults(int from, int to)> faults,
                                                   DropRule drop)
{
    // Copies of the returned function share this generator, so they continue one sequence instead
    // of each replaying it.
    auto rng = std::make_shared<std::mt19937_64>(seed);
    return [rng, faults = std::move(faults), drop = std::move(drop)](int from, int to, std::vector<uint8_t> bytes) {
        std::vector<platform::InProcessNetwork::Delivery> out;
        if (drop && drop(from, to, bytes)) return out;
        const PacketFaults f = faults(from, to);
        // A chance of 0 draws no number, so switching a fault on shifts the later draws of the
        // same seed.
        auto percent = [&](int p) { return p > 0 && static_cast<int>((*rng)() % 100) < p; };
        if (percent(f.lossPercent)) return out;
        int copies = percent(f.duplicatePercent) ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            platform::InProcessNetwork::Delivery d;
            d.bytes = bytes;
            d.delay = f.minDelay;
            // The range includes both ends: 2 to 5 adds 0 to 3. A maximum not above the minimum
            // means a fixed delay.
            if (f.maxDelay > f.minDelay)
                d.delay += static_cast<int>((*rng)() % static_cast<uint64_t>(f.maxDelay - f.minDelay + 1));
            if (!d.bytes.empty() && !IsStartBlockPacket(d.bytes) && percent(f.damagePercent)) {
                size_t at = (*rng)() % d.bytes.size();
                // The XOR value is 1 to 255, never 0, so the chosen byte does change.
                d.bytes[at] = static_cast<uint8_t>(d.bytes[at] ^ (1 + (*rng)() % 255));
            }
            out.push_back(std::move(d));
        }
        return out;
    };
}

} // namespace vorn::test
