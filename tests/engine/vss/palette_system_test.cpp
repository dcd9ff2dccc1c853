/*
 * Checks how colours travel from a loaded source table through a current table of 256 entries to
 * the display's palette. Fades and copies compute current entries from the source and mark them
 * dirty. Without a display palette, or while the palette is locked, the changes wait; otherwise
 * each change is pushed at once. Apply pushes what waited for a new display palette, and the last
 * Unlock pushes what waited for the lock. A display that counts its pushes makes both the shown
 * colours and the number of updates visible.
 */
#include "engine/vss/palette_system.h"
#include "platform/headless/headless_display.h"
#include "support/palette_writer.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::PaletteEntry;

// A display that counts palette pushes.
class CountingDisplay : public platform::HeadlessDisplay {
public:
    // Direct calls from a test are counted too, not just those made by the palette system.
    void SetPalette(int first, int count, const PaletteEntry* entries) override
    {
        ++pushes;
        HeadlessDisplay::SetPalette(first, count, entries);
    }
    // GetPalette fills a whole table, so room for 256 entries is needed even to look at one.
    PaletteEntry Shown(int i) const
    {
        PaletteEntry all[256];
        GetPalette(all);
        return all[i];
    }
    int pushes = 0;
};

bool Same(const PaletteEntry& a, const PaletteEntry& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

PaletteEntry CurrentEntry(const PaletteSystem& p, int i)
{
    // The current table is packed, three bytes to an entry in the order r, g, b: entry 7 occupies
    // bytes 21 to 23.
    return {p.Current()[i * 3], p.Current()[i * 3 + 1], p.Current()[i * 3 + 2]};
}

class PaletteTest : public ::testing::Test {
protected:
    void Source(const std::vector<PaletteEntry>& entries)
    {
        std::vector<uint8_t> bytes = testsupport::BuildPaletteResource(entries);
        // The bytes are gone once this helper returns, yet tests go on reading the source, so
        // LoadBytes must not keep the pointer.
        palette_.LoadBytes(bytes.data(), bytes.size());
    }
    CountingDisplay display_;
    PaletteSystem palette_;
};

TEST_F(PaletteTest, StartsWith256BlackSourceEntriesAndNothingDirty)
{
    EXPECT_EQ(palette_.SourceCount(), 256u);
    // Changed() is true from the start although no entry is dirty, so the two must not be taken
    // for the same state.
    EXPECT_TRUE(palette_.Changed());
    EXPECT_EQ(palette_.LockCount(), 0);
    EXPECT_EQ(palette_.DDPalette(), nullptr);
    for (int i = 0; i < 256; ++i) {
        EXPECT_FALSE(palette_.IsDirty(i));
        EXPECT_TRUE(Same(CurrentEntry(palette_, i), {0, 0, 0}));
    }
}

TEST_F(PaletteTest, ResourceSizeGivesTheEntryCount)
{
    const struct {
        size_t bytes;
        uint32_t entries;
    } cases[] = {{770, 256}, {768, 256}, {6144, 2048}, {3, 1}, {2, 0}, {0, 0}};
    // The count is the size divided by 3, rounded down: 770 bytes give 256 entries with 2 left
    // over, and 2 bytes give none.
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.bytes, 0x55);
        palette_.LoadBytes(bytes.data(), bytes.size());
        EXPECT_EQ(palette_.SourceCount(), c.entries) << c.bytes;
    }
    Source(testsupport::TestPalette(256));
    // Byte 22 is the green of entry 7: 7 * 37 = 259, which is 3 once cut to a byte.
    EXPECT_EQ(palette_.Source()[3 * 7 + 1], (7 * 37) & 0xFF);
    EXPECT_TRUE(Same(CurrentEntry(palette_, 7), {0, 0, 0})); // loading leaves the current table
}

TEST_F(PaletteTest, LoadReadsTheNamedResourceWhole)
{
    vorn::test::ResourceEngine engine;
    std::vector<uint8_t> bytes = testsupport::BuildPaletteResource(testsupport::TestPalette(256));
    bytes.push_back(0xAA); // 770 bytes: the odd ones are not an entry
    bytes.push_back(0xBB);
    engine.Open(vorn::test::ArchiveWriter().Add("INTRO.Logo.Pal", bytes, true));
    palette_.Load("INTRO.Logo.Pal");
    // An ASSERT, because the comparison below reads 768 bytes and needs all 256 entries to be
    // there.
    ASSERT_EQ(palette_.SourceCount(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(palette_.Source(), palette_.Source() + 768),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 768));
}

