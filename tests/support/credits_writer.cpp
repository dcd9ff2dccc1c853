/*
 * Joins the entries into one run of bytes; closing adds two zeros, which read as code 0 with an
 * empty string.
 */
#include "support/credits_writer.h"

namespace vorn::test {

std::vector<uint8_t> BuildCreditsText(const std::vector<std::pair<uint8_t, std::string>>& entries, bool closed)
{
    std::vector<uint8_t> out;
    for (const auto& [code, text] : entries) {
        out.push_back(code);
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    if (closed) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

} // namespace vorn::test
