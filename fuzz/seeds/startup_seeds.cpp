// Seeds for the start-up's readers: text table, pilot and configuration
// records, the options file and response files.
#include "seeds/seeds.h"

#include "support/game_files_writer.h"

#include <string>

using vorn::fuzz::SeedPattern;

namespace {
// Copies the characters as they are, embedded zeros included, and adds no terminator.
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }
} // namespace

VORN_FUZZ_SEEDS(text_table)
{
    // The texts include an empty one, two with format specifiers and one made of bytes above 0x7F.
    sink.Put(0, fixture::TextTableBytes({"zero", "", "Insert disc %i.", "%s.Txt", "\x8f\xe0\xa8"}));
    sink.Put(1, fixture::TextTableBytes({}));
    // Offsets that share one string, and one that points into the offset table.
    sink.Put(2, fixture::CraftedTextTableBytes({20, 20, 21, 12, 8}, Text(std::string("long string") + '\0')));
    // Changing the last byte turns a closing zero into 0x11, so the last text no longer ends
    // inside the buffer.
    std::vector<uint8_t> unterminated = fixture::TextTableBytes({"a", "bc"});
    unterminated.back() ^= 0x11;
    sink.Put(3, unterminated);
}

VORN_FUZZ_SEEDS(pilot_record)
{
    sink.Put(0, fixture::PilotBytes({}));
    sink.Put(1, fixture::PilotBytes({.name = "alice", .musicVolume = 3, .currentCampaign = 2, .grade = 1,
                                     .currentDay = 4, .currentMission = 2, .difficulty = 3, .totalScore = 99}));
    // The record stays intact with 40 extra bytes behind it; the next seed instead forces the
    // length to 300.
    std::vector<uint8_t> longer = fixture::PilotBytes({.name = "bob"});
    longer.insert(longer.end(), 40, 0xEE);
    sink.Put(2, longer);
    std::vector<uint8_t> shorter = fixture::PilotBytes({.name = "carol"});
    shorter.resize(300);
    sink.Put(3, shorter);
}

VORN_FUZZ_SEEDS(config_record)
{
    sink.Put(0, fixture::ConfigBytes({}));
    sink.Put(1, fixture::ConfigBytes({.cdDrive = 4, .flags = 0xEF, .swapChannels = 1, .pilotName = "alice"}));
    std::vector<uint8_t> longer = fixture::ConfigBytes({.pilotName = "x"});
    longer.insert(longer.end(), 20, 0x5A);
    sink.Put(2, longer);
    // Pattern bytes in place of a built record, so the fields hold arbitrary values.
    sink.Put(3, SeedPattern(127, 3));
}

VORN_FUZZ_SEEDS(options_file)
{
    sink.Put(0, Text("-nos -cdrom e"));
    sink.Put(1, Text("/FAST -login \"Alice\" -multiplay 1 2 3 -timeout 50 -?"));
    // Options are separated here by a space, a tab, a tilde and the byte 0x80. The hex escape ends
    // at the hyphen, which is not a hex digit.
    sink.Put(2, Text(" -dp\t-4speed~-bonus\x80-ln"));
    sink.Put(3, {});
}

VORN_FUZZ_SEEDS(response_file)
{
    sink.Put(0, Text("-cdrom\r\ne\r\n-nos\r\n"));
    // The closing -cdrom has no word after it, while in the seed above its value stands on the
    // next line.
    sink.Put(1, Text("-login \"pilot\" -nojoy -nomouse -nosound -dummy -cdrom"));
    // The words w0 to w119, each with a space, add up to 10 x 3 + 90 x 4 + 20 x 5 = 490 bytes.
    std::string many;
    for (int i = 0; i < 120; ++i) many += "w" + std::to_string(i) + " ";
    sink.Put(2, Text(many));
    // The literal is split after \x7F because the d would otherwise be read as another hex digit.
    // It too ends in an option with no value.
    sink.Put(3, Text("@nested {a|b}c\x7F" "d -timeout"));
}
