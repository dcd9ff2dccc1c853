// The network mission set-up between one machine under test and scripted
// peers on the in-process network, each run bounded by the test clock: the
// start blocks, the other players' briefing, the spot menu and its passes
// (clashes, the bonus mode, Esc), hostile blocks and pass packets, a lost
// pass packet, a silent peer, broken spot files, and the rendered spot menu.
#include "briefing_fixture.h"

#include "frontend/briefing/network_setup.h"
#include "frontend/disc_prompt.h"
#include "game/data_location.h"
#include "game/frame_exchange.h"
#include "game/game_archives.h"
#include "support/exchange_rig.h"
#include "support/fatal_expect.h"
#include "support/frame_checksum.h"
#include "support/png_dump.h"

#include <variant>

namespace {

using namespace briefing_test;

// What a scripted peer sends in one pass: a value, or raw chunk bytes.
using PassPacket = std::variant<int32_t, std::vector<uint8_t>>;

// A peer that runs the start-of-game exchange with its block and then one
// pass per packet of its script, each once it has the other machines'
// packets of the pass before; afterwards it keeps answering resends.
class Peer {
public:
    // The start block is written here, once, from the mission and level. The rig is held by
    // reference and used in each Step, so a peer must not be stepped after its rig is gone.
    Peer(vorn::test::ExchangeRig& rig, int index, int32_t missionId, int32_t level, std::vector<PassPacket> passes)
        : rig_(rig), index_(index), block_(WriteSpotStartBlock(missionId, level)), passes_(std::move(passes))
    {
    }
    // skipBlock: the test holds no start-block exchange.
    bool skipBlock = false;
    // Counts the passes completed with everyone's packets. It is also the index of the next script
    // entry and the frame number of its packet.
    int passesDone = 0;
    std::vector<std::vector<int32_t>> seen; // every player's value, per pass

    // Does a small piece of work as machine index_ and returns without waiting, so that peers and
    // the machine under test can take turns in one loop.
    void Step()
    {
        rig_.On(index_, [&] { StepHere(); });
    }

private:
    // Finishes the start-block exchange first, then alternates between sending one packet and
    // gathering until each player's packet for that pass is there. sent_ tells the two states
    // apart.
    void StepHere()
    {
        if (!skipBlock && !blockDone_) {
            int r = 0;
            if (!started_) {
                started_ = true;
                r = BeginStartBlockExchange(block_.data(), 8, table_, &flag_);
            } else {
                // The flag given to BeginStartBlockExchange is raised by counting steps, at 20, 40
                // and so on, so the peer's pace follows the test's passes and not real time.
                if (++ticks_ % 20 == 0) flag_.store(1);
                r = StartBlockExchangePass();
            }
            // Any result other than 1 leaves the exchange going, and the next step calls it again.
            if (r == 1) blockDone_ = true;
            return;
        }
        if (passesDone < static_cast<int>(passes_.size()) && !sent_) {
            ResetFrameExchange(kSpotPassResendCount);
            // Cleared for each pass, because a pointer left from the pass before would count as a
            // packet already received.
            for (auto& s : slots_) s = nullptr;
            BeginFramePacket(passesDone);
            const PassPacket& p = passes_[static_cast<size_t>(passesDone)];
            if (const int32_t* v = std::get_if<int32_t>(&p)) {
                AppendPacketField(0x400, 4, *v);
            } else {
                const auto& bytes = std::get<std::vector<uint8_t>>(p);
                // An empty script entry adds no field at all, which makes a packet without any
                // content. Otherwise the pointer goes to bytes held in passes_, which stay in
                // place while the packet is built.
                if (!bytes.empty())
                    AppendPacketField(0, static_cast<int32_t>(bytes.size()), reinterpret_cast<intptr_t>(bytes.data()));
            }
            EndFramePacket();
            sent_ = true;
        } else if (++ticks_ % 100 != 0) {
            return; // gathers at the pace of the prompt clock, as the set-up does
        }
        GatherFramePackets(slots_, frames_, lengths_, GatherShape::SpotChoice);
        // sent_ is false here only when the script is used up; the gather above then serves just
        // to answer resend requests.
        if (!sent_) return;
        // The peer's own slot is needed too. With one slot still empty the pass stays open, and a
        // later step gathers again.
        for (int p = 0; p < rig_.Players(); ++p)
            if (!slots_[p]) return;
        std::vector<int32_t> values;
        // The limit of 1000 lies far above the spot counts of the fixture maps, so seen shows the
        // choices as they were sent.
        for (int p = 0; p < rig_.Players(); ++p) values.push_back(SpotFromSlot(slots_[p], lengths_[p], 1000));
        seen.push_back(values);
        ++passesDone;
        // Lets the next step send the following script entry.
        sent_ = false;
    }

