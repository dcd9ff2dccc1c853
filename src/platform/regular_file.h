// Opening and reading files that must be plain files: a named pipe, a device
// or a directory in their place is refused at once instead of blocking. The
// engine's file layer and the readers of paths the user typed use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// open(2) of a host path with the given flags (O_CREAT takes mode 0666), then
// a check that it is a regular file; the descriptor is blocking as usual.
// -1 with errno set otherwise (EISDIR for a directory, EINVAL for anything
// else that is no regular file).
int OpenRegularFile(const std::string& hostPath, int flags);

// At most maxBytes from the start of a regular file; nullopt when it cannot
// be opened or read, with the reason in *whyNot when given.
std::optional<std::vector<uint8_t>> ReadRegularFile(const std::string& hostPath, size_t maxBytes,
                                                    std::string* whyNot = nullptr);

} // namespace platform
