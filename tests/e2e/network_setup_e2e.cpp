// Two processes over UDP on the loopback: the leader and the other player run
// the network set-up of one mission over their own sockets, both first pick
// the same spot, and both end with the same mission and the same spots.
#include "frontend/briefing/briefing_fixture.h"

#include "frontend/briefing/network_setup.h"
#include "game/frame_exchange.h"
#include "platform/udp/udp_carrier.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

namespace {

using namespace briefing_test;

int FreePort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

constexpr MissionId kA1Id = 2 << 16;

// One player's machine, made in its own process after the fork (its archives
// are then its own open files).
class PlayerMachine : public BriefingFixture {
public:
    PlayerMachine()
    {
        vorn::test::ArchiveWriter maps;
        fixture::AddMapSpots(maps, "A1", {10, 20, 30}, {"North", "South", "East"});
        engine_.Open(maps, "maps.rta");
    }

    void TestBody() override {}

    // Runs the player's set-up; eight words of answers.
    std::array<int32_t, 8> Run(int local, const std::vector<sockaddr_in>& peers)
    {
        // The other player's progress starts elsewhere.
        if (local == 1) Progress(2).currentDay = 1;
        std::array<int32_t, 8> answer{};
        answer.fill(-99);
        try {
            std::string error;
            std::unique_ptr<platform::UdpCarrier> carrier = platform::UdpCarrier::Open(peers, local, error);
            if (!carrier) _exit(2);
            FrameExchange x;
            SetCurrentFrameExchange(&x);
            StartFrameExchange(ExchangeSetup{carrier.get(), 2, local, 0});
            // The packets travel in real time: each pass gives them a moment.
            react_.limit = 20000;
            react_.everyPass = [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
            if (local == 1) {
                react_.OnMenu([] {
                    Reactor::Key(kUp); // the leader's spot
                    Reactor::Key(kEnter);
                });
            }
            react_.OnMenu([] { Reactor::Key(kEnter); });
            MissionParams params;
            if (local == 0) Briefing().campaign = &Find(2);
            answer[0] = SetUpNetworkMission(hub_.get(), nullptr, local == 0 ? kA1Id : -1, local == 0 ? 2 : -1, &params);
            answer[1] = params.shipChoice[0];
            answer[2] = params.shipChoice[1];
            answer[3] = params.bonusFlag;
            answer[4] = Progress(2).currentDay;
            answer[5] = Progress(2).currentMission;
            answer[6] = Progress(2).difficulty;
            answer[7] = CurrentPilot().options.currentCampaign;
            StopFrameExchange();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "player %d: %s after %d passes, %d menus\n", local, e.what(), react_.passes,
                         Briefing().menuRuns);
            answer[0] = -98;
        }
        return answer;
    }
};

// Runs one player in a child process; its answers come back through the pipe.
pid_t Player(int local, const std::vector<sockaddr_in>& peers, int out)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::array<int32_t, 8> answer{};
    answer.fill(-97);
    try {
        PlayerMachine machine;
        answer = machine.Run(local, peers);
    } catch (...) {
    }
    const ssize_t written = write(out, answer.data(), sizeof answer);
    _exit(written == static_cast<ssize_t>(sizeof answer) ? 0 : 3);
}

TEST(NetworkSetupE2e, TwoProcessesOverUdpEndWithTheSameMissionAndSpots)
{
    const std::string list = "127.0.0.1:" + std::to_string(FreePort()) + ",127.0.0.1:" + std::to_string(FreePort());
    std::vector<sockaddr_in> peers;
    std::string error;
    ASSERT_TRUE(platform::ParsePeerList(list, peers, error)) << error;
    int pipes[2][2];
    ASSERT_EQ(pipe(pipes[0]), 0);
    ASSERT_EQ(pipe(pipes[1]), 0);
    const pid_t leader = Player(0, peers, pipes[0][1]);
    const pid_t other = Player(1, peers, pipes[1][1]);
    std::array<std::array<int32_t, 8>, 2> answers{};
    for (int i = 0; i < 2; ++i) {
        close(pipes[i][1]);
        ASSERT_EQ(read(pipes[i][0], answers[static_cast<size_t>(i)].data(), sizeof answers[0]),
                  static_cast<ssize_t>(sizeof answers[0]));
        close(pipes[i][0]);
    }
    int status = 0;
    waitpid(leader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(answers[0][0], kA1Id);
    EXPECT_EQ(answers[1][0], 0); // day 0, mission 0
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i][1], 10);
        EXPECT_EQ(answers[i][2], 20);
        EXPECT_EQ(answers[i][3], 0);
    }
    // The other machine took the leader's mission, level and campaign.
    EXPECT_EQ((std::vector<int32_t>{answers[1][4], answers[1][5], answers[1][6], answers[1][7]}),
              (std::vector<int32_t>{0, 0, 2, 2}));
}

} // namespace
