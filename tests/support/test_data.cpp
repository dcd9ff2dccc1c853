/*
 * Finds the shared test vectors, from the environment or by position relative to this source file.
 */
#include "support/test_data.h"

#include <cstdlib>
#include <filesystem>

namespace vorn::test {

std::string SharedTestDataDir()
{
    namespace fs = std::filesystem;
    // A non-empty value wins and is returned without checking that the directory exists.
    if (const char* env = std::getenv("VORN_TESTDATA"); env && *env) return env;
    // This file is tests/support/test_data.cpp of the repository.
    fs::path repo = fs::path(__FILE__).parent_path().parent_path().parent_path();
    for (const fs::path& candidate : {repo / ".." / "shared" / "testdata", repo / ".." / ".." / "shared" / "testdata"}) {
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    }
    return {};
}

} // namespace vorn::test
