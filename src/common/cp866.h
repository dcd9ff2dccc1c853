// Code-page 866 text. The game keeps its texts as code-page 866 bytes
// everywhere; they become UTF-8 only where a person reads them on the host
// (message boxes, the standard output).
#pragma once

#include <string>
#include <string_view>

// Converts code-page 866 bytes to UTF-8. Bytes below 0x80 are ASCII and pass
// unchanged (control bytes included); every other byte becomes the character
// the code page gives it.
std::string Cp866ToUtf8(std::string_view text);

// Converts UTF-8 text to code-page 866 bytes: ASCII passes unchanged, every
// character the code page holds becomes its byte, and every other character
// (or a byte that is not valid UTF-8) becomes '?'.
std::string Utf8ToCp866(std::string_view text);
