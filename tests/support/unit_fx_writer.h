// Builds a unit's "%s.FX" sound list: entries of a zero-terminated sample
// name and two little-endian words, back to back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace worldtest {

struct UnitFxEntry {
    std::string name;
    int32_t a = 0;
    int32_t b = 0;
};
// The entries back to back, each name with its terminator.
std::vector<uint8_t> WriteUnitFx(const std::vector<UnitFxEntry>& entries);
// Six named entries ("Snd0" to "Snd5").
std::vector<uint8_t> WriteDefaultUnitFx();

} // namespace worldtest
