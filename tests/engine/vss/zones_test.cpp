/*
 * Runs MergeZones over lists of rectangles and checks the bands of horizontal spans it hands back
 * through the ZoneClient callbacks. ListClient feeds the rectangles in and records the bands,
 * Storage supplies the buffers, and Merge joins the two for tests that need no special limits.
 * Results are compared either as text from Describe or pixel by pixel against a grid painted from
 * the same rectangles. The last tests use tight limits and empty rectangles to pin down the
 * overflow flag, the bounds and the rectangle count.
 */
#include "engine/vss/zones.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Rows and span columns are inclusive at both ends, so top 0 and bottom 9 cover ten rows.
struct Band {
    int32_t top, bottom;
    std::vector<ZoneSpan> spans;
};

// Hands out a list of rectangles and records the zones.
class ListClient : public ZoneClient {
public:
    explicit ListClient(std::vector<RectLTRB> rects) : rects_(std::move(rects)) {}
    bool NextDirtyRect(RectLTRB* out) override
    {
        // The end leaves next_ alone, so Read() stays at the number of rectangles handed out.
        if (next_ == rects_.size()) return false;
        *out = rects_[next_++];
        return true;
    }
    void AddZoneBand(int32_t top, int32_t bottom) override { bands.push_back({top, bottom, {}}); }
    void AddZoneArea(int32_t left, int32_t right) override
    {
        // A span belongs to the band added last. On failure the assertion returns from this
        // function, so back() is not called on an empty vector.
        ASSERT_FALSE(bands.empty());
        bands.back().spans.push_back({left, right});
    }
    size_t Read() const { return next_; }

    std::vector<Band> bands;

private:
    std::vector<RectLTRB> rects_;
    size_t next_ = 0;
};

// Storage for capacity rectangles and spanCapacity spans.
struct Storage {
    Storage(int32_t capacity, int32_t spanCapacity)
        : rects(static_cast<size_t>(capacity)), sort(2 * static_cast<size_t>(capacity) + 1),
          a(static_cast<size_t>(spanCapacity)), b(static_cast<size_t>(spanCapacity))
    {
        // These are raw pointers into the vectors of this object, so the vectors must not be
        // resized while storage is in use.
        storage = {rects.data(), capacity, sort.data(), a.data(), b.data(), spanCapacity};
    }
    std::vector<ZoneRectRecord> rects;
    std::vector<ZoneEdge*> sort;
    std::vector<ZoneSpan> a, b;
    ZoneStorage storage;
};

// The limit of 128 is twice the 64 rectangles of storage, the same ratio as the 6 for 3 that the
// overflow test accepts.
std::vector<Band> Merge(const std::vector<RectLTRB>& rects, ZoneResult* result = nullptr)
{
    Storage s(64, 256);
    ListClient client(rects);
    ZoneResult r = MergeZones(s.storage, 128, client);
    if (result) *result = r;
    return client.bands;
}

// Negative numbers keep their sign next to the separator: "-10--6" means rows -10 to -6.
std::string Describe(const std::vector<Band>& bands)
{
    std::string out;
    for (const Band& b : bands) {
        out += "[" + std::to_string(b.top) + "-" + std::to_string(b.bottom) + ":";
        for (const ZoneSpan& s : b.spans) out += " " + std::to_string(s.left) + "-" + std::to_string(s.right);
        out += "]";
    }
    return out;
}

struct ZoneCase {
    const char* name;
    std::vector<RectLTRB> rects;
    const char* bands;
};

TEST(MergeZones, KnownLayouts)
{
    // In the first case rows 0-4 meet only the first square, rows 5-9 meet both and join 0-9 with
    // 5-14 into 0-14, and rows 10-14 meet only the second.
    const ZoneCase cases[] = {
        {"overlapping squares", {{0, 0, 9, 9}, {5, 5, 14, 14}}, "[0-4: 0-9][5-9: 0-14][10-14: 5-14]"},
        {"side by side merge", {{0, 0, 9, 9}, {10, 0, 19, 9}}, "[0-9: 0-19]"},
        {"one pixel apart", {{0, 0, 9, 9}, {11, 0, 19, 9}}, "[0-9: 0-9 11-19]"},
        {"same rectangle twice", {{3, 4, 8, 9}, {3, 4, 8, 9}}, "[4-9: 3-8]"},
        {"stacked rows merge into one band", {{0, 0, 9, 4}, {0, 5, 9, 9}}, "[0-9: 0-9]"},
        {"rows apart stay apart", {{0, 0, 9, 4}, {0, 6, 9, 9}}, "[0-4: 0-9][6-9: 0-9]"},
        {"sharing one column", {{0, 0, 9, 9}, {9, 0, 15, 9}}, "[0-9: 0-15]"},
        {"negative coordinates", {{-20, -10, -11, -1}, {-15, -5, 4, 4}}, "[-10--6: -20--11][-5--1: -20-4][0-4: -15-4]"},
        {"single pixel", {{7, 7, 7, 7}}, "[7-7: 7-7]"},
        {"nothing", {}, ""},
    };
    for (const ZoneCase& c : cases) {
        ZoneResult r;
        EXPECT_EQ(Describe(Merge(c.rects, &r)), c.bands) << c.name;
        EXPECT_FALSE(r.overflow) << c.name;
    }
}

