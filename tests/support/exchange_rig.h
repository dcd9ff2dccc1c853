// Several frame exchanges of one process joined by the in-process network,
// stepped round by round the way the game runs them: the start-of-game
// exchange, the start sync on frame 0 and then frame after frame of planned
// chunks. One round is one network tick; a run that takes longer than its
// bound of rounds ends unfinished, so a hang fails the test instead of
// stalling it.
#pragma once

#include "game/frame_exchange.h"
#include "platform/headless/inprocess_network.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vorn::test {

class ExchangeRig {
public:
    explicit ExchangeRig(int players, int timeout = 100);
    // Over other carriers (one per player, not owned) instead of the network.
    ExchangeRig(const std::vector<platform::PacketCarrier*>& carriers, int timeout = 100);
    ~ExchangeRig();
    ExchangeRig(const ExchangeRig&) = delete;
    ExchangeRig& operator=(const ExchangeRig&) = delete;

    int Players() const { return players_; }
    platform::InProcessNetwork& Net() { return net_; }
    FrameExchange& Exchange(int i) { return *exchanges_[static_cast<size_t>(i)]; }
    // Runs f with exchange i current.
    template <class F>
    decltype(auto) On(int i, F&& f)
    {
        struct Restore {
            FrameExchange* previous;
            ~Restore() { SetCurrentFrameExchange(previous); }
        } restore{SetCurrentFrameExchange(&Exchange(i))};
        return f();
    }

    // The chunks player sends in frame (none in frame 0), from a fixed plan.
    static std::vector<uint8_t> PlannedChunks(int player, int frame);

    struct Result {
        bool finished = false;
        long long rounds = 0;
        std::vector<int> startResults;                // per exchange
        std::vector<std::vector<uint8_t>> tables;     // every player's block, per exchange
        std::vector<std::vector<std::string>> frames; // per exchange, per frame: what it decoded
    };
    // Blocks of blockSize bytes, one per player. With blockingFirst exchange 0
    // runs ExchangeStartBlock itself, the others stepping in its idle waits.
    Result RunGame(const std::vector<std::vector<uint8_t>>& blocks, int frames, long long maxRounds,
                   bool blockingFirst = false);

    // Rounds between two settings of every send flag (the game clock's part).
    int sendEvery = 20;

private:
    enum class Phase { StartBlock, Frames, Done, Failed };
    struct Instance {
        Phase phase = Phase::StartBlock;
        int frame = 0;
        std::vector<const uint8_t*> slots;
        std::vector<int32_t> frameNumbers, lengths;
        std::vector<std::string> decoded;
        std::vector<uint8_t> table;
        std::atomic<int32_t> sendFlag{0};
        int startResult = -1;
    };
    void Round(int skip);
    void Step(int i);
    void BeginFrame(int i);
    static void IdleRound();

    int players_;
    int timeout_;
    int frames_ = 0;
    long long rounds_ = 0;
    long long maxRounds_ = 0;
    platform::InProcessNetwork net_;
    std::vector<std::unique_ptr<FrameExchange>> exchanges_;
    std::vector<std::unique_ptr<Instance>> instances_;
};

} // namespace vorn::test
