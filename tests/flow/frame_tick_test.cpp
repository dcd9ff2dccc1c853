/*
 * Drives a mission's frame tick one run at a time and checks what it leaves in the frame counter,
 * the players' state words, the flow flags and the packets sent. A rig sets up one machine's
 * mission; keys enter through the input layer and other players' packets through an in-process
 * network. A command that travels by packet is routed at the end of one exchange frame and takes
 * effect when the next is decoded, so many tests run two frames per key. Recording and playback
 * are checked by comparing the world hashes of their steps. The souls reach the probe object
 * through globals, so only one rig may be alive at a time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/system/engine_context.h"
#include "engine/system/fatal.h"
#include "engine/system/keyboard.h"
#include "engine/system/timers.h"
#include "flow/frame_tick.h"
#include "game/film_file.h"
#include "game/frame_exchange.h"
#include "game/mission_flow.h"
#include "game/mission_result.h"
#include "game/mission_setup.h"
#include "world/ai/soul.h"
#include "platform/dos_path.h"
#include "platform/headless/inprocess_network.h"
#include "platform/periodic_timer.h"
#include "support/fixture_world.h"
#include "support/soak_scenario.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keys the tests press: each one's chord queues its command.
struct KeyOf {
    int32_t code;
    int scanCode;
};
// 176 lies in the range the first soul takes and 34 outside it, so the pair shows which soul a
// command ends at.
constexpr KeyOf kKeys[] = {{kCmdEscape, 0x01}, {kCmdPause, 0x19}, {kCmdTab, 0x0F}, {kCmdF11, 0x57},
                           {kCmdF2, 0x3C},     {34, 0x3D},         {176, 0x0B},    {kCmdUnitLabels, 0x0E}};
constexpr int kMoveKey = 0x48;     // bound: sets bit 0 while held
constexpr int kFireKey = 0x1D;     // bound: sets bit 1 while held
// Each code joins a key chord to the action binding that sets its bit, so the chord and the
// binding must use the same number.
constexpr int32_t kMoveCode = 1000;
constexpr int32_t kFireCode = 1001;

// An object the player's controls steer: its altitude follows the state
// word, and every command a soul takes wears its health down.
class KeyProbe : public worldtest::ProbeObject {
public:
    explicit KeyProbe(VOS_System* system) : ProbeObject(system) {}
    // Turns the state word into movement, so input that comes a step late leaves the object
    // elsewhere. With both keys held the word is 3: altitude rises by 4 and x by 3 << 12 = 12288.
    // With none held altitude still rises by 1.
    void Step() override
    {
        const uint32_t bits = static_cast<uint32_t>(GetSessionPlayers().stateWords[0]);
        altitude += static_cast<int32_t>(bits & 3) + 1;
        body.x += static_cast<int32_t>(bits) << 12;
        ProbeObject::Step();
    }
};

// Set while a rig is alive and null otherwise; the souls test it before use.
KeyProbe* g_probe = nullptr;
// Holds the commands in the order they were taken. It is cleared when a rig is built, not when one
// ends, so a test can still read it after the rig has gone.
std::vector<int32_t> g_commandsTaken;

// The first soul of a list takes only the digits; the second takes all.
class FakeSoul : public Soul {
public:
    explicit FakeSoul(bool digitsOnly) : digitsOnly_(digitsOnly) {}
    // Returns 0 for a command it leaves to the next soul and 1 for one it takes. From the first
    // soul 176 gives 1 and 34 gives 0, so 34 is logged by the second soul, and each command is
    // logged once.
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code != kSoulCommand) return 0;
        if (digitsOnly_ && (argument < 176 || argument > 185)) return 0;
        g_commandsTaken.push_back(static_cast<int32_t>(argument));
        // Wears the probe down by an amount that depends on the command: 176 costs 45056 and 34
        // costs 8704, so a lost or swapped command changes the world.
        if (g_probe) g_probe->health -= static_cast<int32_t>(argument) << 8;
        return 1;
    }

private:
    bool digitsOnly_;
};

// One machine's mission: the fixture world, its frame exchange (local, or
// player 0 of several on the in-process network), the input layer and the
// tick's queues, in a fresh engine context.
class TickRig {
public:
    // The network gets two places even for one player, but then the exchange is started without a
    // carrier and nothing travels over it.
    explicit TickRig(int players = 1, uint32_t seed = 0x5EED)
        : net_(players > 1 ? players : 2), world_(worldtest::FixtureWorldOptions{true, seed, players})
    {
        platform::SetHeadless(true);
        InitTimers(9);
        ResetInputState();
        InitInput();
        // StartFrameExchange is not told which exchange to use, so the rig's own must be made
        // current first. The one it replaces is kept for the destructor.
        previousExchange_ = SetCurrentFrameExchange(&exchange_);
        if (players > 1) StartFrameExchange(ExchangeSetup{&net_.Carrier(0), players, 0, 0});
        else StartFrameExchange(ExchangeSetup{});
        ResetMissionFlow();
        GetSessionPlayers().localIndex = 0;
        CreateFrameTickQueues();
        // The players' lists share the same two souls, so the log of taken commands does not tell
        // whose command it was. The digit soul comes first and gets the first refusal.
        for (int p = 0; p < players; ++p) {
            SoulList& list = GetSessionPlayers().soulLists[p];
            list.count = 2;
            list.souls[0] = &digitSoul_;
            list.souls[1] = &anySoul_;
        }
        g_commandsTaken.clear();
        for (const KeyOf& k : kKeys) AddSingleKeyChord(k.code, k.scanCode, 1, 0);
        AddSingleKeyChord(kMoveCode, kMoveKey, 1, 1);
        AddSingleKeyChord(kFireCode, kFireKey, 1, 1);
        ActionBindingRecord move{kMoveCode, {}};
        ActionBindingRecord fire{kFireCode, {}};
        // The third argument is the bit the held key sets: 1 for move and 2 for fire, so both
        // together give the state word 3.
        AddActionBinding(0x10000, 1, &move);
        AddActionBinding(0x10000, 2, &fire);
        g_probe = new KeyProbe(world_.objects.get());
        worldtest::TopUpSoakMovers(world_, 6);
    }
    // Undoes the constructor while the context and the world still exist, since members are
    // destroyed only after this body. The exchange is stopped while it is still the current one,
    // then the earlier one is put back.
    ~TickRig()
    {
        g_probe = nullptr;
        FreeFrameTickQueues();
        StopFrameExchange();
        SetCurrentFrameExchange(previousExchange_);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
    }

    worldtest::FixtureWorld& world() { return world_; }
    platform::InProcessNetwork& net() { return net_; }
    FrameExchange& exchange() { return exchange_; }
    MissionFlow& flow() { return GetMissionFlow(); }

    // Sends key down and key up with no run between them, so the tick has to find the command in a
    // queue and not in the key's state. A code that is not in kKeys does nothing.
    void Press(int32_t code)
    {
        for (const KeyOf& k : kKeys)
            if (k.code == code) {
                OnInputKey(k.scanCode, 1, nullptr);
                OnInputKey(k.scanCode, 0, nullptr);
            }
    }
    // Takes a scan code, unlike Press, which takes a command code. The key stays down until it is
    // released by a second call.
    void Hold(int scanCode, bool down) { OnInputKey(scanCode, down ? 1 : 0, nullptr); }

    // Runs the live tick once; the world hash of a step it took is kept.
    void Live()
    {
        // The counter tells whether the run took a step. Runs that are paused or waiting for a
        // packet add no hash, so the list matches the steps and not the calls.
        const uint32_t before = FrameCounter();
        LiveFrameTick(1);
        if (FrameCounter() != before) hashes.push_back(worldtest::WorldHash());
    }
    void Playback(int paintEvery = 0)
    {
        const uint32_t before = FrameCounter();
        FilmPlaybackTick(1);
        if (FrameCounter() != before) {
            hashes.push_back(worldtest::WorldHash());
            // Painting comes after the hash is taken, so a drawing that disturbed the world would
            // show in the next step's hash. With paintEvery 3 it happens at steps 3, 6, 9 and so
            // on; with 0 it never happens.
            if (paintEvery && FrameCounter() % static_cast<uint32_t>(paintEvery) == 0) world_.Paint();
        }
    }
    void LiveFrames(int frames)
    {
        for (int i = 0; i < frames * kRunsPerExchangeFrame; ++i) Live();
    }
    // Another player's frame packet, as its machine sends it.
    void PeerPacket(int player, int32_t frame, const Bytes& chunks)
    {
        // Byte 0 is the checksum, bytes 1 to 4 the frame number with the parity, low byte first,
        // and the chunks follow. With parity 0, frame 2 is sent as 2, 0, 0, 0.
        Bytes b = {0, 0, 0, 0, 0};
        const uint32_t head = static_cast<uint32_t>(frame) | exchange_.parity;
        for (int i = 0; i < 4; ++i) b[1 + static_cast<size_t>(i)] = static_cast<uint8_t>(head >> (8 * i));
        b.insert(b.end(), chunks.begin(), chunks.end());
        // Must come last: the checksum covers the whole packet, with its own byte still zero.
        b[0] = PacketChecksum(b.data(), b.size());
        net_.Inject(player, 0, b);
    }

    std::vector<uint64_t> hashes;

private:
    // Declared first so that it is built before the network, world and exchange and destroyed
    // after them.
    ScopedEngineContext context_;
    platform::InProcessNetwork net_;
    worldtest::FixtureWorld world_;
    FrameExchange exchange_;
    FrameExchange* previousExchange_ = nullptr;
    FakeSoul digitSoul_{true};
    FakeSoul anySoul_{false};
};

class FrameTickTest : public ::testing::Test {
protected:
    // The handler is swapped for one test only; TearDown puts the earlier one back so that later
    // tests are not affected.
    void SetUp() override { previousFatal_ = SetFatalHandler(ThrowingFatalHandler); }
    void TearDown() override { SetFatalHandler(previousFatal_); }
    FatalHandler previousFatal_ = nullptr;
};

// Builds a chunk of two bytes, or of six when the code's size says it carries a value, low byte
// first. A player state of 3 for player 0 becomes the code, 0, 3, 0, 0, 0. For a two-byte code the
// value is ignored.
Bytes Chunk(uint8_t code, uint8_t player, uint32_t value)
{
    Bytes b{code, player};
    if (FrameChunkSize(code) == 6)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return b;
}

TEST_F(FrameTickTest, AnExchangeFrameIsFiveRunsThatStepOnceEach)
{
    TickRig rig;
    rig.LiveFrames(3);
    EXPECT_EQ(FrameCounter(), 15u);
    EXPECT_EQ(rig.flow().exchangeFrame, 3);
    EXPECT_EQ(rig.flow().runCounter, 0);
    EXPECT_EQ(rig.hashes.size(), 15u);
}

TEST_F(FrameTickTest, PPausesAtTheNextDecodeAndPAgainResumes)
{
    TickRig rig;
    rig.Press(kCmdPause);
    rig.LiveFrames(1); // routed at run 5: the request goes out with the next packet
    EXPECT_EQ(rig.flow().pauseRequest, 1);
    EXPECT_EQ(rig.flow().paused, 0);
    rig.LiveFrames(1); // decoded: that step still runs, then the game holds
    EXPECT_EQ(rig.flow().paused, 1);
    EXPECT_EQ(FrameCounter(), 10u);
    rig.Hold(kMoveKey, true); // ignored while paused: no state chunk travels
    rig.LiveFrames(2);
    EXPECT_EQ(FrameCounter(), 10u);
    EXPECT_EQ(GetSessionPlayers().stateWords[0], 0);
    rig.Press(kCmdPause);
    rig.LiveFrames(2); // request routed, then the toggle decoded: no step at that decode
    EXPECT_EQ(rig.flow().paused, 0);
    EXPECT_EQ(FrameCounter(), 10u);
    // The toggle was decoded on the last run of the frame before, so all ten runs here step and
    // the counter goes from 10 to 20. The move key was never released, so its bit shows up again.
    rig.LiveFrames(2);
    EXPECT_EQ(FrameCounter(), 20u);
    EXPECT_EQ(GetSessionPlayers().stateWords[0], 1);
}

TEST_F(FrameTickTest, TwoPauseTogglesInOneFrameCancel)
{
    TickRig rig(2);
    rig.Press(kCmdPause);
    for (int frame = 1; frame <= 3; ++frame) {
        // The local toggle is routed in frame 1 and leaves with packet 2, so the peer's toggle
        // must be in packet 2 to meet it. The peer sends an empty packet for the other frames
        // because a missing one would hold the game up.
        rig.PeerPacket(1, frame, frame == 2 ? Chunk(kChunkPauseToggle, 1, 0) : Bytes{});
        for (int run = 0; run < kRunsPerExchangeFrame; ++run) rig.Live();
    }
    EXPECT_EQ(rig.flow().paused, 0);
    EXPECT_EQ(FrameCounter(), 15u);

    // The peer's toggle alone pauses.
    rig.PeerPacket(1, 4, Chunk(kChunkPauseToggle, 1, 0));
    for (int run = 0; run < kRunsPerExchangeFrame; ++run) rig.Live();
    EXPECT_EQ(rig.flow().paused, 1);
}

TEST_F(FrameTickTest, WithTheMenuOpenInAGameOfSeveralTheShipGetsMaskZero)
{
    TickRig rig(2);
    rig.Hold(kMoveKey, true);
    rig.PeerPacket(1, 1, {});
    for (int run = 0; run < kRunsPerExchangeFrame; ++run) rig.Live();
    EXPECT_EQ(GetSessionPlayers().stateWords[0], 1);
    rig.flow().menuOpen = 1;
    // Forgets the packets sent before the menu opened, so that the last one read below was built
    // with it open.
    rig.net().ClearSent();
    rig.PeerPacket(1, 2, {});
    for (int run = 0; run < kRunsPerExchangeFrame; ++run) rig.Live();
    ASSERT_FALSE(rig.net().Sent(0, 1).empty());
    const Bytes& sent = rig.net().Sent(0, 1).back();
    // Skips the five bytes of checksum and frame number. The move key is still down, yet the mask
    // sent is 0.
    EXPECT_EQ(Bytes(sent.begin() + 5, sent.end()), Chunk(kChunkPlayerState, 0, 0));
    EXPECT_EQ(GetSessionPlayers().stateWords[0], 0);
    EXPECT_EQ(FrameCounter(), 10u) << "the game goes on";
    EXPECT_EQ(rig.flow().tipsInputSeen, 1);
}

TEST_F(FrameTickTest, CommandsRouteToTheLoopThePacketOrTheSoulsThatTakeThem)
{
    TickRig rig;
    rig.Press(kCmdTab);
    rig.Press(176);
    rig.Press(34);
    rig.LiveFrames(1);
    // Tab is handed to the loop in the frame it is routed, while the two soul commands wait for
    // the packet.
    EXPECT_EQ(rig.flow().pendingCommand, kCmdTab);
    EXPECT_TRUE(g_commandsTaken.empty()) << "queued for the next packet";
    rig.LiveFrames(1);
    EXPECT_EQ(g_commandsTaken, (std::vector<int32_t>{176, 34}));

    // Esc in a one-player game also asks for a pause.
    rig.flow().pendingCommand = -1;
    rig.Press(kCmdEscape);
    rig.LiveFrames(1);
    EXPECT_EQ(rig.flow().pendingCommand, kCmdEscape);
    EXPECT_EQ(rig.flow().pauseRequest, 1);

    // More commands in one frame than the outgoing queue holds: the first
    // nine are sent, none is overwritten.
    rig.LiveFrames(2); // the pause goes out and is decoded
    // Cleared by hand to resume without a second toggle, which would itself need two frames.
    rig.flow().paused = 0;
    g_commandsTaken.clear();
    for (int i = 0; i < 14; ++i) rig.Press(176);
    rig.LiveFrames(2);
    EXPECT_EQ(g_commandsTaken.size(), 9u);
}

TEST_F(FrameTickTest, WithTheMenuOpenKeyStrokesGoToTheMenuAndOneThatWouldWrapIsDropped)
{
    TickRig rig;
    EmptyMenuKeyQueue();
    rig.flow().menuOpen = 1;
    // Paused, the run takes no step, so one is made by hand at the end of the test.
    rig.flow().paused = 1;
    for (int i = 0; i < 12; ++i) OnKeyStroke(0x10 + i, 1);
    rig.LiveFrames(1);
    std::vector<int32_t> strokes;
    int32_t stroke;
    while (MenuKeyQueue().Pop(&stroke)) strokes.push_back(stroke);
    // Twelve strokes went in and the first ten, 0x10 to 0x19, come out in order; the last two are
    // dropped and do not overwrite older ones.
    ASSERT_EQ(strokes.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(strokes[static_cast<size_t>(i)], 0x10 + i);
    EmptyMenuKeyQueue();
    MissionStep(); // the objects made join the system
}

TEST_F(FrameTickTest, AnotherPlayersQuitIsShownAndTheGameGoesOnWithoutIt)
{
    TickRig rig(2);
    std::memcpy(GetSessionPlayers().names[1], "Zed", 4);
    rig.PeerPacket(1, 1, Chunk(kChunkPlayerQuits, 1, 0xFFFFFFFF));
    for (int run = 0; run < kRunsPerExchangeFrame; ++run) rig.Live();
    EXPECT_FALSE(rig.exchange().players[1].present);
    EXPECT_EQ(rig.flow().gameOver, 0);
    ASSERT_FALSE(rig.world().statusBar.log.empty());
    EXPECT_NE(rig.world().statusBar.log.back().find("|500|"), std::string::npos) << rig.world().statusBar.log.back();
    // No packet from player 1 is supplied for this frame, yet its five runs still step.
    rig.LiveFrames(1);
    EXPECT_EQ(FrameCounter(), 10u) << "the gone player's frames count as empty";
}

TEST_F(FrameTickTest, PlayersStillMissingAfterTwoThousandRunsAreDroppedAndOnlyThey)
{
    TickRig rig(3);
    rig.PeerPacket(1, 1, {});
    // Player 1's packet for frame 1 is there and player 2's never comes. Four runs step, the fifth
    // needs the missing packet, and the runs after it only wait, which leaves the counter at 4.
    for (int run = 0; run < 2001; ++run) rig.Live();
    EXPECT_EQ(FrameCounter(), 4u);
    EXPECT_TRUE(rig.exchange().players[1].present);
    EXPECT_FALSE(rig.exchange().players[2].present);
    rig.Live();
    EXPECT_EQ(FrameCounter(), 5u) << "the frame completes without the dropped player";
}

TEST_F(FrameTickTest, TheLocalQuitEndsTheGameAndNothingIsBuiltAfterIt)
{
    TickRig rig(2);
    rig.flow().endRequest = -1;
    rig.PeerPacket(1, 1, {});
    for (int run = 0; run < kRunsPerExchangeFrame; ++run) rig.Live();
    EXPECT_EQ(rig.flow().gameOver, 1);
    EXPECT_EQ(rig.flow().endRequest, -1);
    EXPECT_FALSE(rig.exchange().players[0].present);
    // Taken after the game has ended, so that the extra run can be seen to send no packet and
    // start no frame.
    const size_t sent = rig.net().Sent(0, 1).size();
    const int32_t frame = rig.flow().exchangeFrame;
    rig.Live();
    EXPECT_EQ(rig.net().Sent(0, 1).size(), sent);
    EXPECT_EQ(rig.flow().exchangeFrame, frame);
}

TEST_F(FrameTickTest, AFailingEventStartsA512StepCountdownThatGoesOnRegardless)
{
    TickRig rig;
    CurrentMission().failingMask = 4;
    rig.LiveFrames(1);
    EXPECT_EQ(rig.flow().failingCountdown, kFailingIdle);
    // State 4 now meets the failing mask 4. The countdown starts at 512 and loses one in the same
    // step, so 511 is read; clearing the state afterwards does not stop it.
    CurrentMission().missionState = 4;
    MissionStep();
    EXPECT_EQ(rig.flow().failingCountdown, 511);
    CurrentMission().missionState = 0;
    MissionStep();
    EXPECT_EQ(rig.flow().failingCountdown, 510);
    // Five steps from the exchange frame and two made by hand.
    EXPECT_EQ(rig.world().statusBar.ticks, 7) << "one tick of the status bar per step";
}

// A live mission with scripted keys recorded as a film, then the film
// played back into a fresh world: the same hash after every step, whatever
// the drawing rate.
struct Recording {
    std::vector<uint64_t> hashes;
    uint32_t steps = 0;
};

Recording RecordScriptedMission(const std::filesystem::path& dir)
{
    TickRig rig;
    GameSetup setup;
    setup.playerCount = 1;
    SetFieldText(setup.fileName, "script.d");
    std::filesystem::create_directories(dir / "films");
    EXPECT_EQ(OpenFilmRecord(setup, kFilmBufferSize), 1);
    // Frames 0 and 1 get empty records ahead of the first step; playback passes over them with
    // FilmSkipMarkers.
    FilmWriteFrame(0);
    FilmWriteEnd();
    FilmWriteFrame(1);
    FilmWriteEnd();
    // This step is made outside Live, so its hash is added by hand. ReplayFilm does the same,
    // which keeps the two lists aligned from their first entry.
    MissionStep();
    rig.hashes.push_back(worldtest::WorldHash());
    struct Act {
        int frame;
        std::function<void(TickRig&)> act;
    };
    // Each act is done before the runs of its frame. The script mixes held keys, soul commands, a
    // pause and its end, and finishes with a quit.
    const std::vector<Act> script = {
        {2, [](TickRig& r) { r.Hold(kMoveKey, true); }},
        {4, [](TickRig& r) { r.Hold(kFireKey, true); }},
        {5, [](TickRig& r) { r.Press(176); }},
        {7, [](TickRig& r) { r.Hold(kMoveKey, false); }},
        {8, [](TickRig& r) { r.Press(kCmdPause); }},
        {11, [](TickRig& r) { r.Press(kCmdPause); }},
        {13, [](TickRig& r) { r.Press(34); r.Hold(kFireKey, false); }},
        {16, [](TickRig& r) { r.flow().endRequest = -1; }},
    };
    for (int frame = 1; frame <= 20 && !rig.flow().gameOver; ++frame) {
        for (const Act& a : script)
            if (a.frame == frame) a.act(rig);
        rig.LiveFrames(1);
    }
    EXPECT_EQ(rig.flow().gameOver, 1);
    FilmWriteFrame(kFilmEndFrame);
    FilmWriteEnd();
    MissionParams params;
    MissionResult result;
    result.steps = static_cast<int32_t>(FrameCounter());
    CloseFilm(&params, &result);
    return {rig.hashes, FrameCounter()};
}

std::vector<uint64_t> ReplayFilm(int paintEvery, uint32_t steps)
{
    TickRig rig;
    GameSetup setup;
    SetFieldText(setup.fileName, "script.d");
    EXPECT_EQ(OpenFilmPlayback(setup, 1), 1);
    FilmSkipMarkers();
    MissionStep();
    rig.hashes.push_back(worldtest::WorldHash());
    // The limit makes a film that never ends the game fail the check below and not hang the test.
    for (int run = 0; run < 10000 && !rig.flow().gameOver; ++run) rig.Playback(paintEvery);
    EXPECT_EQ(FrameCounter(), steps);
    CloseFilm(nullptr, nullptr);
    return rig.hashes;
}

TEST_F(FrameTickTest, ARecordedFilmReplaysWithEqualHashesAtEveryDrawingRate)
{
    TempDir dir;
    // The films are opened by bare name, so the recording and the replays have to share this
    // working directory.
    ScopedWorkingDir cwd(dir.Path());
    platform::ClearDriveMap();
    const Recording live = RecordScriptedMission(dir.Path());
    // Guards against a mission that ended early, whose short hash list would prove little.
    ASSERT_GT(live.steps, 60u);
    EXPECT_GT(g_commandsTaken.size(), 0u);
    for (int stride : {0, 1, 3}) EXPECT_EQ(ReplayFilm(stride, live.steps), live.hashes) << "painting every " << stride;
}

TEST_F(FrameTickTest, AFilmFrameAheadIsReadWhenTheCounterReachesIt)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    platform::ClearDriveMap();
    std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "films");
    {
        TickRig rig;
        GameSetup setup;
        setup.playerCount = 1;
        SetFieldText(setup.fileName, "ahead.d");
        ASSERT_EQ(OpenFilmRecord(setup, kFilmBufferSize), 1);
        for (uint32_t f : {0u, 1u}) {
            FilmWriteFrame(f);
            FilmWriteEnd();
        }
        const Bytes state = Chunk(kChunkPlayerState, 0, 3);
        // The record for frame 12 follows the one for frame 1 directly, so playback has to hold it
        // back for the steps between.
        FilmWriteFrame(12);
        FilmWritePacket(0, 6, state.data());
        FilmWriteEnd();
        CloseFilm(nullptr, nullptr);
        MissionStep(); // the objects made join the system
    }
    TickRig rig;
    GameSetup setup;
    SetFieldText(setup.fileName, "ahead.d");
    ASSERT_EQ(OpenFilmPlayback(setup, 1), 1);
    FilmSkipMarkers();
    for (int i = 0; i < 11; ++i) rig.Playback();
    EXPECT_EQ(FrameCounter(), 11u);
    EXPECT_EQ(GetSessionPlayers().stateWords[0], 0);
    // The twelfth run reaches the record's frame, so its state word 3 appears now and not in the
    // eleven runs before.
    rig.Playback();
    EXPECT_EQ(GetSessionPlayers().stateWords[0], 3);
    // P pauses a playback at once; past the last record the film steps on
    // without input until an end is asked for.
    rig.Press(kCmdPause);
    rig.Playback();
    EXPECT_EQ(FrameCounter(), 12u);
    rig.Press(kCmdPause);
    // The second P takes effect in the first of these runs, so all five step, from 12 to 17. In a
    // live game the toggle would have to travel in a packet first.
    for (int i = 0; i < 5; ++i) rig.Playback();
    EXPECT_EQ(FrameCounter(), 17u);
    rig.flow().endRequest = -1;
    rig.Playback();
    EXPECT_EQ(rig.flow().gameOver, 1);
    EXPECT_EQ(FrameCounter(), 17u);
    CloseFilm(nullptr, nullptr);
}

TEST_F(FrameTickTest, InstallRunsTheTickAtPollPointsAndTheClockOnTheTimer)
{
    TickRig rig;
    InstallFrameTick();
    for (int i = 0; i < 8; ++i) {
        // The timer fires before the poll point, so the installed tick has time to act on. The
        // checks below ask only for at least one step and one clock count.
        platform::FireTimerTicks(1);
        PollPoint();
    }
    // Removed while the rig is alive, so that no later poll point runs the tick on a mission that
    // is gone.
    RemoveFrameTick();
    EXPECT_GE(FrameCounter(), 1u);
    EXPECT_GE(rig.flow().gameClock.load(), 1);
}

} // namespace
