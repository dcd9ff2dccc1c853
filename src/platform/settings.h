// The platform layer's own settings, read from VORN_* environment variables.
#pragma once

#include <string>

namespace platform {

// True when the variable is set to anything but "" or "0".
bool SettingFlag(const char* name);
// The variable as a whole number; fallback when unset or not a number.
int SettingInt(const char* name, int fallback);
// The variable's text; "" when unset.
std::string SettingText(const char* name);

} // namespace platform
