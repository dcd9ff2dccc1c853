// Writing a whole file so that a crash or a full disk never leaves half of it:
// the game's configuration and pilot files, and the setup utility's and the
// installer's files, are written through here.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Replaces the file at hostPath with bytes. The bytes go to a new file beside
// it, which is flushed and then renamed over the old one, so the old file stays
// whole until the new one is complete. What the old file had is kept: its
// permission bits (and owner, where allowed); a symbolic link is followed and
// its target is written, the link stays; a file with further hard links, or one
// in a folder that may not be written, is written in place (opened without
// truncating, written, flushed, then cut to the new length). A file that is
// read-only, or is no regular file, is not written.
// false when the file was not written; the reason, with the file's name, is
// on the standard error then, and in *whyNot when given.
bool WriteFileReplacing(const std::string& hostPath, std::span<const uint8_t> bytes,
                        std::string* whyNot = nullptr);

// Whether new files may be made in a folder; by default access(2). Tests that
// run as root (which ignores a folder's write bits) install their own.
using FolderWritableCheck = bool (*)(const std::string& hostFolder);
FolderWritableCheck SetFolderWritableCheck(FolderWritableCheck check);

} // namespace platform
