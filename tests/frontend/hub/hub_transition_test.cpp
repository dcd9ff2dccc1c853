// The hub's transition movies: which ones play for each pair of variants,
// from a mission or towards one, with "-4speed" and with the pilot's option
// that turns them off. Every movie shows a colour of its own, so the frames
// shown tell which played, in order.
#include "frontend/hub/hub_screen.h"

#include "game/command_line.h"
#include "game/pilot_file.h"
#include "game/startup.h"
#include "support/frontend_screen_scope.h"
#include "support/hub_resources_writer.h"
#include "support/movie_writer.h"
#include "support/resource_fixture.h"
#include "support/screen_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const char* const kKinds[] = {"FromMission", "ToMission", "FromBase"};

// The colour of a movie's frames: 100 + 8 kind + 4 variant + 2 (".HR").
uint8_t MovieColour(int kind, int variant, bool hr) { return static_cast<uint8_t>(100 + 8 * kind + 4 * variant + 2 * hr); }

class HubTransitionTest : public ::testing::Test {
protected:
    HubTransitionTest()
    {
        ResetStartupState();
        vorn::test::ArchiveWriter a;
        for (int k = 0; k < 3; ++k)
            for (int v = 0; v < 2; ++v)
                for (bool hr : {false, true}) {
                    const std::string name = "EOM" + std::to_string(v) + "_" + kKinds[k] + (hr ? ".HR" : "");
                    const uint8_t c = MovieColour(k, v, hr);
                    vorn::test::MovieDesc m;
                    m.width = 16;
                    m.height = 16;
                    std::vector<std::vector<uint8_t>> pictures(4, std::vector<uint8_t>(256, c));
                    for (auto& p : vorn::test::PackMoviePictures(pictures, 16, 16, 16)) m.frames.push_back({p, {}});
                    a.Add(name, vorn::test::BuildMovie(m));
                    a.Add(name + ".Pal", fixture::HubFixturePalette());
                    names_[c] = name;
                }
        engine_.Open(a);
    }
    ~HubTransitionTest() override { ResetStartupState(); }

    // Plays the transition and names the movies whose frames were shown.
    std::vector<std::string> Play(int32_t newVariant, int32_t oldVariant, int fromMission)
    {
        std::vector<std::string> shown;
        testsupport::ScreenDriver drive;
        drive.SetIdleLimit(400);
        for (int pass = 0; pass < 300; ++pass)
            drive.Call([&] {
                bool seen[256] = {};
                for (uint8_t c : screen_.display.Frame()) seen[c] = true;
                for (const auto& [c, name] : names_)
                    if (seen[c] && (shown.empty() || shown.back() != name)) shown.push_back(name);
            });
        PlayHubTransition(newVariant, oldVariant, fromMission);
        return shown;
    }

    vorn::test::ResourceEngine engine_;
    testsupport::FrontendScreenScope screen_;
    std::map<uint8_t, std::string> names_;
};

TEST_F(HubTransitionTest, EachPairOfVariantsPlaysItsMovies)
{
    struct Case {
        int32_t newVariant, oldVariant;
        int fromMission;
        bool fourSpeed;
        uint32_t optionFlags;
        std::vector<std::string> movies;
    };
    const std::vector<Case> cases = {
        {1, 0, 1, false, 0, {"EOM1_FromMission"}},
        {3, 0, 1, true, 0, {"EOM1_FromMission.HR"}}, // variants are taken modulo 2
        {1, 1, 0, false, 0, {"EOM1_ToMission"}},
        {0, 0, 0, false, 0, {"EOM0_ToMission"}},
        // From the base of variant 0 to a mission of variant 1: two movies.
        {1, 0, 0, false, 0, {"EOM0_ToMission", "EOM1_ToMission"}},
        {1, 0, 0, true, 0, {"EOM0_ToMission.HR", "EOM1_ToMission.HR"}},
        // Leaving the base of variant 1 for variant 0: its own movie only.
        {0, 1, 0, false, 0, {"EOM1_FromBase"}},
        // The pilot's option turns every transition off.
        {1, 0, 1, false, 1, {}},
        {1, 0, 0, false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.newVariant) + " from " + std::to_string(c.oldVariant) +
                     (c.fromMission ? " after a mission" : "") + (c.fourSpeed ? " -4speed" : ""));
        Options().fourSpeed = c.fourSpeed;
        CurrentPilot().options.optionFlags = c.optionFlags;
        EXPECT_EQ(Play(c.newVariant, c.oldVariant, c.fromMission), c.movies);
    }
}

} // namespace
