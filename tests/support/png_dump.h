// Writes 8-bit pictures through a palette to PNG files in the test output
// folder, so a failing drawing test leaves something to look at.
#pragma once

#include "platform/display.h"

#include <cstdint>
#include <string>

namespace testsupport {

// $VORN_TEST_OUTPUT_DIR, or "test-output" in the working directory; created
// when missing.
std::string TestOutputDir();

// Writes width x height palette indices (rows pitch bytes apart) as an RGB
// PNG. A bare file name goes into TestOutputDir(). False on failure.
bool DumpIndexedPng(const std::string& file, const uint8_t* pixels, int width, int height, int pitch,
                    const platform::PaletteEntry palette[256]);

} // namespace testsupport
