// Reads the input as a unit's "%s.FX" sound list: six names of at most 31
// characters with two words each, or the fatal error naming the resource.
#include "fuzz_common.h"
#include "world/objects/vbase_object.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::ThrowOnFatal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of its own, so that a read past the end is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    vorn::fuzz::Guarded([&] {
        UnitSoundEffect effects[kUnitSoundEffects];
        ReadUnitSoundEffects(bytes.data(), static_cast<uint32_t>(bytes.size()), "FUZZ.FX", effects);
        for (const UnitSoundEffect& e : effects) vorn::fuzz::Check(std::memchr(e.name, 0, sizeof e.name) != nullptr);
    });
    return 0;
}
