// The engine services the game's records and start-up use, in one place:
// files by DOS path (the engine's file layer), whole-file replacement, the
// message box, the memory pool switch and the name checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game_io {

// 1 when a file or directory of that name exists.
bool Exists(std::string_view dosPath);

// Reads at most maxBytes from the start of the file; nullopt when it cannot
// be opened. Fewer bytes come back when the file is shorter.
std::optional<std::vector<uint8_t>> ReadFile(std::string_view dosPath, size_t maxBytes);

// Replaces the file as a whole (platform::WriteFileReplacing on its host
// path). false when it was not written, which is then reported on the
// standard error; the old file is left as it was.
bool WriteFileReplacing(std::string_view dosPath, std::span<const uint8_t> bytes);

// 0 on success, as the file layer reports.
int Delete(std::string_view dosPath);
int Rename(std::string_view oldDosPath, std::string_view newDosPath);

// The names of the plain files in a directory whose names end with suffix
// (compared without regard to case), in the order the directory lists them.
std::vector<std::string> ListFiles(std::string_view dosDirectory, std::string_view suffix);

// A modal message box with an OK button; both texts are code-page 866.
void ShowMessageBox(const char* caption, const char* text);

// The memory pool switch: on at the first step of the game, off before every exit.
void SetMemoryPool(bool on);

// The engine's name checksum over a buffer.
uint32_t Crc32Buffer(const void* data, size_t length, uint32_t start);

// Tests see every message box through this hook (none: the engine's box).
using MessageBoxHook = void (*)(const char* caption, const char* text);
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

} // namespace game_io
