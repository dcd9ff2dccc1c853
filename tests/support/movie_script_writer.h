// Builds slide-movie scripts: blocks of a u32 frame number and commands
// closed by the code 0, the codes with their parameters in script order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

class MovieScriptWriter {
public:
    // Starts a block (closing the one before).
    MovieScriptWriter& Block(int32_t frame);
    MovieScriptWriter& Pal(uint8_t level);
    MovieScriptWriter& FxS(int32_t volume, const std::string& sample);
    MovieScriptWriter& FxL(int32_t volume, int32_t frames, const std::string& sample);
    MovieScriptWriter& Text(int32_t frames, int32_t x, int32_t y, uint8_t font, const std::vector<std::string>& lines);
    MovieScriptWriter& TextA(int32_t fade, int32_t hold, int32_t x, int32_t y, uint8_t font,
                             const std::vector<std::string>& lines);
    MovieScriptWriter& Credits(uint8_t band, int32_t fadeIn, int32_t hold, int32_t fadeOut, int32_t x, int32_t y,
                               const std::string& sprite);
    MovieScriptWriter& BText(int32_t frames, int32_t x, int32_t y, uint8_t font, const std::vector<std::string>& lines);
    MovieScriptWriter& BSpr(int32_t frames, int32_t x, int32_t y, int32_t delay, uint8_t priority,
                            const std::string& sprite);
    MovieScriptWriter& BPal(int32_t direction, int32_t frames);
    MovieScriptWriter& BSprT(int32_t frames, int32_t x, int32_t y, int32_t delay, uint8_t priority,
                             const std::string& sprite);
    MovieScriptWriter& Palette(const std::string& name);
    // The end of the script (code 100): the block needs no closing 0.
    MovieScriptWriter& End();
    MovieScriptWriter& Raw(const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> Build() const;

private:
    void I32(int32_t v);
    void Str(const std::string& s);
    void Lines(uint8_t font, const std::vector<std::string>& lines);

    std::vector<uint8_t> bytes_;
    bool open_ = false;
};

} // namespace vorn::test
