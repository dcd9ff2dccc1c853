/*
 * Drives several frame exchanges by turns, each made current through On while its code runs.
 * RunGame starts the block exchange for every player, then repeats Round: the exchanges take one
 * Step each, the network advances by one tick, and every sendEvery rounds the send flags are set.
 * Step takes an exchange from the start block to frame 0 and onwards, sending its next packet once
 * the current frame has come in from all players. Received packets are copied to strings, so the
 * exchanges' views can be compared.
 */
#include "support/exchange_rig.h"

#include "engine/system/timers.h"

#include <stdexcept>

namespace vorn::test {
namespace {
// The idle hook takes no argument, so the rig that is blocking in ExchangeStartBlock is reached
// through this pointer.
ExchangeRig* g_blockingRig = nullptr;
struct Hung : std::runtime_error {
    Hung() : std::runtime_error("the exchange did not finish in its rounds") {}
};
} // namespace

ExchangeRig::ExchangeRig(int players, int timeout) : players_(players), timeout_(timeout), net_(players)
{
    for (int i = 0; i < players; ++i) {
        exchanges_.push_back(std::make_unique<FrameExchange>());
        instances_.push_back(std::make_unique<Instance>());
        On(i, [&] { StartFrameExchange(ExchangeSetup{&net_.Carrier(i), players, i, 0}); });
    }
}

// The network is still built and advanced once a round, so rounds count the same way, but the
// exchanges send through the given carriers.
ExchangeRig::ExchangeRig(const std::vector<platform::PacketCarrier*>& carriers, int timeout)
    : players_(static_cast<int>(carriers.size())), timeout_(timeout), net_(players_)
{
    for (int i = 0; i < players_; ++i) {
        exchanges_.push_back(std::make_unique<FrameExchange>());
        instances_.push_back(std::make_unique<Instance>());
        On(i, [&] { StartFrameExchange(ExchangeSetup{carriers[static_cast<size_t>(i)], players_, i, 0}); });
    }
}

ExchangeRig::~ExchangeRig()
{
    for (int i = 0; i < players_; ++i) On(i, [] { StopFrameExchange(); });
}

std::vector<uint8_t> ExchangeRig::PlannedChunks(int player, int frame)
{
    std::vector<uint8_t> c;
    if (frame <= 0) return c;
    // The plan depends on player and frame alone, so a receiver's expected bytes can be worked out
    // without asking the sender.
    uint32_t h = static_cast<uint32_t>(player * 7919 + frame * 104729);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    auto chunk = [&](uint8_t code, uint32_t value, bool withValue) {
        c.push_back(code);
        c.push_back(static_cast<uint8_t>(player));
        if (withValue)
            for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    // Zero to three commands of 6 bytes each: code, player and a 32-bit value, low byte first.
    for (uint32_t k = 0; k < (h & 3); ++k) chunk(2, h * (k + 3), true); // commands
    if (h & 0x10) chunk(1, h >> 8, true);                            // new state word
    // The mask includes bit 0x10, which must be clear here, so a pause toggle and a state word
    // never share a frame. The longest plan is therefore three commands and a state word, 24
    // bytes.
    if ((h & 0x3F0) == 0x100) chunk(3, 0, false);                     // pause toggle
    return c;
}

void ExchangeRig::BeginFrame(int i)
{
    Instance& in = *instances_[static_cast<size_t>(i)];
    // Empty slots mark the players whose packet for the new frame is still to come.
    in.slots.assign(static_cast<size_t>(players_), nullptr);
    in.frameNumbers.assign(static_cast<size_t>(players_), 0);
    in.lengths.assign(static_cast<size_t>(players_), 0);
    On(i, [&] {
        if (in.frame == 0) ResetFrameExchange(timeout_);
        BeginFramePacket(in.frame);
        const std::vector<uint8_t> c = PlannedChunks(i, in.frame);
        for (size_t at = 0; at < c.size();) {
            // Chunk sizes must match PlannedChunks: code 3 has no value and takes 2 bytes, the
            // others take 6.
            const int size = c[at] == 3 ? 2 : 6;
            AppendPacketField(0x200, 1, c[at]);
            AppendPacketField(0x200, 1, c[at + 1]);
            if (size == 6) {
                uint32_t v = 0;
                for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(c[at + 2 + b]) << (8 * b);
                AppendPacketField(0x400, 4, static_cast<intptr_t>(v));
            }
            at += static_cast<size_t>(size);
        }
        EndFramePacket();
    });
}

void ExchangeRig::Step(int i)
{
    Instance& in = *instances_[static_cast<size_t>(i)];
    switch (in.phase) {
    case Phase::StartBlock: {
        int r = On(i, [] { return StartBlockExchangePass(); });
        // Negative means still under way, so the next round tries again; 0 is failure.
        if (r < 0) return;
        in.startResult = r;
        if (r == 0) {
            in.phase = Phase::Failed;
            return;
        }
        in.phase = Phase::Frames;
        in.frame = 0;
        BeginFrame(i);
        return;
    }
    case Phase::Frames:
    case Phase::Done: {
        On(i, [&] { GatherFramePackets(in.slots.data(), in.frameNumbers.data(), in.lengths.data()); });
        // A finished exchange goes on gathering each round while the others catch up, but records
        // nothing more.
        if (in.phase == Phase::Done) return;
        for (int p = 0; p < players_; ++p)
            if (!in.slots[static_cast<size_t>(p)]) return;
        std::string d;
        // One string per frame: for each player its number, the low byte of the length, a mark if
        // the frame number is wrong, then the packet. Exchanges that received the same data give
        // equal strings.
        for (int p = 0; p < players_; ++p) {
            d += static_cast<char>(p);
            d += static_cast<char>(in.lengths[static_cast<size_t>(p)]);
            if (in.frameNumbers[static_cast<size_t>(p)] != in.frame) d += "<wrong frame>";
            d.append(reinterpret_cast<const char*>(in.slots[static_cast<size_t>(p)]),
                     static_cast<size_t>(in.lengths[static_cast<size_t>(p)]));
        }
        in.decoded.push_back(std::move(d));
        // Frame 0 counts as well, so a run of 3 frames records four strings, for frames 0 to 3.
        if (++in.frame > frames_) {
            in.phase = Phase::Done;
            return;
        }
        BeginFrame(i);
        return;
    }
    case Phase::Failed:
        return;
    }
}

void ExchangeRig::Round(int skip)
{
    for (int i = 0; i < players_; ++i)
        if (i != skip) Step(i);
    net_.Advance();
    if (++rounds_ % sendEvery == 0)
        for (auto& in : instances_) in->sendFlag.store(1);
    if (rounds_ > maxRounds_) throw Hung();
}

void ExchangeRig::IdleRound()
{
    // Runs inside exchange 0's own call, so exchange 0 is left out. On puts it back as the current
    // one after each of the other steps.
    g_blockingRig->Round(0);
}

ExchangeRig::Result ExchangeRig::RunGame(const std::vector<std::vector<uint8_t>>& blocks, int frames,
                                         long long maxRounds, bool blockingFirst)
{
    frames_ = frames;
    // The round counter runs on from one game to the next, so the bound is relative to it: after
    // 250 rounds a bound of 100 ends the run in round 351. The result's rounds are likewise the
    // total for the rig.
    maxRounds_ = rounds_ + maxRounds;
    const size_t blockSize = blocks.empty() ? 0 : blocks[0].size();
    Result result;
    try {
        for (int i = 0; i < players_; ++i) {
            Instance& in = *instances_[static_cast<size_t>(i)];
            in.phase = Phase::StartBlock;
            in.decoded.clear();
            // The filler makes table bytes that no block has overwritten stand out.
            in.table.assign(blockSize * static_cast<size_t>(players_), 0xCC);
            in.startResult = -1;
            if (blockingFirst && i == 0) continue;
            int r = On(i, [&] {
                return BeginStartBlockExchange(blocks[static_cast<size_t>(i)].data(), static_cast<int32_t>(blockSize),
                                               in.table.data(), &in.sendFlag);
            });
            if (r == 1) {
                in.startResult = 1;
                in.phase = Phase::Frames;
                BeginFrame(i);
            }
        }
        if (blockingFirst) {
            Instance& first = *instances_[0];
            g_blockingRig = this;
            IdleHook previous = SetIdleHook(&ExchangeRig::IdleRound);
            try {
                first.startResult = On(0, [&] {
                    return ExchangeStartBlock(blocks[0].data(), static_cast<int32_t>(blockSize), first.table.data(),
                                              &first.sendFlag);
                });
            } catch (...) {
                // Hung can be thrown from within the idle hook, so the old hook is put back on
                // this path too before the run ends as unfinished.
                SetIdleHook(previous);
                throw;
            }
            SetIdleHook(previous);
            first.phase = first.startResult == 1 ? Phase::Frames : Phase::Failed;
            first.frame = 0;
            if (first.startResult == 1) BeginFrame(0);
        }
        for (;;) {
            bool allDone = true;
            bool failed = false;
            for (auto& in : instances_) {
                failed = failed || in->phase == Phase::Failed;
                allDone = allDone && in->phase == Phase::Done;
            }
            // One failed exchange ends the run for all, as the others would wait for its packets.
            if (allDone || failed) {
                result.finished = allDone;
                break;
            }
            Round(-1);
        }
    } catch (const Hung&) {
        result.finished = false;
    }
    result.rounds = rounds_;
    for (auto& in : instances_) {
        result.startResults.push_back(in->startResult);
        result.tables.push_back(in->table);
        result.frames.push_back(in->decoded);
    }
    return result;
}

} // namespace vorn::test
