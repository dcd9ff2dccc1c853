// The data room's data-base readers: the input is read both as a main data
// and as an entry, against a hub of a font count taken from its first byte.
// Either reads whole or ends in the fatal error; what is read stays in its
// bounds: fonts below the count, at most 32 fields of the three kinds.
#include "frontend/hub/data_base.h"
#include "fuzz_common.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorn::fuzz::ThrowOnFatal();
    if (size < 1) return 0;
    const int32_t fontCount = data[0] % 17;
    vorn::fuzz::Guarded([&] {
        const DataBaseMain m = ReadDataBaseMain(data + 1, size - 1, "FUZZ_MainData.", fontCount);
        vorn::fuzz::Check(!m.names.empty() && m.normalFont >= 0 && m.normalFont < fontCount &&
                          m.selectedFont >= 0 && m.selectedFont < fontCount);
    });
    vorn::fuzz::Guarded([&] {
        const auto fields = ReadDataBaseEntry(data + 1, size - 1, "FUZZ_Entry0.", fontCount);
        vorn::fuzz::Check(fields.size() <= 32);
        for (const DBFieldDesc& f : fields)
            vorn::fuzz::Check(f.kind >= 0 && f.kind <= 2 && (f.kind != 0 || (f.font >= 0 && f.font < fontCount)));
    });
    return 0;
}
