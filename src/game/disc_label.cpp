/*
 * Checks for the game CD's label file and decodes the disc number from one of its bytes.
 */
#include "game/disc_label.h"

#include "engine/system/fatal.h"
#include "game/data_location.h"
#include "game/game_io.h"

int DiscLabelPresent()
{
    const std::string& path = DataLocation().labelPath;
    return !path.empty() && game_io::Exists(path) ? 1 : 0;
}

int ReadDiscNumber()
{
    if (!DiscLabelPresent()) FatalError("No CDs with VORN found!", "vorn_l", __LINE__);
    auto bytes = game_io::ReadFile(DataLocation().labelPath, kDiscLabelBytes);
    if (!bytes || bytes->size() <= static_cast<size_t>(kDiscLabelByte)) return kUnknownDisc;
    // Disc 1 is stored as 0x1F: subtracting 0x5D leaves 0xC2 in the low byte, and 0xC2 ^ 0xC3 is
    // 1.
    return static_cast<uint8_t>(((*bytes)[kDiscLabelByte] - kDiscLabelSubtractKey) ^ kDiscLabelXorKey);
}