    vorn::test::ExchangeRig& rig_;
    int index_;
    std::array<uint8_t, 8> block_;
    std::vector<PassPacket> passes_;
    uint8_t table_[80] = {};
    std::atomic<int32_t> flag_{0};
    bool started_ = false, blockDone_ = false, sent_ = false;
    int ticks_ = 0;
    const uint8_t* slots_[kMaxExchangePlayers] = {};
    int32_t frames_[kMaxExchangePlayers] = {};
    int32_t lengths_[kMaxExchangePlayers] = {};
};

// An id holds the campaign from bit 16 up and the day in the eight bits from bit 8. Campaign 2,
// day 1 is 131072 + 256 = 131328.
constexpr MissionId kA1Id = 2 << 16;
constexpr MissionId kN1Id = (2 << 16) | (1 << 8);
constexpr MissionId kS1Id = 3 << 16;

// Runs the real set-up on one machine of a simulated network while scripted peers play the others.
// Network must come before AddPeer, and the steps for the menus are queued on react_ before the
// call under test. While that call waits, its loop runs everyPass, which moves the network clock
// and steps the peers, so all of it happens in turn and needs no threads in the test.
class NetworkSetupTest : public BriefingFixture {
protected:
    NetworkSetupTest()
    {
        vorn::test::ArchiveWriter maps;
        // The menu offers these spots by position, but the mission receives the values: choosing
        // position 0 on A1 puts 10 in shipChoice. N1 below has spots and no names.
        fixture::AddMapSpots(maps, "A1", {10, 20, 30}, {"North", "South", "East"});
        fixture::AddMapSpots(maps, "S1", {5, 6}, {"Left", "Right"});
        fixture::AddMapSpots(maps, "N1", {7, 8}, {});
        engine_.Open(maps, "maps.rta");
    }
    ~NetworkSetupTest() override
    {
        // The exchange under test belongs to the rig, so the earlier one becomes current again
        // before the rig is destroyed. Otherwise the current exchange would point to freed memory.
        SetCurrentFrameExchange(previous_);
        rig_.reset();
        Briefing().campaign = nullptr;
    }
    // players machines; the one under test is number local.
    void Network(int players, int local)
    {
        rig_ = std::make_unique<vorn::test::ExchangeRig>(players);
        previous_ = SetCurrentFrameExchange(&rig_->Exchange(local));
        // Goes through peers_ anew on each pass, so peers added after this call are stepped too.
        react_.everyPass = [this] {
            rig_->Net().Advance(1);
            for (auto& p : peers_) p->Step();
        };
    }
    Peer& AddPeer(int index, int32_t missionId, int32_t level, std::vector<PassPacket> passes)
    {
        // Peers are held by pointer, so the returned reference stays valid when more are added;
        // peers_.clear() ends it.
        peers_.push_back(std::make_unique<Peer>(*rig_, index, missionId, level, std::move(passes)));
        return *peers_.back();
    }
    static const MenuFieldRec& Field(int i) { return Briefing().fields[static_cast<size_t>(i)]; }
    // The peers' last gathers after the machine under test is done.
    void Settle()
    {
        // A peer waiting for packets gathers on each hundredth step, so 300 passes give it about
        // three more gathers.
        for (int i = 0; i < 300; ++i) react_.everyPass();
    }

