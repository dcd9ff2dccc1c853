/*
 * Copies a named resource into memory the caller owns, and formats the fatal errors for data that
 * fails its checks.
 */
#include "world/data/world_resource.h"

#include "engine/mem_res/file_resource.h"
#include "engine/system/fatal.h"

#include <cstdarg>
#include <cstdio>

std::vector<uint8_t> LoadWholeResource(const std::string& name)
{
    FileResource resource;
    resource.Open(name.c_str(), FileResource::kMemoryMode);
    std::vector<uint8_t> bytes;
    // The bytes are copied before Close, so the result doesn't depend on the resource staying
    // open.
    if (resource.data) bytes.assign(resource.data, resource.data + resource.size);
    resource.Close(true);
    return bytes;
}

void WorldDataFatal(int line, const char* format, ...)
{
    // Longer messages are cut to 319 characters; BrokenResource limits the name to 200, so its own
    // text fits.
    char text[320];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    FatalError(text, kWorldDataModule, line);
}

void BrokenResource(int line, const std::string& name) { WorldDataFatal(line, "Broken resource %.200s!", name.c_str()); }
