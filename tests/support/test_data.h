// The reference vectors made outside the project (../shared/testdata next to
// the repository, or the directory named by VORN_TESTDATA).
#pragma once

#include <string>

namespace vorn::test {

// The directory, or an empty string when it cannot be found.
std::string SharedTestDataDir();

} // namespace vorn::test
