/*
 * Formats the message into a fixed buffer, cutting longer text to 383 characters, and passes it to
 * FatalError.
 */
#include "engine/mem_res/res_fatal.h"

#include "engine/system/fatal.h"

#include <cstdarg>
#include <cstdio>

void ResourceFatal(const char* module, int line, const char* format, ...)
{
    char text[384];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    FatalError(text, module, line);
}
