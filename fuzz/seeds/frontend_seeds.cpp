// Seeds for the front end's readers.
#include "seeds/seeds.h"

#include "support/briefing_room_writer.h"
#include "support/cockpit_writer.h"
#include "support/movie_description_writer.h"
#include "support/movie_script_writer.h"
#include "support/credits_writer.h"
#include "support/data_base_writer.h"
#include "support/film_writer.h"
#include "support/hub_resources_writer.h"
#include "support/slide_show_writer.h"

#include <string>

using namespace vorn::test;

// Block numbers rise with gaps (0, 3, 9), so a reader cannot take a block's number from its
// position. Each block's tokens are joined into one byte run by Concat, in the order listed. The
// second seed passes a description with nothing set.
VORN_FUZZ_SEEDS(movie_description)
{
    MovieDescriptionDesc d;
    d.sounds = {"SND.A", "SND.B"};
    d.blocks = {{0, Concat({MoviePaletteToken("PAL.B"), MovieFadeToken(255)})},
                {3, Concat({MovieVolumeToken(20000), MovieGradualFadeToken(8, 0)})},
                {9, MovieGradualFadeToken(0, 1)}};
    sink.Put(0, BuildMovieDescription(d));
    sink.Put(1, BuildMovieDescription({}));
}

VORN_FUZZ_SEEDS(movie_script)
{
    // The chained calls append in order, so each command belongs to the Block call before it. BPal
    // comes once with a positive and once with a negative first argument, which gives the reader
    // both signs.
    sink.Put(0, MovieScriptWriter()
                    .Block(0)
                    .Pal(255)
                    .FxS(100, "SFX.A")
                    .FxL(200, 3, "SFX.B")
                    .Block(2)
                    .BPal(1, 4)
                    .Palette("PAL.X")
                    .Block(5)
                    .BPal(-1, 3)
                    .End()
                    .Build());
    // Text and TextA take their strings as a list, here one of two and one of a single string, so
    // the amount of text after the fixed arguments varies.
    sink.Put(1, MovieScriptWriter().Block(0).Text(3, 1, 2, 0, {"A", "B"}).TextA(2, 1, 0, 0, 1, {"C"}).End().Build());
    sink.Put(2, MovieScriptWriter().Block(1).Credits(2, 3, 1, 2, 0, 0, "S").BSpr(2, 0, 0, 1, 3, "S").End().Build());
}

VORN_FUZZ_SEEDS(show_readers)
{
    // Puts the kind byte in front of a reader's own bytes. The vector is taken by value, so the
    // insertion changes a copy and callers can pass temporaries. In the five seeds below the kind
    // equals the seed number.
    auto with = [](uint8_t kind, std::vector<uint8_t> bytes) {
        bytes.insert(bytes.begin(), kind);
        return bytes;
    };
    sink.Put(0, with(0, BuildCreditsText({{'C', "F"}, {0, "Line"}, {1, "Two"}})));
    SlideStreamDesc stream;
    stream.first = SlidePicture(10, 1);
    stream.firstSound = {1, 2, 3, 4};
    stream.entries = {{0, std::vector<uint8_t>(100, 2), {5, 6}}, {2, {}, {}}, {1, {}, {}}};
    sink.Put(1, with(1, BuildSlideStream(stream)));
    // Ten words written low byte first give 40 bytes: 3 becomes 3, 0, 0, 0. The zero-terminated
    // "F" then brings the frame to 42 bytes. The cast to unsigned keeps the shifts well defined
    // for any sign.
    std::vector<uint8_t> frame;
    for (int32_t w : {2, 3, 1, 1, 2, 2, 1, 1, 0, 3})
        for (int i = 0; i < 4; ++i) frame.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
    frame.push_back('F');
    frame.push_back(0);
    sink.Put(2, with(2, frame));
    // Just the first byte is dropped, so what the builder wrote for the second subtitle still
    // follows the first one whole.
    std::vector<uint8_t> subtitle = SlideScriptWriter().Subtitle(1, 50, "Text").Subtitle(0, 30, "T").Build();
    subtitle.erase(subtitle.begin()); // the code byte: a subtitle's own bytes
    sink.Put(3, with(3, subtitle));
    std::vector<uint8_t> messages = {0x08, 0, 0x0A, 0};
    // The length of 20 is needed because a string built from the bare literal would stop at the
    // first zero. It counts 7 + 1 + 5 + 1 + 6 and leaves out the literal's own terminator, so
    // "Second" runs to the end of the input without a zero.
    for (char c : std::string("General\0First\0Second", 20)) messages.push_back(static_cast<uint8_t>(c));
    sink.Put(4, with(4, messages));
}

