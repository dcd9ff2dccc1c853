/*
 * Checks the game's file calls against a real directory: writing that replaces, reading with a
 * size limit, and listing by ending. Each test puts its files in place through dir() and then
 * reaches them by relative DOS-style paths, which works because GameDirTest makes that directory
 * the current one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_io.h"
#include "game_test_base.h"

namespace {

using fixture::ReadBytes;
using fixture::WriteBytes;

class GameIoTest : public GameDirTest {};

TEST_F(GameIoTest, AFileIsReplacedWholeOrNotAtAll)
{
    const std::vector<uint8_t> old = {1, 2, 3, 4};
    WriteBytes(dir() / "r" / "vorn.cfg", old);
    const std::vector<uint8_t> fresh(300, 7);
    ASSERT_TRUE(game_io::WriteFileReplacing(".\\r\\VORN.CFG", fresh));  // names match without regard to case
    EXPECT_EQ(ReadBytes(dir() / "r" / "vorn.cfg"), fresh);
    // A single entry means that no working copy was left beside the target and that VORN.CFG did
    // not become a second file next to vorn.cfg.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir() / "r"), {}), 1);

    // What cannot be written is said on the standard error; the old file stays.
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(game_io::WriteFileReplacing(".\\nowhere\\x.plr", old));
    EXPECT_FALSE(game_io::WriteFileReplacing("..\\..\\x.plr", old));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("x.plr"), std::string::npos);

    // A read-only file is not replaced.
    std::filesystem::permissions(dir() / "r" / "vorn.cfg", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(game_io::WriteFileReplacing(".\\r\\vorn.cfg", old));
    EXPECT_EQ(ReadBytes(dir() / "r" / "vorn.cfg"), fresh);
}

TEST_F(GameIoTest, ReadingStopsAtTheLimitAndRefusesWhatIsNoFile)
{
    WriteBytes(dir() / "a.bin", std::vector<uint8_t>(10, 5));
    EXPECT_EQ(game_io::ReadFile("a.bin", 4)->size(), 4u);
    EXPECT_EQ(game_io::ReadFile("a.bin", 100)->size(), 10u);
    EXPECT_FALSE(game_io::ReadFile("missing.bin", 4));
    std::filesystem::create_directories(dir() / "adir");
    EXPECT_TRUE(game_io::Exists("adir"));
    // A directory exists but has no contents to give, so a true Exists does not promise that
    // ReadFile succeeds.
    EXPECT_FALSE(game_io::ReadFile("adir", 4));
}

TEST_F(GameIoTest, ListingFindsPlainFilesByTheirEnding)
{
    WriteBytes(dir() / "players" / "a.plr", {1});
    WriteBytes(dir() / "players" / "B.PLR", {1});
    WriteBytes(dir() / "players" / "c.bak", {1});
    // A directory with the right ending has to stay out of the list.
    std::filesystem::create_directories(dir() / "players" / "d.plr");
    std::vector<std::string> names = game_io::ListFiles(".\\players\\", ".plr");
    // Directory order is unspecified, hence the sort; by byte value 'B' (0x42) comes before 'a'
    // (0x61).
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.PLR", "a.plr"}));
    EXPECT_TRUE(game_io::ListFiles(".\\nowhere\\", ".plr").empty());
}

} // namespace
