/*
 * Serialises sound entries into one byte list, with no count or end mark.
 */
#include "support/unit_fx_writer.h"

namespace worldtest {

std::vector<uint8_t> WriteUnitFx(const std::vector<UnitFxEntry>& entries)
{
    std::vector<uint8_t> out;
    auto word = [&](int32_t v) {
        // Lowest byte first: 0x01020304 becomes 04 03 02 01. The unsigned cast makes negative
        // values shift in zeros.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    for (const UnitFxEntry& e : entries) {
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.push_back(0);
        word(e.a);
        word(e.b);
    }
    return out;
}

std::vector<uint8_t> WriteDefaultUnitFx()
{
    std::vector<UnitFxEntry> entries;
    for (int i = 0; i < 6; ++i) entries.push_back({"Snd" + std::to_string(i), i, 0});
    return WriteUnitFx(entries);
}

} // namespace worldtest
