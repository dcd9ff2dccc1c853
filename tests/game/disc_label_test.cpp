/*
 * Checks reading the disc number from the CD's label file. The fixture maps a directory to drive
 * 4, which is e:, and sets the label path itself, so no search for the CD is needed first.
 */
#include <gtest/gtest.h>

#include "game/data_location.h"
#include "game/disc_label.h"
#include "game_test_base.h"
#include "support/campaign_writer.h"
#include "support/fatal_expect.h"

namespace {

class DiscLabelTest : public GameDirTest {
protected:
    void SetUp() override
    {
        GameDirTest::SetUp();
        std::filesystem::create_directories(dir() / "cd");
        platform::SetDriveDirectory(4, (dir() / "cd").string(), true);
        DataLocation().labelPath = "e:\\vorn_cd.lbl";
    }
    void WriteLabel(const std::vector<uint8_t>& bytes) { fixture::WriteBytes(dir() / "cd" / "vorn_cd.lbl", bytes); }
};

TEST_F(DiscLabelTest, TheDiscNumberReadsBackFromTheLabel)
{
    // 200 shows that the byte is taken as unsigned; as a signed one it would read -56.
    for (int disc : {0, 1, 15, 200}) {
        SCOPED_TRACE(disc);
        WriteLabel(fixture::DiscLabelBytes(disc));
        EXPECT_EQ(DiscLabelPresent(), 1);
        EXPECT_EQ(ReadDiscNumber(), disc);
    }
    // Only the first 16 bytes count, and only byte 6 of them.
    std::vector<uint8_t> longer = fixture::DiscLabelBytes(3);
    longer.resize(400, 0xEE);
    WriteLabel(longer);
    EXPECT_EQ(ReadDiscNumber(), 3);
}

TEST_F(DiscLabelTest, AShortLabelReadsAsDisc255AndAMissingOneIsFatal)
{
    // Three bytes do not reach byte 6, where the number is, so the disc is unknown. Seven bytes
    // are the fewest that include it, and they are enough.
    WriteLabel({1, 2, 3});
    EXPECT_EQ(ReadDiscNumber(), kUnknownDisc);
    std::vector<uint8_t> seven = fixture::DiscLabelBytes(2);
    seven.resize(7);
    WriteLabel(seven);
    EXPECT_EQ(ReadDiscNumber(), 2);

    std::filesystem::remove(dir() / "cd" / "vorn_cd.lbl");
    EXPECT_EQ(DiscLabelPresent(), 0);
    EXPECT_FATAL(ReadDiscNumber(), "No CDs with VORN found!", "vorn_l");
}

} // namespace