// The zones of any set of rectangles cover exactly their pixel union, each
// pixel once, in increasing non-overlapping bands of increasing spans at least
// one pixel apart, and no two touching bands have the same spans.
TEST(MergeZones, RandomSetsCoverExactlyTheirUnion)
{
    constexpr int kSize = 48;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        // The seed fixes the whole layout, so the seed printed on a failure is enough to reproduce
        // it.
        std::mt19937 rng(seed);
        const int count = 1 + static_cast<int>(rng() % 24);
        const int maxSide = 1 + static_cast<int>(rng() % 30);
        std::vector<RectLTRB> rects;
        std::vector<int> want(kSize * kSize, 0);
        for (int i = 0; i < count; ++i) {
            const int x = static_cast<int>(rng() % kSize), y = static_cast<int>(rng() % kSize);
            const int w = 1 + static_cast<int>(rng() % maxSide), h = 1 + static_cast<int>(rng() % maxSide);
            // Clipping keeps the painting inside the grid: x 40 with w 20 would end at 59 and is
            // cut to 47. No rectangle becomes empty, which the count check below relies on.
            const RectLTRB r{x, y, std::min(kSize - 1, x + w - 1), std::min(kSize - 1, y + h - 1)};
            rects.push_back(r);
            for (int yy = r.top; yy <= r.bottom; ++yy)
                for (int xx = r.left; xx <= r.right; ++xx) want[yy * kSize + xx] = 1;
        }
        ZoneResult result;
        const std::vector<Band> bands = Merge(rects, &result);
        ASSERT_FALSE(result.overflow) << seed;
        ASSERT_EQ(result.rectangles, count) << seed;

        std::vector<int> got(kSize * kSize, 0);
        for (size_t i = 0; i < bands.size(); ++i) {
            const Band& b = bands[i];
            ASSERT_LE(b.top, b.bottom) << seed;
            ASSERT_FALSE(b.spans.empty()) << seed;
            if (i > 0) {
                ASSERT_GT(b.top, bands[i - 1].bottom) << seed << " " << Describe(bands);
                if (b.top == bands[i - 1].bottom + 1) {
                    const auto& p = bands[i - 1].spans;
                    // The sizes are compared first because this form of std::equal reads as many
                    // spans from the second list as the first one has.
                    const bool same = p.size() == b.spans.size() &&
                                      std::equal(p.begin(), p.end(), b.spans.begin(), [](auto& l, auto& r) {
                                          return l.left == r.left && l.right == r.right;
                                      });
                    EXPECT_FALSE(same) << seed << " bands not merged: " << Describe(bands);
                }
            }
            for (size_t j = 0; j < b.spans.size(); ++j) {
                const ZoneSpan& s = b.spans[j];
                ASSERT_LE(s.left, s.right) << seed;
                if (j > 0) {
                    // After a span ending at 9 the next may start at 11 but not at 10, which would
                    // touch it.
                    ASSERT_GT(s.left, b.spans[j - 1].right + 1) << seed << " " << Describe(bands);
                }
                for (int yy = b.top; yy <= b.bottom; ++yy)
                    for (int xx = s.left; xx <= s.right; ++xx) ++got[yy * kSize + xx];
            }
        }
        // got counts hits while want holds only 0 or 1, so a pixel covered twice fails just like a
        // missing one.
        ASSERT_EQ(got, want) << "seed " << seed << " " << Describe(bands);
    }
}

TEST(MergeZones, MoreRectanglesThanTheStorageEmitNothingAndReportTheirBounds)
{
    Storage s(3, 64);
    ListClient client({{0, 0, 4, 4}, {10, 2, 12, 3}, {5, 20, 6, 21}, {-3, 8, -1, 9}, {1, 1, 1, 1}});
    const ZoneResult r = MergeZones(s.storage, 6, client);
    EXPECT_TRUE(r.overflow);
    EXPECT_EQ(r.rectangles, 5);
    EXPECT_EQ(client.Read(), 5u) << "the whole sequence is read";
    EXPECT_TRUE(client.bands.empty());
    // The left edge -3 comes from the fourth rectangle, so the bounds must keep growing after the
    // storage for three is full.
    EXPECT_EQ(r.bounds, (RectLTRB{-3, 0, 12, 21}));

    // Exactly as many as the storage holds still merge.
    Storage t(3, 64);
    ListClient three({{0, 0, 4, 4}, {10, 2, 12, 3}, {5, 20, 6, 21}});
    EXPECT_FALSE(MergeZones(t.storage, 6, three).overflow);
    // The bands are rows 0-1, 2-3 where the second rectangle adds a span, 4, and 20-21.
    EXPECT_EQ(three.bands.size(), 4u);

    // The limit bounds the storage too.
    Storage u(8, 64);
    ListClient limited({{0, 0, 4, 4}, {10, 2, 12, 3}, {5, 20, 6, 21}});
    EXPECT_TRUE(MergeZones(u.storage, 4, limited).overflow);
}

TEST(MergeZones, TooManySpansInARowOverflow)
{
    Storage s(8, 2);
    // The gaps keep these as three separate spans in one row, one more than each span buffer
    // holds.
    ListClient client({{0, 0, 1, 1}, {4, 0, 5, 1}, {8, 0, 9, 1}});
    const ZoneResult r = MergeZones(s.storage, 16, client);
    EXPECT_TRUE(r.overflow);
    EXPECT_EQ(r.bounds, (RectLTRB{0, 0, 9, 1}));
}

TEST(MergeZones, EmptyRectanglesAreSkipped)
{
    ZoneResult r;
    // The first rectangle has right 4 before left 5 and the second has bottom 2 above top 3, so
    // only the third counts.
    EXPECT_EQ(Describe(Merge({{5, 5, 4, 9}, {0, 3, 2, 2}, {1, 1, 2, 2}}, &r)), "[1-2: 1-2]");
    EXPECT_EQ(r.rectangles, 1);
}

} // namespace
