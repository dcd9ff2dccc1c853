// Speech lines and groups: lookup with its fallbacks, the sample name, and
// picks from groups, empty and unknown ones included.
#include "world/data/speech.h"

#include "world_data_fixture.h"

#include <set>

namespace worldtest {
namespace {

// Tests speech lookup on tables written into an archive. The loader opens the archive first and
// then reads both tables from it, lines and groups; tests fetch texts by id or pick line ids from
// a group.
class SpeechTest : public WorldDataTest {
protected:
    void Load(const std::vector<std::pair<uint32_t, std::string>>& lines,
              const std::vector<std::vector<int32_t>>& groups)
    {
        Open(vorn::test::ArchiveWriter()
                 .Add("GAME.Speech.RUS", WriteSpeechTable(lines))
                 .Add("GAME.SpeechGroups", WriteSpeechGroups(groups)));
        LoadSpeechTable("GAME.Speech.RUS");
        LoadSpeechGroups("GAME.SpeechGroups");
    }
};

TEST_F(SpeechTest, EntriesAreFoundByIdWithTheFirstAsFallback)
{
    // Id 9 appears twice and the earlier entry wins. Id 0xFFFFFFFF is found as -1.
    Load({{7, "First"}, {9, "Second"}, {9, "Shadowed"}, {0xFFFFFFFFu, ""}}, {});
    EXPECT_STREQ(GetSpeechEntry(9), "Second");
    EXPECT_STREQ(GetSpeechEntry(-1), "");
    EXPECT_STREQ(GetSpeechEntry(1234), "First");
    FreeSpeechTable();
    EXPECT_STREQ(GetSpeechEntry(7), "") << "an empty table";
}

TEST_F(SpeechTest, SampleNamesHaveThreeDigitsAndTheFixedSuffix)
{
    EXPECT_STREQ(SpeechFileName(7), "Speech_007.RUS");
    EXPECT_STREQ(SpeechFileName(1234), "Speech_1234.RUS");
    // The pointer stays valid but its text changes with the next call, so copy a name that must
    // last.
    const char* buffer = SpeechFileName(1);
    SpeechFileName(2);
    EXPECT_STREQ(buffer, "Speech_002.RUS") << "one buffer, overwritten";
}

TEST_F(SpeechTest, PicksComeFromTheGroupAndEmptyOrUnknownGroupsGiveMinusOne)
{
    // Group 1 is empty, and 3 is the first number past the end.
    Load({{1, "a"}}, {{10, 11, 12}, {}, {42}});
    int32_t n = -1;
    const int32_t* ids = GetSpeechGroup(0, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(ids[2], 12);
    EXPECT_EQ(GetSpeechGroup(3, &n), nullptr);
    EXPECT_EQ(n, 0);
    std::set<int32_t> seen;
    // Thirty picks must bring up all three ids and no other.
    for (int i = 0; i < 30; ++i) seen.insert(PickSpeech(0));
    EXPECT_EQ(seen, (std::set<int32_t>{10, 11, 12}));
    EXPECT_EQ(PickSpeech(2), 42);
    EXPECT_EQ(PickSpeech(1), -1);
    EXPECT_EQ(PickSpeech(3), -1);
    EXPECT_EQ(PickSpeech(-1), -1);
}

} // namespace
} // namespace worldtest