    std::unique_ptr<vorn::test::ExchangeRig> rig_;
    FrameExchange* previous_ = nullptr;
    std::vector<std::unique_ptr<Peer>> peers_;
    MissionParams params_;
};

TEST_F(NetworkSetupTest, AClashOffersPlayerOneTheMenuAgainWithTheSpotGreyed)
{
    Network(2, 1);
    Peer& leader = AddPeer(0, kA1Id, 3, {0, 0});
    std::vector<int32_t> secondMenu;
    react_
        .OnMenu([] {
            EXPECT_EQ(Briefing().menu->Current(), 2); // this player's number + 1
            EXPECT_EQ(std::string(Field(1).text), "North");
            // Moves from field 2 to field 1, the spot the leader sends as well, to cause the
            // clash.
            Reactor::Key(kUp);
            Reactor::Key(kEnter);
        })
        .OnMenu([&] {
            // Copied here and compared after the run, as the fields belong to the menu that is
            // open at the moment.
            secondMenu = {Field(1).kind, Field(1).font, Field(2).kind, Briefing().menu->Current()};
            Reactor::Key(kEnter);
        });
    // A machine that is not the leader passes -1 for mission and level and takes both from the
    // leader's block.
    EXPECT_EQ(SetUpNetworkMission(hub_.get(), nullptr, -1, -1, &params_), 0);
    EXPECT_EQ(secondMenu, (std::vector<int32_t>{MFK_STATIC, 2, MFK_BUTTON, 2}));
    // The set-up can return before the leader has gathered the last pass, so seen may be
    // incomplete until now.
    Settle();
    // The first pass has both on spot 0. Only player 1 chooses again, so the second pass reads 0
    // and 1.
    EXPECT_EQ(leader.seen, (std::vector<std::vector<int32_t>>{{0, 0}, {0, 1}}));
    EXPECT_EQ(params_.shipChoice[0], 10);
    EXPECT_EQ(params_.shipChoice[1], 20);
    EXPECT_EQ(params_.bonusFlag, 0);
    // The leader's briefing was shown and its choice stored.
    EXPECT_EQ(movies, (std::vector<MovieCall>{{1, 0, 0}}));
    EXPECT_EQ(opened, (std::vector<MissionId>{kA1Id, kA1Id}));
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(CurrentPilot().options.currentCampaign, 2);
    // This is the level in the leader's start block.
    EXPECT_EQ(Progress(2).difficulty, 3);
    EXPECT_EQ(Progress(2).currentDay, 0);
}

TEST_F(NetworkSetupTest, WithThreePlayersTheHighestGivesWayUntilNoTwoShareASpot)
{
    Network(3, 2);
    // Player 1 clashes with player 0 and moves to spot 1 in the second pass,
    // where this player has moved too; player 0 never chooses again.
    Peer& p0 = AddPeer(0, kA1Id, 1, {0, 0, 0});
    Peer& p1 = AddPeer(1, -1, -1, {0, 1, 1});
    std::vector<std::vector<int32_t>> greyed;
    // Notes which of the three spots are greyed each time the menu opens.
    auto note = [&] { greyed.push_back({Field(1).kind, Field(2).kind, Field(3).kind}); };
    react_
        .OnMenu([&] {
            note();
            // The selection starts on field 3, this player's number plus one, so two steps up
            // reach spot 0.
            Reactor::Key(kUp);
            Reactor::Key(kUp);
            Reactor::Key(kEnter); // spot 0
        })
        .OnMenu([&] {
            note();
            // Only spot 0 is greyed now, as both other players sent 0 in the first pass. Player 1
            // takes spot 1 in this same pass, which the menu cannot show yet, so a third menu
            // follows.
            Reactor::Key(kEnter); // spot 1, the first one free
        })
        .OnMenu([&] {
            note();
            Reactor::Key(kEnter); // spot 2
        });
    EXPECT_EQ(SetUpNetworkMission(hub_.get(), nullptr, -1, -1, &params_), 0);
    Settle();
    EXPECT_EQ(greyed, (std::vector<std::vector<int32_t>>{{MFK_BUTTON, MFK_BUTTON, MFK_BUTTON},
                                                         {MFK_STATIC, MFK_BUTTON, MFK_BUTTON},
                                                         {MFK_STATIC, MFK_STATIC, MFK_BUTTON}}));
    // All machines must see the same rows, since each settles the clashes by itself from the
    // values it gathered.
    const std::vector<std::vector<int32_t>> passes = {{0, 0, 0}, {0, 1, 1}, {0, 1, 2}};
    EXPECT_EQ(p0.seen, passes);
    EXPECT_EQ(p1.seen, passes);
    EXPECT_EQ((std::vector<int32_t>{params_.shipChoice[0], params_.shipChoice[1], params_.shipChoice[2]}),
              (std::vector<int32_t>{10, 20, 30}));
}

TEST_F(NetworkSetupTest, InBonusModeBothKeepTheSpotAndNoFurtherPassIsHeld)
{
    Network(2, 1);
    Peer& leader = AddPeer(0, kS1Id, 1, {0, 0});
    react_.OnMenu([] {
        Reactor::Key(kUp);
        Reactor::Key(kEnter);
    });
    EXPECT_EQ(SetUpNetworkMission(hub_.get(), nullptr, -1, -1, &params_), 0);
    Settle();
    // The leader has a second packet ready, but passesDone grows only when the other machine sends
    // one too. A count of 1 therefore proves that no further pass was held.
    EXPECT_EQ(leader.passesDone, 1);
    EXPECT_EQ(params_.shipChoice[0], 5);
    // Both have the first spot of S1; in bonus mode the clash is left as it is.
    EXPECT_EQ(params_.shipChoice[1], 5);
    EXPECT_EQ(params_.bonusFlag, 1);
}

TEST_F(NetworkSetupTest, EscInTheSpotMenuTakesTheOwnNumberAndTheLeaderKeepsItsChoice)
{
    Network(2, 0);
    // The machine under test is the leader here, and its campaign has to be set before the call.
    Briefing().campaign = &Find(2);
    Peer& other = AddPeer(1, -1, -1, {2});
    react_.OnMenu([] { Reactor::Key(kEsc); });
    // The leader gets its own mission id back, whereas the other player's run returns 0.
    EXPECT_EQ(SetUpNetworkMission(hub_.get(), nullptr, kA1Id, 2, &params_), kA1Id);
    Settle();
    EXPECT_EQ(other.seen, (std::vector<std::vector<int32_t>>{{0, 2}}));
    // Esc counts as choosing position 0, this player's number, which is spot value 10.
    EXPECT_EQ(params_.shipChoice[0], 10);
    EXPECT_EQ(params_.shipChoice[1], 30);
    EXPECT_TRUE(movies.empty());
}

TEST_F(NetworkSetupTest, TheBriefingArchiveIsOpenedOnlyWhenNotOpenAndOnlyWhatWasOpenedIsClosed)
{
    vorn::test::ArchiveWriter brief;
    brief.AddText("FIXTURE.briefing", "x");
    DataLocation().archivePaths[static_cast<size_t>(GameArchive::Briefing)] = brief.Write(dir_.Join("briefing.rta"));
    Network(2, 0);
    Briefing().campaign = &Find(2);
    // The value 0 only marks the second round, in which the test opens the archive itself and uses
    // the handle it gets.
    for (int32_t held : {-1, 0}) {
        SCOPED_TRACE(held);
        // The peer of the round before has used up its start block and its script, so each round
        // needs a new one.
        peers_.clear();
        AddPeer(1, -1, -1, {1});
        int32_t during = -2;
        ArchiveHandles().briefing = held == -1 ? -1 : OpenArchive(*GetResourceFileSystem(), dir_.Join("briefing.rta").c_str());
        const int32_t before = ArchiveHandles().briefing;
        react_.OnMenu([&] {
            during = ArchiveHandles().briefing;
            Reactor::Key(kEnter);
        });
        EXPECT_EQ(SetUpNetworkMission(hub_.get(), nullptr, kA1Id, 2, &params_), kA1Id);
        EXPECT_NE(during, -1);
        if (held == -1) {
            EXPECT_EQ(ArchiveHandles().briefing, -1);
        } else {
            // The same handle during the menu shows that the set-up used the open archive and did
            // not open it again.
            EXPECT_EQ(during, before);
            EXPECT_EQ(ArchiveHandles().briefing, before);
            // The set-up leaves this archive open, so the test that opened it closes it.
            CloseArchive(*GetResourceFileSystem(), before);
            ArchiveHandles().briefing = -1;
        }
    }
}

TEST_F(NetworkSetupTest, ALeadersBlockWithoutAMissionOrWithABadLevelEndsTheSetUp)
{
    struct Case {
        const char* what;
        int32_t id, level;
    };
    for (const Case& c : std::vector<Case>{{"no such day", (2 << 16) | (9 << 8), 1},
                                           {"no such campaign", 7 << 16, 1},
                                           {"the default mission", -2, 1},
                                           {"level 7", kA1Id, 7},
                                           {"level -1", kA1Id, -1}}) {
        SCOPED_TRACE(c.what);
        peers_.clear();
        rig_.reset();
        // Network saves the current exchange as previous_. Without this line it would save one
        // from the destroyed rig, and the destructor would later make that current.
        SetCurrentFrameExchange(previous_);
        Network(2, 1);
        // The script is empty because the set-up has to end before any pass is held.
        AddPeer(0, c.id, c.level, {});
        CurrentPilot().campaigns[2] = CampaignProgress{};
        CurrentPilot().options.currentCampaign = 0;
        EXPECT_EQ(SetUpNetworkMission(hub_.get(), nullptr, -1, -1, &params_), -1);
        EXPECT_TRUE(movies.empty());
        EXPECT_TRUE(opened.empty());
        // Nothing of a refused block may reach the pilot: progress, campaign, briefing and
        // archives all stay untouched.
        EXPECT_EQ(Progress(2), CampaignProgress{});
        EXPECT_EQ(CurrentPilot().options.currentCampaign, 0);
    }
}

TEST_F(NetworkSetupTest, PassSlotsHoldASpotOnlyAsOneValueInRange)
{
    Network(2, 0);
    // ExchangeSpotChoices is called on its own here, so the test supplies the prompt clock and
    // frees the slot afterwards.
    const int slot = AddTimerSlot(PromptClockTick, 100);
    // With three spots the valid values are 0 to 2: 99 is too high, -5 is negative, and the two
    // byte entries do not hold one plain value.
    Peer& peer = AddPeer(1, 0, 0,
                         {2, 99, -5, std::vector<uint8_t>{}, std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 3, 1}, 1});
    // No start block is exchanged in this test; without the flag the peer would wait for one and
    // never send a packet.
    peer.skipBlock = true;
    SpotChoiceState state;
    state.spotCount = 3;
    state.choices.fill(-1);
    std::vector<int32_t> got;
    for (int i = 0; i < 6; ++i) {
        state.choices[0] = 0;
        ASSERT_EQ(ExchangeSpotChoices(state), 1);
        got.push_back(state.choices[1]);
    }
    FreeTimerSlot(slot);
    // Each unusable packet counts as no choice, -1, and has no effect on later passes: the last
    // one still gives 1.
    EXPECT_EQ(got, (std::vector<int32_t>{2, -1, -1, -1, -1, 1}));
    EXPECT_EQ(state.passes, 6);
    // The 5- and 13-byte packets were taken as the peer's packets of their
    // passes, not refused.
    EXPECT_EQ(peer.passesDone, 6);
}