TEST_F(PaletteTest, FadeArithmetic)
{
    std::vector<PaletteEntry> src(256, PaletteEntry{0, 0, 0});
    src[0] = {255, 1, 0};
    src[1] = {200, 100, 3};
    Source(src);
    // Each component becomes (c * level + 128) >> 8, rounded to nearest. At level 128, 255 gives
    // 32768 >> 8 = 128, 1 gives 256 >> 8 = 1 and 3 gives 512 >> 8 = 2.
    palette_.Fade(128, 0);
    EXPECT_TRUE(Same(CurrentEntry(palette_, 0), {128, 1, 0}));
    EXPECT_TRUE(Same(CurrentEntry(palette_, 1), {100, 50, 2}));
    palette_.Fade(256, 0);
    EXPECT_TRUE(Same(CurrentEntry(palette_, 1), {200, 100, 3}));
    palette_.Fade(0, 0);
    EXPECT_TRUE(Same(CurrentEntry(palette_, 0), {0, 0, 0}));
    palette_.Fade(1000, 0); // levels beyond 256 give the source colours
    EXPECT_TRUE(Same(CurrentEntry(palette_, 0), {255, 1, 0}));
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(palette_.IsDirty(i));
}

TEST_F(PaletteTest, FadeReadsFromTheFirstSourceEntryAndTreatsMissingEntriesAsBlack)
{
    Source(testsupport::TestPalette(300));
    palette_.Fade(256, 100); // entries 0..199 from source 100..299, the rest black
    auto tp = testsupport::TestPalette(300);
    EXPECT_TRUE(Same(CurrentEntry(palette_, 0), tp[100]));
    EXPECT_TRUE(Same(CurrentEntry(palette_, 199), tp[299]));
    EXPECT_TRUE(Same(CurrentEntry(palette_, 200), {0, 0, 0}));
    EXPECT_TRUE(Same(CurrentEntry(palette_, 255), {0, 0, 0}));

    palette_.Black();
    Source(testsupport::TestPalette(16));
    // The arguments are level, first current entry, first source entry and count. Twenty entries
    // from 250 would run to 269, so the range is cut at 255.
    palette_.FadeRange(256, 250, 10, 20); // entries 250..255 from 10..15
    EXPECT_TRUE(Same(CurrentEntry(palette_, 250), testsupport::TestPalette(16)[10]));
    EXPECT_TRUE(Same(CurrentEntry(palette_, 255), testsupport::TestPalette(16)[15]));
    palette_.FadeRange(128, 0, 14, 4); // 0..1 from 14..15, 2..3 black
    EXPECT_TRUE(Same(CurrentEntry(palette_, 1), {8, 22, 120})); // (15, 43, 240) at half
    EXPECT_TRUE(Same(CurrentEntry(palette_, 2), {0, 0, 0}));
    // Entries -3 to -1 are dropped together with their source entries, so the pairing holds: entry
    // 0 still takes source 0, not source -3.
    palette_.FadeRange(256, -3, -3, 5); // only entries 0 and 1 exist
    EXPECT_TRUE(Same(CurrentEntry(palette_, 0), testsupport::TestPalette(16)[0]));
    EXPECT_TRUE(Same(CurrentEntry(palette_, 1), testsupport::TestPalette(16)[1]));
}

TEST_F(PaletteTest, FadeRangeMarksOnlyItsEntries)
{
    Source(testsupport::TestPalette(256));
    palette_.FadeRange(256, 10, 50, 5);
    // No display palette exists, so nothing has been pushed and the dirty marks can still be
    // inspected: entries 10 to 14.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(palette_.IsDirty(i), i >= 10 && i < 15) << i;
    EXPECT_TRUE(Same(CurrentEntry(palette_, 10), testsupport::TestPalette(256)[50]));
    EXPECT_TRUE(Same(CurrentEntry(palette_, 9), {0, 0, 0}));
}

