// The help window's two resources: the tips description (default font name,
// topics of 44-byte items each with a font name, an empty name at the end)
// and the texts (one string per item, in the same order).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

struct HelpItemDesc {
    int32_t delay = 0, duration = 1;
    int32_t boxX = 0, boxY = 0, boxWidth = 40, boxHeight = 20;
    int32_t kind = 4;
    int32_t targetX = 0, targetY = 0;
    int32_t baseStart = 0, baseEnd = 0;
    std::string font;  // "" for the default font
    std::string text;
};

struct HelpTopicDesc {
    std::string name;
    std::optional<int32_t> itemCount;  // none: the number of items
    int32_t initialDelay = 0;
    std::vector<HelpItemDesc> items;
};

struct HelpDesc {
    std::string defaultFont = "TEST";
    std::vector<HelpTopicDesc> topics;
};

std::vector<uint8_t> HelpDescriptionBytes(const HelpDesc& desc);
std::vector<uint8_t> HelpTextsBytes(const HelpDesc& desc);

} // namespace fixture