TEST_F(NetworkSetupTest, ALostPassPacketArrivesAfterItsResendAndASilentPeerEndsOnEsc)
{
    Network(2, 0);
    const int slot = AddTimerSlot(PromptClockTick, 100);
    bool dropped = false;
    rig_->Net().SetShaper([&](int from, int, std::vector<uint8_t> bytes) {
        std::vector<platform::InProcessNetwork::Delivery> out;
        // Loses only the first packet of this size from the peer. An empty delivery list means the
        // packet never arrives, while the resent copy passes because dropped is set by then.
        if (from == 1 && bytes.size() == kSpotPacketSize && !dropped)
            dropped = true;
        else
            out.push_back({0, std::move(bytes)});
        return out;
    });
    Peer& peer = AddPeer(1, 0, 0, {2});
    peer.skipBlock = true;
    SpotChoiceState state;
    state.spotCount = 3;
    state.choices.fill(-1);
    state.choices[0] = 1;
    // The result 1 means that the pass was completed, which here needs the resent packet.
    EXPECT_EQ(ExchangeSpotChoices(state), 1);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(state.choices[1], 2);
    bool resendAsked = false;
    // Searches what machine 0 sent to the peer for a packet of the resend request's size.
    for (const auto& p : rig_->Net().Sent(0, 1)) resendAsked = resendAsked || p.size() == kResendRequestSize;
    EXPECT_TRUE(resendAsked);

    // The peer says nothing more: Esc (the hub's command 0) gives up.
    react_.When([&] { return react_.passes > 700; }, [] { Reactor::Key(kEsc); });
    // The peer's one packet was used in the first pass, so this pass cannot be completed, and the
    // result is 0 when Esc ends the wait.
    EXPECT_EQ(ExchangeSpotChoices(state), 0);
    FreeTimerSlot(slot);
}

