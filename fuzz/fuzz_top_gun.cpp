// The input is a top-gun file: every mission of a small campaign asks for
// its leaders and enters a result made from the input's first bytes. The
// table must stay whole: a file written back is 610 records again.
#include "common/byte_io.h"
#include "engine/mem_res/resource_archive.h"
#include "fuzz_common.h"
#include "game/campaign.h"
#include "game/pilot_file.h"
#include "game/top_gun.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::filesystem::path g_dir;

void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Texts(std::initializer_list<const char*> texts)
{
    std::vector<uint8_t> out;
    for (const char* t : texts) {
        for (; *t; ++t) out.push_back(static_cast<uint8_t>(*t));
        out.push_back(0);
    }
    return out;
}

// Campaign 0: day 0 with two missions and a bonus, day 1 with one.
void AddCampaign(ResourceFileSystem& fs)
{
    vorn::ByteWriter head;
    head.u32(2);
    head.u32(0x0101);
    vorn::ByteWriter days;
    for (uint32_t w : {2u, 1u, 1u, 0u, 0u, 0u, 1u, 1u, 0u, 0u}) days.u32(w);
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"M_Campaign.0", head.take()},
        {"M_Days.0", days.take()},
        {"M_DaysNames.0.", Texts({"C", "D", "Day", "a", "b", "bonus", "Day", "c"})},
        {"M_MapNames.0", Texts({"A", "", "B", "", "X", "", "C", ""})},
        {"M_Scores.0", Texts({""})},
    };
    for (const auto& [name, bytes] : files) {
        const std::filesystem::path file = g_dir / name;
        Write(file, bytes);
        AddResourceFile(fs, file.c_str(), name, 0, 0, -1);
    }
}

// The game's files are relative to the working directory: each run works in
// the target's own directory, and libFuzzer's paths stay as they were.
class InGameDir {
public:
    InGameDir() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(g_dir); }
    ~InGameDir() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

void Cleanup()
{
    FreeCampaigns();
    DestroyResourceFileSystem();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    g_dir = std::filesystem::temp_directory_path() / ("vorn_fuzz_top_gun_" + std::to_string(getpid()));
    std::filesystem::create_directories(g_dir / "r");
    InGameDir in;
    ResourceFileSystem* fs = CreateResourceFileSystem();
    AddCampaign(*fs);
    LoadCampaigns();
    vorn::fuzz::Check(Campaigns().size() == 1);
    std::atexit(Cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vorn::fuzz::Check;
    InGameDir in;
    const std::filesystem::path file = g_dir / "r" / "topgun.000";
    const std::vector<uint8_t> input(data, data + std::min(size, kTopGunFileSize + 16));
    Write(file, input);
    vorn::ByteReader r(data, size);
    CurrentPilot() = DefaultPilotRecord();
    SetPilotName(CurrentPilot(), "fuzz");
    for (MissionId id : {0x000, 0x002, 0x100, 0x101, kDefaultMission}) {
        int32_t score, time, kills;
        GetMissionTopGun(id, &score, &time, &kills);
        MissionResult result;
        result.code = (r.u8() & 1) ? kMissionWon : kMissionFailed;
        result.score = r.i32();
        result.kills = r.i32();
        result.steps = r.i32();
        UpdateTopGunTable(id, result);
        for (int32_t place : CurrentPilot().options.topGunPlaces) Check(place >= -1 && place < 10);
    }
    // Written back, the file is whole; a table that took no entry leaves the
    // file as it was.
    if (std::filesystem::file_size(file) != kTopGunFileSize) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Check(kept == input);
    }
    TopGunTable table;
    LoadTopGunTable(0, table);
    for (const TopGunRecord& rec : table) Check(rec.name.back() == '\0');
    return 0;
}
