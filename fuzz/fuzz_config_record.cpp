// Reads the input as ".\r\vorn.cfg" at start-up and writes it back at the end:
// only the first 128 bytes may change, and the record must encode as read.
#include "fuzz_game_dir.h"
#include "game/config_record.h"
#include "game/pilot_file.h"
#include "game/startup.h"

#include <algorithm>
#include <fstream>
#include <iterator>

VORN_FUZZ_IN_GAME_DIR()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> input(data, size);
    if (std::optional<ConfigRecord> record = DecodeConfigRecord(input)) {
        const auto again = EncodeConfigRecord(*record);
        vorn::fuzz::Check(std::equal(again.begin(), again.end(), data));
        if (std::optional<std::string> name = ConfigPilotName(*record)) vorn::fuzz::Check(name->size() < 32);
    }

    ResetStartupState();
    const std::string file = vorn::fuzz::PutFile("r/vorn.cfg", data, size);
    const int read = ReadConfig();
    vorn::fuzz::Check(read == (size >= kConfigRecordSize ? 1 : 0));
    if (read) {
        WriteConfig();
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        vorn::fuzz::Check(written.size() == size);
        vorn::fuzz::Check(std::equal(written.begin() + kConfigRecordSize, written.end(), data + kConfigRecordSize));
    }
    // No pilot file exists, so the record's pilot is never loaded nor made.
    return 0;
}