TEST_F(NetworkSetupTest, WithoutSpotNamesNoMenuAndNoPassEveryPlayerGetsNoSpot)
{
    Network(2, 0);
    Briefing().campaign = &Find(2);
    // A value that is neither a spot of N1 nor -1, so the check below proves that every entry was
    // written.
    for (int32_t& s : params_.shipChoice) s = 4;
    // The mask removes the campaign and leaves 256, day 1 and mission 0; the campaign itself comes
    // from Briefing().
    EXPECT_EQ(ChoosePlayerSpots(kN1Id & 0xFFFF, &params_, hub_.get(), nullptr, nullptr), 1);
    for (int32_t s : params_.shipChoice) EXPECT_EQ(s, -1);
    EXPECT_TRUE(rig_->Net().Sent(0, 1).empty());
    EXPECT_EQ(Briefing().menuRuns, 0);
}

TEST_F(NetworkSetupTest, ThreePlayersOnAMapOfTwoSpotsIsFatal)
{
    Network(3, 0);
    Briefing().campaign = &Find(3);
    // Mission 0 of campaign 3 is S1, which has two spots, so three players could never be placed
    // apart.
    EXPECT_FATAL(ChoosePlayerSpots(0, &params_, hub_.get(), nullptr, nullptr), "Lack of player spots!", "vn_brief");
}

