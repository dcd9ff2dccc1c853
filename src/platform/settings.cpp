/*
 * Reads settings from environment variables afresh on each call, treating an empty flag or number
 * as unset.
 */
#include "platform/settings.h"

#include <cstdlib>
#include <cstring>

namespace platform {

bool SettingFlag(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

int SettingInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    // Trailing text such as "12x" gives the fallback. strtol clamps an overflowing number to the
    // limits of long, which this range rejects too.
    if (*end != '\0' || n < -1000000 || n > 1000000) return fallback;
    return static_cast<int>(n);
}

std::string SettingText(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace platform
