// Cuts the input into the five resources of a campaign (four little-endian
// u16 lengths first, the rest to the scores), loads it, and asks every lookup
// for every day and index 0 to 255: each text must lie inside the campaign's
// own texts and every answer inside its tables.
#include "common/byte_io.h"
#include "fuzz_common.h"
#include "game/campaign.h"

#include <cstdint>
#include <cstring>

namespace {

// True if p points into the text and a zero byte follows before the text's end, so reading the
// string from p cannot leave the buffer. An empty text contains nothing.
bool InsideText(const char* p, const std::vector<char>& text)
{
    if (text.empty() || p < text.data() || p >= text.data() + text.size()) return false;
    return std::memchr(p, '\0', static_cast<size_t>(text.data() + text.size() - p)) != nullptr;
}

// Accepts a string from either text table, or the fixed name "DL01", which is matched by content
// and not by address.
bool Owned(const char* p, const Campaign& c)
{
    return std::strcmp(p, "DL01") == 0 || InsideText(p, c.namesText) || InsideText(p, c.mapNamesText);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

// Splits the input, loads a campaign from the parts and checks the lookups' answers against the
// campaign's own tables and limits. An input the loader refuses ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorn::ByteReader r(data, size);
    size_t lengths[4];
    for (size_t& n : lengths) n = r.u16();
    if (!r.ok()) return 0;
    std::span<const uint8_t> parts[5];
    size_t at = r.pos();
    for (int i = 0; i < 4; ++i) {
        // Each length is cut to what is left, so at never passes size. With 20 bytes in all and
        // lengths 10 and 5, the parts get 10 and 2 bytes and the rest are empty.
        const size_t n = std::min(lengths[i], size - at);
        parts[i] = {data + at, n};
        at += n;
    }
    parts[4] = {data + at, size - at};

    Campaign c;
    // Stays false when loading throws, so a half-filled campaign is never queried.
    bool loaded = false;
    vorn::fuzz::Guarded([&] {
        LoadCampaignFrom(c, 0, {parts[0], parts[1], parts[2], parts[3], parts[4]});
        loaded = true;
    });
    if (!loaded) return 0;
    using vorn::fuzz::Check;
    Check(c.dayCount >= 0 && c.dayCount <= kCampaignMaxDays && c.scoreCount <= kCampaignMaxScores);
    Check(InsideText(c.name, c.namesText) && InsideText(c.description, c.namesText));
    int32_t missions = 0;
    for (int32_t d = 0; d <= 255; ++d) {
        const int32_t count = GetDayMissionCount(c, d);
        Check(count >= 0 && count <= kDayMaxMissions);
        missions += count;
        const char* day = GetDayName(c, d);
        Check(*day == '\0' || InsideText(day, c.namesText));
        for (int32_t m = 0; m <= 255; ++m) {
            // Day in the upper bits, mission in the low byte: day 2, mission 5 is 0x205.
            const int32_t dm = (d << 8) | m;
            Check(Owned(GetMissionMapNameIn(c, dm), c));
            Check(Owned(GetMissionArchiveNameIn(c, dm), c));
            Check(Owned(GetMissionTitleIn(c, dm), c));
            (void)GetMissionScoreIn(c, dm);
            (void)GetMissionFlagWord(c, d, m);
            (void)IsMissionOpen(c, d, m);
        }
    }
    Check(missions <= kCampaignMaxMissions);
    // Starts at -1 so that an index below the table is tried too.
    for (int32_t k = -1; k <= 255; ++k) {
        const int32_t dm = MissionFromIndex(c, k);
        // Zero is accepted as it stands; any other answer must name a mission its day has: 0x103
        // needs day 1 to hold at least four.
        Check(dm == 0 || (dm & 0xFF) < GetDayMissionCount(c, dm >> 8));
    }
    FreeCampaign(c);
    return 0;
}
