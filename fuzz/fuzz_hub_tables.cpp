// Reads the input as a hub door table and as a font and an effect name list:
// every door keeps a terminated label of at most 63 characters and a list
// never passes its limit.
#include "frontend/hub/hub_data.h"
#include "frontend/hub/hub_doors.h"
#include "fuzz_common.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorn::fuzz::Guarded([&] {
        const std::vector<HubDoorRecord> doors = ParseHubDoorTable(data, size, "EOM0_DoorsData.Eng");
        vorn::fuzz::Check(doors.size() <= kHubMaxDoors);
        for (const HubDoorRecord& d : doors) {
            vorn::fuzz::Check(std::memchr(d.label, 0, sizeof d.label) != nullptr);
            volatile bool in = d.Contains(d.hotX, d.hotY);
            (void)in;
        }
    });
    for (size_t most : {size_t{16}, size_t{32}}) {
        vorn::fuzz::Guarded([&] {
            const auto names = ParseHubNameList(data, size, most, "EOM0_Fonts");
            vorn::fuzz::Check(names.size() <= most);
            for (const std::string& n : names) vorn::fuzz::Check(!n.empty() && n.size() < size);
        });
    }
    return 0;
}
