// Two machines over UDP on this host: this test program starts a second copy
// of itself as player 1, and both fly the fixture mission in lock-step, one
// of them with the in-game menu open for a while (its craft gets no controls,
// the game goes on). Their per-step world hashes and the frame records of
// their films agree up to the first player's quit.
#include "support/mission_rig.h"

#include "game/frame_exchange.h"
#include "platform/udp/udp_carrier.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace missiontest {
namespace {

constexpr const char* kPeerVariable = "VORN_TEST_MISSION_PEER";

std::vector<uint8_t> FileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& p, const void* data, size_t size)
{
    std::ofstream out(p, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool MissionUnderWay() { return MissionUnderWayNow(); }
bool PlayerGone(int p)
{
    const FrameExchange& x = CurrentFrameExchange();
    return static_cast<size_t>(p) < x.players.size() && !x.players[static_cast<size_t>(p)].present;
}

struct Flight {
    std::vector<uint64_t> hashes;
    std::vector<uint8_t> film;
    MissionResult result;
};

// Player 0 flies and then quits through the menu; player 1 opens the menu
// with a key held, leaves it, and quits once player 0 has gone.
Flight Fly(int local, int port0, int port1)
{
    std::vector<sockaddr_in> peers;
    std::string error;
    const std::string list = "127.0.0.1:" + std::to_string(port0) + ",127.0.0.1:" + std::to_string(port1);
    EXPECT_TRUE(platform::ParsePeerList(list, peers, error)) << error;
    auto carrier = platform::UdpCarrier::Open(peers, local, error);
    EXPECT_TRUE(carrier) << error;
    Flight flight;
    if (!carrier) return flight;

    RigOptions options;
    options.resolution = 0;
    options.players = 2;
    options.carrier = carrier.get();
    options.localPlayer = local;
    MissionRig rig(options);
    // Only the leader would make bonus objects: both machines take its word.
    SetBonusObjectsOn(local == 0 ? 1 : 0);
    testsupport::ScreenDriver& d = rig.drive();
    // Paced so that a partner held up for a moment is not taken for gone
    // (2,000 runs of waiting).
    d.SetPassPause(1000);
    d.SetIdleLimit(40000);
    d.Until(MissionUnderWay).Call([] { EXPECT_EQ(BonusFlag(), 1); });
    if (local == 0) {
        d.Down(kUp).Wait(60).Down(kRight).Wait(40).Up(kRight).Press(kDigit3).Wait(60).Up(kUp).Wait(200);
        d.Press(kEsc).Wait(20).Press(kE).Wait(5).Press(kR);
    } else {
        // The key held reaches the world; with the menu open the craft gets
        // mask 0 while the game goes on.
        static uint32_t opened = 0;
        d.Wait(10).Down(kUp).Until([] { return GetSessionPlayers().stateWords[1] != 0; });
        d.Press(kEsc).Until([] { return GetMissionFlow().menuOpen == 1; }).Call([] { opened = FrameCounter(); });
        d.Until([] { return FrameCounter() > opened + 40; }).Call([] {
            EXPECT_EQ(GetMissionFlow().menuOpen, 1);
            EXPECT_EQ(GetMissionFlow().paused, 0);
            EXPECT_EQ(GetSessionPlayers().stateWords[1], 0);
        });
        d.Press(kO).Wait(10).Press(kEsc).Until([] { return GetMissionFlow().menuOpen == 0; });
        // Closing flushed the input: the key counts once pressed again.
        d.Up(kUp).Wait(5).Down(kUp).Until([] { return GetSessionPlayers().stateWords[1] != 0; });
        d.Up(kUp);
        d.Press(kDigit5).Wait(20).Down(kRight).Wait(30).Up(kRight);
        d.Until([] { return PlayerGone(0); }).Wait(30).Press(kEsc).Wait(20).Press(kE).Wait(5).Press(kR);
    }
    rig.RecordMission();
    flight.hashes = rig.hashes;
    flight.result = rig.result;
    flight.film = FileBytes(rig.gameDir() / "r" / "lastmiss.d");
    return flight;
}

// The frame records of a film up to the end of the first record holding a
// player's quit chunk.
std::vector<uint8_t> RecordsToFirstQuit(const std::vector<uint8_t>& film, int players)
{
    size_t pos = kFilmHeadSize + kFilmNameSize * static_cast<size_t>(players);
    const size_t start = pos;
    while (pos + 4 < film.size()) {
        pos += 4;
        bool quit = false;
        while (pos < film.size() && film[pos] != kFilmRecordEnd) {
            const size_t length = film[pos + 1];
            for (size_t i = pos + 2; i < pos + 2 + length;) {
                quit = quit || film[i] == kChunkPlayerQuits;
                i += static_cast<size_t>(FrameChunkSize(film[i]));
            }
            pos += 2 + length;
        }
        ++pos;
        if (quit) break;
    }
    return {film.begin() + static_cast<std::ptrdiff_t>(start), film.begin() + static_cast<std::ptrdiff_t>(pos)};
}

// Player 1, run by the copy the test starts; it writes its hashes and film
// beside the directory it is given.
TEST(MissionTwoProcess, DISABLED_PeerPlayer)
{
    const char* peer = std::getenv(kPeerVariable);
    if (!peer) GTEST_SKIP() << "run by the two-process test";
    std::istringstream in(peer);
    std::string dir;
    int port0 = 0, port1 = 0;
    in >> dir >> port0 >> port1;
    Flight flight = Fly(1, port0, port1);
    WriteFile(std::filesystem::path(dir) / "hashes", flight.hashes.data(), flight.hashes.size() * sizeof(uint64_t));
    WriteFile(std::filesystem::path(dir) / "film", flight.film.data(), flight.film.size());
}

TEST(MissionTwoProcess, TwoMachinesOverUdpStepTheSameWorldAndRecordTheSameFrames)
{
    TempDir out;
    const int port0 = 20000 + static_cast<int>(getpid() % 20000) * 2;
    const int port1 = port0 + 1;
    const std::string value = out.Path() + " " + std::to_string(port0) + " " + std::to_string(port1);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kPeerVariable) + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=MissionTwoProcess.DISABLED_PeerPlayer";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    Flight mine = Fly(0, port0, port1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "player 1's process failed";

    const std::vector<uint8_t> raw = FileBytes(std::filesystem::path(out.Path()) / "hashes");
    std::vector<uint64_t> theirs(raw.size() / sizeof(uint64_t));
    std::memcpy(theirs.data(), raw.data(), theirs.size() * sizeof(uint64_t));
    const std::vector<uint8_t> theirFilm = FileBytes(std::filesystem::path(out.Path()) / "film");

    // Each one's last hash is its tear-down step; up to the first of those
    // the two worlds are one.
    const size_t common = std::min(mine.hashes.size(), theirs.size()) - 1;
    ASSERT_GT(common, 100u);
    EXPECT_TRUE(std::equal(mine.hashes.begin(), mine.hashes.begin() + static_cast<std::ptrdiff_t>(common), theirs.begin()));
    ASSERT_TRUE(FilmBytesValid(mine.film));
    ASSERT_TRUE(FilmBytesValid(theirFilm));
    const std::vector<uint8_t> a = RecordsToFirstQuit(mine.film, 2);
    const std::vector<uint8_t> b = RecordsToFirstQuit(theirFilm, 2);
    EXPECT_GT(a.size(), 40u);
    EXPECT_EQ(a, b);
}

} // namespace
} // namespace missiontest
