// Fatal errors of the resource and shared-data modules, with the message
// formatted from a printf-style text.
#pragma once

inline constexpr const char* kFileresModule = ".\\mem_res\\fileres";
inline constexpr const char* kSdataModule = ".\\system\\sdata";

[[noreturn]] void ResourceFatal(const char* module, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
