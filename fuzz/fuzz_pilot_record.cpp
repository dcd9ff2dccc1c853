// Reads the input as a pilot file, through the file layer as the login does:
// a record that is taken must write back as the bytes it came from.
#include "fuzz_game_dir.h"
#include "game/pilot_file.h"

#include <algorithm>

VORN_FUZZ_IN_GAME_DIR()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> input(data, size);
    if (std::optional<PilotRecord> pilot = DecodePilotRecord(input)) {
        vorn::fuzz::Check(PilotRecordValid(*pilot));
        const std::vector<uint8_t> again = EncodePilotRecord(*pilot);
        vorn::fuzz::Check(std::equal(again.begin(), again.end(), data, data + size));
    }

    // The file of the pilot the input names, loaded over a known current pilot.
    ResetPilots();
    std::string name;
    for (size_t i = 0; i < std::min<size_t>(size, kPilotNameMax) && data[i] != 0; ++i) name += static_cast<char>(data[i]);
    const std::string file = PilotFileName(name);
    vorn::fuzz::PutFile("players/" + file.substr(file.rfind('\\') + 1), data, size);
    const int result = LoadPilotFile(name);
    vorn::fuzz::Check(result == kPilotLoaded || result == kPilotRefused);
    if (result == kPilotRefused) vorn::fuzz::Check(CurrentPilot() == DefaultPilotRecord());
    if (result == kPilotLoaded) vorn::fuzz::Check(PilotName(CurrentPilot()) == name);
    for (const PilotRecord& p : LoadPilotRoster()) vorn::fuzz::Check(PilotRecordValid(p));
    std::filesystem::remove(vorn::fuzz::GameDir() / "players" / file.substr(file.rfind('\\') + 1));
    return 0;
}