TEST(SpotFilesTest, BrokenSpotFilesAndMissingNamesAreBrokenMapData)
{
    vorn::test::ScopedFatalThrow fatal;
    const std::vector<uint8_t> two = fixture::PlayerSpotsBytes({3, 4});
    EXPECT_EQ(ParsePlayerSpots(two.data(), two.size(), "M.MapPlayerSpots"), (std::vector<int32_t>{3, 4}));
    // The broken files are, in order: three bytes only, a count above the spots present, a
    // negative count, a last spot short of one byte, and a count so large that a size computed
    // from it could overflow.
    const std::vector<std::vector<uint8_t>> broken = {
        {1, 0, 0},
        fixture::PlayerSpotsBytes({3, 4}, 3),
        fixture::PlayerSpotsBytes({3}, -1),
        std::vector<uint8_t>(two.begin(), two.end() - 1),
        fixture::PlayerSpotsBytes({}, 0x7FFFFFFF),
    };
    for (const auto& b : broken)
        EXPECT_FATAL(ParsePlayerSpots(b.data(), b.size(), "M.MapPlayerSpots"), "Broken map data M.MapPlayerSpots!",
                     "vn_brief");
    const std::vector<uint8_t> names = fixture::PlayerNamesBytes({"A", "B"});
    EXPECT_EQ(ParseSpotNames(names.data(), names.size(), 2, "N"), (std::vector<std::string>{"A", "B"}));
    // The data holds two names and three are asked for, so reading has to stop at the end of the
    // bytes.
    EXPECT_FATAL(ParseSpotNames(names.data(), names.size(), 3, "N"), "Broken map data N!", "vn_brief");
    // The second name has no terminating zero, which counts as broken although its letter is
    // there.
    const std::vector<uint8_t> cut = {'A', 0, 'B'};
    EXPECT_FATAL(ParseSpotNames(cut.data(), cut.size(), 2, "N"), "Broken map data N!", "vn_brief");
    // In these message texts "~" turns into a tab and "|" into a line break.
    EXPECT_EQ(WaitingMessageText("~A|~B"), "\tA\n\tB");
}

constexpr uint32_t kSpotMenuFrame = 0xdbc74d4a;

TEST_F(NetworkSetupTest, TheRenderedSpotMenuMatchesItsFrame)
{
    Network(2, 0);
    Briefing().campaign = &Find(2);
    // The peer takes spot 1 while Enter below keeps spot 0, so there is no clash and the menu
    // opens just once.
    AddPeer(1, -1, -1, {1});
    uint32_t sum = 0;
    react_.OnMenu([&] {
        // The picture is taken inside the menu step, before Enter closes the menu.
        sum = Grab("spot_menu.png", kSpotMenuFrame);
        Reactor::Key(kEnter);
    });
    EXPECT_EQ(SetUpNetworkMission(hub_.get(), nullptr, kA1Id, 2, &params_), kA1Id);
    EXPECT_EQ(testsupport::ChecksumText(sum), testsupport::ChecksumText(kSpotMenuFrame)) << "see spot_menu.png";
}

} // namespace
