// Shared by the fuzz targets: fatal errors unwind back into the target as
// FatalErrorException, which ends the input cleanly.
#pragma once

#include "engine/system/fatal.h"

#include <cstdlib>

namespace vorn::fuzz {

inline void ThrowOnFatal() { SetFatalHandler(ThrowingFatalHandler); }

// Runs f; a fatal error is an expected outcome for broken input.
template <class F>
void Guarded(F&& f)
{
    try {
        f();
    } catch (const FatalErrorException&) {
    }
}

// A broken promise of the code under test.
inline void Check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace vorn::fuzz
