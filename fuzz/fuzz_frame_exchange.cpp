// Feeds datagrams from two other players to one machine's frame exchange,
// gathering frames and running the start-of-game exchange. Byte 0 picks the
// mode: bit 0 a start-of-game exchange first (of a 16-byte block), bit 1 the
// spot passes' shape; then records of [control][length][bytes]: control bit 0
// the sender (player 1 or 2), bit 1 the next own frame before it, bit 2 a
// gather (else a start-block pass while one runs).
// Nothing may be fatal; a slot is filled only with a valid packet of the
// current frame; the history changes only with the own packets.
#include "fuzz_common.h"
#include "game/frame_exchange.h"
#include "game/frame_packet.h"
#include "platform/headless/inprocess_network.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct HistoryCopy {
    std::vector<uint8_t> bytes[2];
    int32_t frames[2];
    int index;
};
HistoryCopy Copy(const FrameExchange& x)
{
    HistoryCopy h;
    for (int i = 0; i < 2; ++i) {
        h.bytes[i].assign(x.history[i].buffer.begin(), x.history[i].buffer.begin() + static_cast<long>(x.history[i].length));
        h.frames[i] = x.history[i].frame;
    }
    h.index = x.historyIndex;
    return h;
}
bool Same(const HistoryCopy& a, const HistoryCopy& b)
{
    return a.index == b.index && a.frames[0] == b.frames[0] && a.frames[1] == b.frames[1] && a.bytes[0] == b.bytes[0] &&
           a.bytes[1] == b.bytes[1];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool init = [] {
        SetFatalHandler([](const std::string&) { std::abort(); });
        return true;
    }();
    (void)init;
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const GatherShape shape = (mode & 2) ? GatherShape::SpotChoice : GatherShape::Chunks;

    platform::InProcessNetwork net(3);
    FrameExchange x;
    FrameExchange* previous = SetCurrentFrameExchange(&x);
    StartFrameExchange(ExchangeSetup{&net.Carrier(0), 3, 0, 0});
    uint8_t block[16] = {1, 2, 3};
    uint8_t table[48] = {};
    std::atomic<int32_t> flag{0};
    bool inStart = (mode & 1) && BeginStartBlockExchange(block, 16, table, &flag) < 0;

    int32_t frame = 0;
    const uint8_t* slots[3] = {};
    int32_t frames[3] = {}, lengths[3] = {};
    auto nextFrame = [&] {
        BeginFramePacket(++frame);
        AppendPacketField(0x200, 1, kChunkPauseToggle);
        AppendPacketField(0x200, 1, 0);
        EndFramePacket();
        for (auto& s : slots) s = nullptr;
    };
    if (!inStart) nextFrame();

    size_t at = 1;
    while (at + 2 <= size) {
        const uint8_t control = data[at];
        size_t n = data[at + 1];
        at += 2;
        if (n > size - at) n = size - at;
        net.Inject(1 + (control & 1), 0, std::vector<uint8_t>(data + at, data + at + n));
        at += n;
        if (inStart && !(control & 4)) {
            flag.store(control & 8 ? 1 : 0);
            int r = StartBlockExchangePass();
            if (r >= 0) {
                inStart = false;
                vorn::fuzz::Check(r == 1 && std::memcmp(table, block, 16) == 0);
                nextFrame();
            }
            continue;
        }
        if (inStart) continue;
        if (control & 2) nextFrame();
        const HistoryCopy before = Copy(x);
        bool filled[3];
        for (int p = 0; p < 3; ++p) filled[p] = slots[p] != nullptr;
        GatherFramePackets(slots, frames, lengths, shape);
        vorn::fuzz::Check(Same(before, Copy(x)));
        for (int p = 1; p < 3; ++p) {
            if (filled[p] || !slots[p]) continue;
            const size_t len = static_cast<size_t>(lengths[p]);
            vorn::fuzz::Check(frames[p] == x.currentFrame && lengths[p] >= 0 && len <= 255);
            vorn::fuzz::Check(FrameChunksValid(slots[p], len, p) || (shape == GatherShape::SpotChoice && len == 4));
        }
        net.ClearSent();
    }
    StopFrameExchange();
    SetCurrentFrameExchange(previous);
    return 0;
}
