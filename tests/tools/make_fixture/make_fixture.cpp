// vorn_make_fixture DIR: writes a fixture installation to DIR/game and a
// fixture game CD to DIR/cd, and prints the two directories.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "support/fixture_install.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    try {
        const fixture::FixtureInstall install =
            fixture::BuildFixtureInstallation(std::filesystem::absolute(argv[1]), {});
        std::printf("%s\n%s\n", install.gameDir.c_str(), install.cdDir.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
