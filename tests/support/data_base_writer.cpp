/*
 * Writes the main data in one call and an entry page through chained calls that append fields to
 * one body and count them. A field is a kind byte (0, 1 or 2), 32-bit numbers and a zero-ended
 * string; Bytes then puts the count in front.
 */
#include "support/data_base_writer.h"

namespace fixture {
namespace {

void Put32(std::vector<uint8_t>& b, int32_t v)
{
    // Low byte first. The unsigned cast makes the shift fill with zeros, so -2 is written as FE FF
    // FF FF.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void PutString(std::vector<uint8_t>& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

} // namespace

std::vector<uint8_t> BuildDataBaseMain(int8_t count, int8_t normalFont, int8_t selectedFont,
                                       const std::vector<std::string>& names)
{
    std::vector<uint8_t> b{static_cast<uint8_t>(count), static_cast<uint8_t>(normalFont),
                           static_cast<uint8_t>(selectedFont)};
    PutString(b, "note");
    for (const std::string& n : names) PutString(b, n);
    return b;
}

DataBaseEntryWriter& DataBaseEntryWriter::Text(int32_t x, int32_t y, int32_t w, int32_t h, int32_t font,
                                               int32_t flags, const std::string& text)
{
    body_.push_back(0);
    for (int32_t v : {x, y, w, h, font, flags}) Put32(body_, v);
    PutString(body_, text);
    ++fields_;
    return *this;
}

DataBaseEntryWriter& DataBaseEntryWriter::Header(int32_t x, int32_t y, const std::string& sprite)
{
    body_.push_back(1);
    Put32(body_, x);
    Put32(body_, y);
    PutString(body_, sprite);
    ++fields_;
    return *this;
}

DataBaseEntryWriter& DataBaseEntryWriter::Flic(int32_t x, int32_t y, int32_t delay, const std::string& sprite)
{
    body_.push_back(2);
    Put32(body_, x);
    Put32(body_, y);
    Put32(body_, delay);
    PutString(body_, sprite);
    ++fields_;
    return *this;
}

std::vector<uint8_t> DataBaseEntryWriter::Bytes(int count) const
{
    // A negative count means the real number of fields; another value is written as given, even if
    // it disagrees with the body.
    std::vector<uint8_t> b{static_cast<uint8_t>(count < 0 ? fields_ : count)};
    b.insert(b.end(), body_.begin(), body_.end());
    return b;
}

} // namespace fixture
