/*
 * Generates small picture and gun resources from a few numbers, so tests can tell frames and guns
 * apart by their values.
 */
#include "support/unit_pictures.h"

#include "support/gun_description_writer.h"
#include "support/runtime_picture_writer.h"

#include <utility>

namespace worldtest {

std::vector<uint8_t> SquarePicture(uint32_t size, int frames, int colour, int stride)
{
    vorn::test::RuntimePictureDesc desc;
    desc.width = desc.height = size;
    for (int f = 0; f < frames; ++f) desc.frames.push_back(vorn::test::MakeRuntimeFrame(size, size, colour + stride * f));
    return vorn::test::BuildRuntimePictureResource(desc);
}

std::vector<uint8_t> FlashGuns(const std::string& flash, int guns, int cells)
{
    std::vector<vorn::test::GunDesc> desc(static_cast<size_t>(guns), vorn::test::GunDesc{flash, 1, 1});
    std::vector<std::pair<int8_t, int8_t>> table;
    for (int cell = 0; cell < cells; ++cell)
        for (int g = 0; g < guns; ++g) table.push_back({int8_t(3 * g - 4), int8_t(6 - g)});
    return vorn::test::BuildGunDescription(desc, 1, table);
}

} // namespace worldtest
