// Seeds of the setup utility's files: configuration records, options lines,
// pilot heads and sound archives with a trailer.
#include "seeds.h"

#include "support/game_files_writer.h"
#include "support/setup_files_writer.h"

VORN_FUZZ_SEEDS(setup_files)
{
    sink.Put(0, fixture::ConfigBytes({}));
    sink.Put(1, fixture::ConfigBytes({.cdDrive = 4, .flags = 0xEF, .swapChannels = 1, .pilotName = "Ace"}));
    const std::string line = "-bonus -nos\r\n";
    sink.Put(2, std::vector<uint8_t>(line.begin(), line.end()));
    sink.Put(3, fixture::PilotBytes({.name = "Ace"}));
    sink.Put(4, fixture::SoundArchiveWithSample(std::vector<uint8_t>(32, 0x11), fixture::ConstantSample(1000, 64)));
    sink.Put(5, fixture::SampleTrailer(0, 0xFFFFFFF0u));
    std::vector<uint8_t> unended(128, 'z');
    sink.Put(6, unended);
}
