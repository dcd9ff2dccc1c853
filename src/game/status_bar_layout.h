// The status bar's layout record ("SB_Data", "SB_Data.HR": 56 u16 words of
// screen pixels) and the checks of its two whole pictures, the small-map
// picture and the bonus icons. The status bar and the mission's game view
// read them; broken data is the fatal error "Broken status bar data %s!".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StatusBarLayout {
    uint16_t gunX, gunY;
    uint16_t rocketX, rocketY;
    uint16_t lifeX, lifeY, lifeWidth, lifeHeight;
    uint16_t smallMapX, smallMapY, smallMapWidth, smallMapHeight;
    uint16_t smallMapCentreX, smallMapCentreY;
    uint16_t counterX[4], counterY[4], counterWidth[4], counterHeight[4];
    uint16_t clockX, clockY, clockWidth, clockHeight;
    uint16_t mapX, mapY, mapWidth, mapHeight;
    uint16_t targetImageX, targetImageY;
    uint16_t sectorX, sectorY, sectorWidth, sectorHeight;
    uint16_t lightX[3], lightY[3];
    uint16_t targetLifeX, targetLifeY, targetLifeWidth, targetLifeHeight;
    uint16_t grenadeAimX, grenadeAimY;
};

inline constexpr size_t kStatusBarLayoutSize = 112;

// The first 112 bytes, field by field; fewer is broken data named by name.
StatusBarLayout ReadStatusBarLayout(const std::vector<uint8_t>& bytes, const std::string& name);

// A picture of a u32 width, a u32 height, then width x height bytes.
struct SizedPicture {
    int32_t width = 0;
    int32_t height = 0;
    size_t pixelOffset = 8;
};
// "%s.SMapPicture%s": the sizes must fit the data (beyond is never read).
SizedPicture ReadSmallMapPicture(const std::vector<uint8_t>& bytes, const std::string& name);
// "SB_BonusIcons%s": icon width, total height; five icons of height / 5 rows.
struct BonusIcons {
    int32_t iconWidth = 0;
    int32_t iconHeight = 0;
    size_t pixelOffset = 8;
};
BonusIcons ReadBonusIcons(const std::vector<uint8_t>& bytes, const std::string& name);
