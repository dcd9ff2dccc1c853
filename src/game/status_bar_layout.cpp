/*
 * Decodes the status bar's binary resources into plain structs and ends the program through
 * FatalError when the data is too short or its sizes do not fit. The layout is read word by word
 * in file order, while the two pictures share one size check and are returned as dimensions plus
 * the offset of their pixels, which stay in the caller's buffer.
 */
#include "game/status_bar_layout.h"

#include "common/byte_io.h"
#include "engine/system/fatal.h"

namespace {

constexpr const char* kModule = "vorn_l";

[[noreturn]] void Broken(const std::string& name, int line)
{
    const std::string msg = "Broken status bar data " + name + "!";
    FatalError(msg.c_str(), kModule, line);
}

SizedPicture ReadSized(const std::vector<uint8_t>& bytes, const std::string& name, int line)
{
    vorn::ByteReader r(bytes);
    const uint32_t w = r.u32();
    const uint32_t h = r.u32();
    // Larger values would turn negative in the int32_t casts below.
    if (!r.ok() || w > 0x7FFFFFFF || h > 0x7FFFFFFF) Broken(name, line);
    // The product is taken in 64 bits so it cannot wrap, and the reads above prove at least 8
    // bytes, so the subtraction cannot either.
    if (uint64_t{w} * h > bytes.size() - 8) Broken(name, line);
    return {static_cast<int32_t>(w), static_cast<int32_t>(h), 8};
}

} // namespace

StatusBarLayout ReadStatusBarLayout(const std::vector<uint8_t>& bytes, const std::string& name)
{
    if (bytes.size() < kStatusBarLayoutSize) Broken(name, __LINE__);
    vorn::ByteReader r(bytes.data(), kStatusBarLayoutSize);
    StatusBarLayout l{};
    auto pair = [&](uint16_t& a, uint16_t& b) {
        a = r.u16();
        b = r.u16();
    };
    pair(l.gunX, l.gunY);
    pair(l.rocketX, l.rocketY);
    pair(l.lifeX, l.lifeY);
    pair(l.lifeWidth, l.lifeHeight);
    pair(l.smallMapX, l.smallMapY);
    pair(l.smallMapWidth, l.smallMapHeight);
    pair(l.smallMapCentreX, l.smallMapCentreY);
    for (uint16_t& v : l.counterX) v = r.u16();
    for (uint16_t& v : l.counterY) v = r.u16();
    for (uint16_t& v : l.counterWidth) v = r.u16();
    for (uint16_t& v : l.counterHeight) v = r.u16();
    pair(l.clockX, l.clockY);
    pair(l.clockWidth, l.clockHeight);
    pair(l.mapX, l.mapY);
    pair(l.mapWidth, l.mapHeight);
    pair(l.targetImageX, l.targetImageY);
    pair(l.sectorX, l.sectorY);
    pair(l.sectorWidth, l.sectorHeight);
    for (uint16_t& v : l.lightX) v = r.u16();
    for (uint16_t& v : l.lightY) v = r.u16();
    pair(l.targetLifeX, l.targetLifeY);
    pair(l.targetLifeWidth, l.targetLifeHeight);
    pair(l.grenadeAimX, l.grenadeAimY);
    return l;
}

SizedPicture ReadSmallMapPicture(const std::vector<uint8_t>& bytes, const std::string& name)
{
    return ReadSized(bytes, name, __LINE__);
}

BonusIcons ReadBonusIcons(const std::vector<uint8_t>& bytes, const std::string& name)
{
    const SizedPicture p = ReadSized(bytes, name, __LINE__);
    // Integer division: a height of 82 gives icons of 16 rows and leaves 2 rows unused.
    return {p.width, p.height / 5, 8};
}
