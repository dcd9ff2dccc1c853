// Builds the installer's files: the script "install.dat" and ".d00" install
// archives, with the installer's own scramble byte. Texts are stored as they
// are given (code-page 866 bytes); an empty text is stored with length 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_io.h"
#include "installer/install_script.h"

namespace vorn::test {

struct InstallItemDesc {
    std::string name;
    std::string description;
    std::vector<installer::COMMAND> commands;
};

struct InstallScriptDesc {
    std::string text = "vorn";
    std::string markerPath;  // empty: no program path and no flags are stored
    std::string programPath;
    uint8_t flags = 0;
    std::string keptText;
    std::vector<InstallItemDesc> items;
};

// The pieces, for scripts broken on purpose.
void PutLongString(ByteWriter& w, std::string_view text, bool scrambledLength);
void PutShortString(ByteWriter& w, std::string_view text);
void PutCommand(ByteWriter& w, const installer::COMMAND& c);
void PutMenuItem(ByteWriter& w, const InstallItemDesc& item);
// Header fields 1 to 5 (not the item count).
void PutScriptHeader(ByteWriter& w, const InstallScriptDesc& d);

std::vector<uint8_t> WriteInstallScript(const InstallScriptDesc& d);

// Commands in a line.
installer::COMMAND AskDirectory(std::string label, std::string description, std::string defaultDir, int variable);
installer::COMMAND Command(int type, std::string s1 = {}, std::string s2 = {}, std::string s3 = {},
                           std::string s4 = {});

struct InstallArchiveFile {
    std::string target;      // empty: length 0, the archive repeats the string before
    std::string description;
    std::string third;
    std::vector<uint8_t> data;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
};

struct InstallArchiveImage {
    std::vector<uint8_t> bytes;
    std::vector<size_t> entryOffsets; // where each directory entry starts
    static constexpr size_t kSizeField = 2;   // in an entry, scrambled
    static constexpr size_t kOffsetField = 10;
};

InstallArchiveImage WriteInstallArchive(const std::vector<InstallArchiveFile>& files);

// Overwrites a scrambled 32-bit field.
void PutScrambled32At(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// DOS time and date words.
uint16_t DosTime(int hour, int minute, int second);
uint16_t DosDate(int year, int month, int day);

} // namespace vorn::test
