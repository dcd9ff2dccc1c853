// Builds the data room's data bases: the main data (entry count, the two
// fonts, a note, the entry names) and entry pages of text, picture and
// animation fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

std::vector<uint8_t> BuildDataBaseMain(int8_t count, int8_t normalFont, int8_t selectedFont,
                                       const std::vector<std::string>& names);

// One entry's fields, written in the order added.
class DataBaseEntryWriter {
public:
    DataBaseEntryWriter& Text(int32_t x, int32_t y, int32_t w, int32_t h, int32_t font, int32_t flags,
                              const std::string& text);
    DataBaseEntryWriter& Header(int32_t x, int32_t y, const std::string& sprite);
    DataBaseEntryWriter& Flic(int32_t x, int32_t y, int32_t delay, const std::string& sprite);
    // The field count byte (the number of fields unless given) and the fields.
    std::vector<uint8_t> Bytes(int count = -1) const;

private:
    int fields_ = 0;
    std::vector<uint8_t> body_;
};

} // namespace fixture
