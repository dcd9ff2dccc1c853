/*
 * Appends script commands to one byte buffer through chained calls, each writing its code and then
 * its parameters. Block starts a frame and closes the block before it, so commands belong after a
 * Block call. The flag open_ records whether a closing zero is still owed; Block, End and Build
 * are the places that act on it.
 */
#include "support/movie_script_writer.h"

namespace vorn::test {

void MovieScriptWriter::I32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void MovieScriptWriter::Str(const std::string& s)
{
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
}

// An empty string ends the list, so a line that is itself empty would read as that end.
void MovieScriptWriter::Lines(uint8_t font, const std::vector<std::string>& lines)
{
    bytes_.push_back(font);
    for (const std::string& l : lines) Str(l);
    bytes_.push_back(0);
}

MovieScriptWriter& MovieScriptWriter::Block(int32_t frame)
{
    // The first block has nothing to close, and neither does one that follows End.
    if (open_) bytes_.push_back(0);
    I32(frame);
    open_ = true;
    return *this;
}

MovieScriptWriter& MovieScriptWriter::Pal(uint8_t level)
{
    bytes_.push_back(1);
    bytes_.push_back(level);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::FxS(int32_t volume, const std::string& sample)
{
    bytes_.push_back(2);
    I32(volume);
    Str(sample);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::FxL(int32_t volume, int32_t frames, const std::string& sample)
{
    bytes_.push_back(3);
    I32(volume);
    I32(frames);
    Str(sample);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::Text(int32_t frames, int32_t x, int32_t y, uint8_t font,
                                           const std::vector<std::string>& lines)
{
    bytes_.push_back(4);
    I32(frames);
    I32(x);
    I32(y);
    Lines(font, lines);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::TextA(int32_t fade, int32_t hold, int32_t x, int32_t y, uint8_t font,
                                            const std::vector<std::string>& lines)
{
    bytes_.push_back(5);
    I32(fade);
    I32(hold);
    I32(x);
    I32(y);
    Lines(font, lines);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::Credits(uint8_t band, int32_t fadeIn, int32_t hold, int32_t fadeOut, int32_t x,
                                              int32_t y, const std::string& sprite)
{
    bytes_.push_back(6);
    bytes_.push_back(band);
    I32(fadeIn);
    I32(hold);
    I32(fadeOut);
    I32(x);
    I32(y);
    Str(sprite);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::BText(int32_t frames, int32_t x, int32_t y, uint8_t font,
                                            const std::vector<std::string>& lines)
{
    bytes_.push_back(7);
    I32(frames);
    I32(x);
    I32(y);
    Lines(font, lines);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::BSpr(int32_t frames, int32_t x, int32_t y, int32_t delay, uint8_t priority,
                                           const std::string& sprite)
{
    bytes_.push_back(8);
    I32(frames);
    I32(x);
    I32(y);
    I32(delay);
    bytes_.push_back(priority);
    Str(sprite);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::BPal(int32_t direction, int32_t frames)
{
    bytes_.push_back(9);
    I32(direction);
    I32(frames);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::BSprT(int32_t frames, int32_t x, int32_t y, int32_t delay, uint8_t priority,
                                            const std::string& sprite)
{
    BSpr(frames, x, y, delay, priority, sprite);
    // BSpr has just written code, four 32-bit values, priority, name and zero; counting back over
    // them finds its code. For the name "AB" that is 21 bytes, and 21 - 2 - 1 - 1 - 16 - 1 = 0 is
    // the first of them. Any change to BSpr's layout must be matched here.
    bytes_[bytes_.size() - sprite.size() - 1 - 1 - 16 - 1] = 10;
    return *this;
}

MovieScriptWriter& MovieScriptWriter::Palette(const std::string& name)
{
    bytes_.push_back(11);
    Str(name);
    return *this;
}

MovieScriptWriter& MovieScriptWriter::End()
{
    bytes_.push_back(100);
    // Clearing the flag keeps Build from adding a zero after code 100.
    open_ = false;
    return *this;
}

// The bytes go in unchecked and open_ stays as it was, so a closing zero passed here does not
// count as closing the block.
MovieScriptWriter& MovieScriptWriter::Raw(const std::vector<uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> MovieScriptWriter::Build() const
{
    // The last block is closed in a copy, so Build can be called again and more commands can still
    // be added to the open block.
    std::vector<uint8_t> out = bytes_;
    if (open_) out.push_back(0);
    return out;
}

} // namespace vorn::test
