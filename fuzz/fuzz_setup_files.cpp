// The setup utility's readers of outside data, over one input used as every
// file it reads: the configuration image, the options line, a pilot file's
// head and the sound archive's trailer; and the drive byte over drive strings
// made from the input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "fuzz_common.h"
#include "platform/dos_path.h"
#include "setup/setup_settings.h"

namespace {

std::filesystem::path g_dir;
std::filesystem::path g_home;  // libFuzzer's own working directory, for its corpus paths

void WriteInput(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    char pattern[] = "/tmp/fuzz_setup_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    g_dir = pattern;
    std::filesystem::create_directories(g_dir / "r");
    std::filesystem::create_directories(g_dir / "players");
    g_home = std::filesystem::current_path();
    platform::ClearDriveMap();
    platform::SetDriveDirectory(2, g_dir.string(), false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vorn::fuzz::Check;
    WriteInput(g_dir / "r" / "vorn.cfg", data, size);
    WriteInput(g_dir / "r" / "vorn.opt", data, size);
    WriteInput(g_dir / "r" / "sound.rta", data, size);
    WriteInput(g_dir / "players" / "0000000a.plr", data, size);

    // The setup utility reads its files relative to the working directory.
    if (chdir(g_dir.c_str()) != 0) std::abort();
    vorn::fuzz::Guarded([&] {
        SetupState state = InitialSetupState();
        // Drive strings from the input's first bytes, as letters of any case.
        state.driveStrings.clear();
        for (size_t i = 0; i < size && i < 8; ++i) state.driveStrings.push_back(std::string(1, static_cast<char>(data[i])) + ":\\");
        LoadSetupSettings(state);
        Check(state.pilotName.size() <= 31);
        Check(state.extraOptions.size() <= kExtraOptionsMax);
        Check(state.extraOptions.find('\n') == std::string::npos);
        Check(state.cdDriveIndex >= -1 && state.cdDriveIndex < static_cast<int>(state.driveStrings.size()));
        const uint8_t byte92 = ConfigByteFromDriveIndex(state.cdDriveIndex, state.driveStrings);
        Check(byte92 == 255 || byte92 < 26);
        DriveListItems(state.driveStrings);

        for (const std::string& name : ListPilots()) Check(!name.empty() && name.size() <= 31);
        const auto argv = LaunchArguments("/g/vorngame", state.pilotName);
        Check(argv.size() == 2 || (argv.size() == 3 && !argv[2].empty()));

        if (auto sample = ReadTestSample()) {
            Check(!sample->empty() && sample->size() % 2 == 0 && sample->size() + 16 <= size);
        }
        if (size >= 16) {
            auto span = ParseSampleTrailer(std::span(data + size - 16, 16), size);
            if (span) Check(uint64_t{span->offset} + span->size + 16 <= size);
        }

        const std::string text(reinterpret_cast<const char*>(data), size);
        Check(Utf8ToCp866(Cp866ToUtf8(text)) == text);
        Utf8ToCp866(text);

        // Writing flushes to the disk: only some inputs, so the readers get most of the time.
        if ((size & 7) == 0) {
            SaveSetupSettings(state);
            Check(std::filesystem::file_size(g_dir / "r" / "vorn.cfg") == 128);
        }
    });
    if (chdir(g_home.c_str()) != 0) std::abort();
    return 0;
}