TEST_F(PaletteTest, CopyRangeLimits)
{
    const auto tp = testsupport::TestPalette(256);
    Source(tp);
    // The arguments are first source entry, first current entry and last current entry, so entry i
    // takes source i - 250 here.
    palette_.CopyRange(0, 250, 300); // last cut to 255
    for (int i = 250; i < 256; ++i) EXPECT_TRUE(Same(CurrentEntry(palette_, i), tp[i - 250]));
    EXPECT_FALSE(palette_.IsDirty(249));

    palette_.Black();
    palette_.CreateDDPalette(&display_); // clears nothing of the dirty state; push them
    palette_.Apply();
    palette_.CopyRange(5, 256, 260); // first beyond the source: entry 0 only
    EXPECT_TRUE(Same(CurrentEntry(palette_, 0), tp[5]));
    EXPECT_TRUE(Same(CurrentEntry(palette_, 1), {0, 0, 0}));
    // With a display palette in place the copy reaches the display without a call to Apply.
    EXPECT_TRUE(Same(display_.Shown(0), tp[5]));

    // A long source (eight palettes) still only fills the 256 entries.
    Source(testsupport::TestPalette(2048));
    // Entry 255 takes source 1000 + (255 - 200) = 1055.
    palette_.CopyRange(1000, 200, 1500);
    EXPECT_TRUE(Same(CurrentEntry(palette_, 255), testsupport::TestPalette(2048)[1055]));
    // Source entries past the end are black.
    Source(testsupport::TestPalette(256));
    palette_.CopyRange(250, 0, 10);
    EXPECT_TRUE(Same(CurrentEntry(palette_, 5), tp[255]));
    EXPECT_TRUE(Same(CurrentEntry(palette_, 6), {0, 0, 0}));
}

TEST_F(PaletteTest, ChangesBeforeTheDisplayPaletteReachItLater)
{
    Source(testsupport::TestPalette(256));
    palette_.Fade(256, 0);
    EXPECT_TRUE(palette_.IsDirty(0));
    // Creating the display palette does not push the waiting fade; the entries stay dirty until
    // Apply.
    palette_.CreateDDPalette(&display_);
    EXPECT_TRUE(Same(display_.Shown(77), {0, 0, 0})); // a new display palette is black
    palette_.Apply();
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(Same(display_.Shown(i), testsupport::TestPalette(256)[i])) << i;
    EXPECT_FALSE(palette_.IsDirty(0));
    EXPECT_FALSE(palette_.Changed());
}

TEST_F(PaletteTest, EveryChangeIsPushedAndOnlyDirtyEntriesChange)
{
    palette_.CreateDDPalette(&display_);
    Source(testsupport::TestPalette(256));
    // The count is taken after the setup, so pushes made while creating the display palette do not
    // matter.
    int pushes = display_.pushes;
    for (int level : {64, 128, 256}) {
        palette_.Fade(level, 0);
        // Red 200 gives 50, 100 and 200 at the three levels, so each step must have arrived before
        // the next one is computed.
        EXPECT_EQ(display_.Shown(200).r, (200 * level + 128) >> 8);
    }
    EXPECT_EQ(display_.pushes, pushes + 3);
    display_.SetPalette(100, 1, std::vector<PaletteEntry>{{9, 9, 9}}.data()); // someone else's entry
    palette_.FadeRange(0, 10, 10, 1);
    EXPECT_TRUE(Same(display_.Shown(10), {0, 0, 0}));
    EXPECT_TRUE(Same(display_.Shown(11), testsupport::TestPalette(256)[11])); // kept from the last push
    palette_.Apply(); // nothing waits: nothing pushed
    // Five pushes: three fades, the test's own SetPalette and the FadeRange. Apply adds none
    // because no entry is dirty.
    EXPECT_EQ(display_.pushes, pushes + 5);
}

TEST_F(PaletteTest, LockedChangesWaitForTheLastUnlock)
{
    palette_.CreateDDPalette(&display_);
    Source(testsupport::TestPalette(256));
    palette_.Lock();
    palette_.Lock();
    palette_.Fade(256, 0);
    palette_.Unlock();
    // The count runs below zero while locked: two locks and one unlock leave -1, and the push
    // happens when it returns to 0.
    EXPECT_EQ(palette_.LockCount(), -1);
    EXPECT_TRUE(Same(display_.Shown(1), {0, 0, 0}));
    palette_.Unlock();
    EXPECT_TRUE(Same(display_.Shown(1), testsupport::TestPalette(256)[1]));
    palette_.ReleaseDDPalette();
    EXPECT_EQ(palette_.DDPalette(), nullptr);
    // The display keeps the colours last pushed, since Black changes just the palette system's own
    // table once the display palette is released.
    palette_.Black(); // waits for a display palette again
    EXPECT_TRUE(Same(display_.Shown(1), testsupport::TestPalette(256)[1]));
}

} // namespace
