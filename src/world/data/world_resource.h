// Reading the world's resources: a whole resource as bytes, and the fatal
// error for game data that is broken, naming the resource (module vornmisc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kWorldDataModule = "vornmisc";

// The whole resource; a missing one is the resource layer's fatal error.
std::vector<uint8_t> LoadWholeResource(const std::string& name);

[[noreturn]] void WorldDataFatal(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "Broken resource <name>!"
[[noreturn]] void BrokenResource(int line, const std::string& name);
