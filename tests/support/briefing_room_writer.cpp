/*
 * Fills an archive with small solid-colour pictures, a two-frame movie and a map's spot files,
 * enough for the briefing rooms to run. The Add functions choose the resource names and hand the
 * bytes to the archive writer, while the Bytes functions only return file contents, so a test can
 * also alter them before adding them. Spots and names are matched by position alone.
 */
#include "support/briefing_room_writer.h"

#include "support/briefing_writer.h"
#include "support/movie_writer.h"
#include "support/sprite_res_writer.h"

namespace fixture {

namespace {

vorn::test::SpriteFrameDesc Solid(int w, int h, uint8_t colour)
{
    vorn::test::SpriteFrameDesc f;
    f.width = static_cast<uint16_t>(w);
    f.height = static_cast<uint16_t>(h);
    // One byte per pixel: a 12 x 8 button takes 96 bytes.
    f.pixels.assign(static_cast<size_t>(w * h), colour);
    return f;
}

void Put32(std::vector<uint8_t>& out, size_t at, int32_t v)
{
    // Overwrites four existing bytes, low byte first, so out must already reach at + 4. 300
    // becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

} // namespace

void AddBriefingRoomResources(vorn::test::ArchiveWriter& archive, const std::string& language)
{
    vorn::test::SpriteResDesc buttons;
    // The frame index follows the colour table: frame 0 is colour 40, frame 2 is colour 42.
    for (uint8_t c : kDayButtonColours) buttons.frames.push_back(Solid(kDayButtonWidth, kDayButtonHeight, c));
    archive.Add("M_DayBarButtons", vorn::test::BuildSpriteResource(buttons));
    vorn::test::SpriteResDesc help;
    help.frames.push_back(Solid(kJournalHelpWidth, kJournalHelpHeight, 50));
    archive.Add("MC_MJHelp." + language, vorn::test::BuildSpriteResource(help));
}

void AddBriefingMovieFallbacks(vorn::test::ArchiveWriter& archive, const std::string& language)
{
    vorn::test::MovieDesc movie;
    movie.width = 8;
    movie.height = 4;
    // Each picture is 32 bytes because the movie is 8 x 4.
    const std::vector<std::vector<uint8_t>> pictures = {std::vector<uint8_t>(32, 60), std::vector<uint8_t>(32, 61)};
    const std::vector<std::vector<uint8_t>> packed = vorn::test::PackMoviePictures(pictures, 8, 4, 8);
    for (const auto& p : packed) movie.frames.push_back({p, {}});
    archive.Add("M_WarUpdateMovie.0.0", vorn::test::BuildMovie(movie));
    archive.Add("M_WarUpdateMovie.E.0.0", std::vector<uint8_t>(64000, 62));
    archive.Add("M_WarUpdateText.0.0." + language,
                vorn::test::BuildBriefingText(1, {{0, 300, 600, 0, 0, 1, "Briefing."}}));
    vorn::test::SpriteResDesc back;
    back.frames.push_back(Solid(16, 8, 63));
    archive.Add("Briefing_MVBack", vorn::test::BuildSpriteResource(back));
}

std::vector<uint8_t> PlayerSpotsBytes(const std::vector<int32_t>& values, int32_t count)
{
    // The size follows the values, not count, so the stored count can disagree with the records.
    // Three values give 4 + 768 = 772 bytes.
    std::vector<uint8_t> out(4 + 256 * values.size(), 0);
    Put32(out, 0, count);
    for (size_t i = 0; i < values.size(); ++i) {
        Put32(out, 4 + 256 * i, static_cast<int32_t>(i)); // a word the set-up does not read
        // Record 1 starts at byte 260, so its value lands at 264.
        Put32(out, 4 + 256 * i + 4, values[i]);
    }
    return out;
}

std::vector<uint8_t> PlayerSpotsBytes(const std::vector<int32_t>& values)
{
    return PlayerSpotsBytes(values, static_cast<int32_t>(values.size()));
}

std::vector<uint8_t> PlayerNamesBytes(const std::vector<std::string>& names)
{
    std::vector<uint8_t> out;
    for (const std::string& n : names) {
        out.insert(out.end(), n.begin(), n.end());
        // An empty name still adds its zero, which keeps later names on their spots.
        out.push_back(0);
    }
    return out;
}

void AddMapSpots(vorn::test::ArchiveWriter& archive, const std::string& map, const std::vector<int32_t>& values,
                 const std::vector<std::string>& names, const std::string& language)
{
    archive.Add(map + ".MapPlayerSpots", PlayerSpotsBytes(values));
    if (!names.empty()) archive.Add(map + ".MapPlayerNames." + language, PlayerNamesBytes(names));
}

} // namespace fixture