VORN_FUZZ_SEEDS(hub_tables)
{
    sink.Put(0, fixture::HubDoorTableBytes(fixture::SevenHubDoors()));
    sink.Put(1, fixture::HubDoorTableBytes({}));
    // The 24 covers two names of 10 characters, the zero between them and three zeros at the end,
    // the last being the literal's own terminator. A smaller count would drop closing zeros.
    const std::string names("EOM0.Font0\0EOM0.Font1\0\0", 24);
    sink.Put(2, std::vector<uint8_t>(names.begin(), names.end()));
}

VORN_FUZZ_SEEDS(status_bar_data)
{
    sink.Put(0, BuildCockpitLayout(true));
    sink.Put(1, BuildCockpitLayout(false));
    // A picture of 4 by 2 with its pixels, and one claiming more than it holds.
    sink.Put(2, {4, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    // The first four bytes read as 0x7FFFFFFF, the largest signed 32-bit width. Times the height
    // of 2 it no longer fits in 32 signed bits, and one pixel byte follows.
    sink.Put(3, {0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0, 1});
    // Bonus icons of 2 wide and 11 high: five icons of two rows.
    std::vector<uint8_t> icons = {2, 0, 0, 0, 11, 0, 0, 0};
    // Resizing keeps the 8 size bytes and fills the 2 x 11 = 22 pixels with 9. Five icons of two
    // rows use 10 of the 11 rows, so one row is left over.
    icons.resize(8 + 22, 9);
    sink.Put(4, icons);
}

VORN_FUZZ_SEEDS(data_base)
{
    // The braces make a vector of one byte with the value 13; parentheses would make 13 zero
    // bytes.
    const std::vector<uint8_t> fonts{13};
    sink.Put(0, vorn::fuzz::WithPrefix(fonts, fixture::BuildDataBaseMain(3, 0, 1, {"Gun", "Rocket", "Mine"})));
    sink.Put(1, vorn::fuzz::WithPrefix(fonts, fixture::DataBaseEntryWriter()
                                      .Text(320, 100, 200, 50, 7, 3, "A text wrapped into its box")
                                      .Header(100, 100, "DB.Pic")
                                      .Flic(400, 300, 3, "DB.Flic")
                                      .Bytes()));
}

// A film's head and names after its signature.
VORN_FUZZ_SEEDS(film_library)
{
    // Skips the first 16 bytes of a built film. The film must be at least that long, or the start
    // iterator would pass the end.
    auto head = [](const fixture::FilmDesc& d) {
        std::vector<uint8_t> b = fixture::FilmBytes(d);
        return std::vector<uint8_t>(b.begin() + 16, b.end());
    };
    fixture::FilmDesc three;
    three.players = 3;
    three.names = {"Ann", "Bob", "Cy"};
    sink.Put(0, head(three));
    // Values a well-formed film would hardly hold: 11 players with no names set here, texts of 40
    // and 60 characters, and a file name that climbs to the parent directory.
    fixture::FilmDesc odd;
    odd.players = 11;
    odd.title = std::string(40, 'T');
    odd.pilotName = std::string(60, 'N');
    odd.fileName = "..\\r\\vorn.cfg";
    sink.Put(1, head(odd));
}

VORN_FUZZ_SEEDS(spot_setup)
{
    // Layout: a zero byte, the size of the spots file in two bytes, low byte first, then that file
    // and the names. The names carry no size and run to the end. A file of 65536 bytes or more
    // would lose the upper bits of its size.
    auto spots = [](const std::vector<uint8_t>& file, const std::vector<uint8_t>& names) {
        std::vector<uint8_t> out = {0, static_cast<uint8_t>(file.size()), static_cast<uint8_t>(file.size() >> 8)};
        out.insert(out.end(), file.begin(), file.end());
        out.insert(out.end(), names.begin(), names.end());
        return out;
    };
    sink.Put(0, spots(fixture::PlayerSpotsBytes({10, 20}), fixture::PlayerNamesBytes({"North", "South"})));
    sink.Put(1, spots(fixture::PlayerSpotsBytes({5}, 3), fixture::PlayerNamesBytes({"A"})));
    // Three spots meet two raw names, and the last name has no closing zero.
    sink.Put(2, spots(fixture::PlayerSpotsBytes({1, 2, 3}), {'A', 0, 'B'}));
    // Starts with 1 where the helper above writes 0, and has no size field.
    std::vector<uint8_t> passes = {1, 3, 0, 2, 0, 0, 0, 0, 0, 4, 2, 0, 0, 0, 4, 99, 0, 0, 0, 0, 8, 1, 1, 0, 0, 0, 0, 3, 1};
    sink.Put(3, passes);
}
