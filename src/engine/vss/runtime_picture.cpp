/*
 * Loads run-time pictures, checks them once and renders single frames turned and scaled.
 * ArrangeRuntimePicture verifies the row offsets and packed frames before it fills the record, so
 * RenderRuntimeFrame can unpack without checking the data again. Scales are picture pixels per
 * shown pixel, so a larger scale gives a smaller box. BuildPictureTables turns a scale pair into
 * steps for all 256 angles, and the box handed to the renderer must be measured with the same
 * pair. The frames of a picture share one unpack buffer, which holds just the frame rendered last.
 */
#include "engine/vss/runtime_picture.h"

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/pool_block.h"
#include "engine/mem_res/res_fatal.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/rle.h"
#include "engine/vos/geometry.h"
#include "engine/vss/rotate_screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kTableBytes = 4 * 256 * sizeof(int32_t); // 0x1000
constexpr uint32_t kUnpackSpare = 32;

[[noreturn]] void Broken(const char* name, int line)
{
    ResourceFatal(kSdataModule, line, "Shared RTimeP: broken run-time picture %s", name);
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

} // namespace

Fixed EffectiveScale(Fixed base, Fixed factor)
{
    // The product is taken in 64 bits and also capped at the largest 32-bit value. 1.5 x 0.5 is
    // 0x18000 x 0x8000 >> 16 = 0xC000, or 0.75.
    const int64_t scale = (static_cast<int64_t>(base) * factor) >> 16;
    return scale < 1 ? 1 : scale > INT32_MAX ? INT32_MAX : static_cast<Fixed>(scale);
}

int32_t RoundDivFixed(int64_t v, Fixed s)
{
    // Half of the 32-bit shift below cancels the scale's fraction and the other half keeps 16 bits
    // for rounding: 100 / 1.5 is 66.67 and returns 67.
    if (s == 0) return 0;
    // 128 bits, so that any 32-bit size divides without overflow; the result
    // is kept within 32 bits.
    const __int128 q = ((static_cast<__int128>(v) << 32) / s + 0x8000) >> 16;
    return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : static_cast<int32_t>(q);
}

uint32_t LoadRuntimePicture(const char* name, RuntimePicture* record, Fixed scaleX, Fixed scaleY,
                            uint32_t resolutionFlag)
{
    // The high-resolution variant when asked for and present.
    std::string resourceName = name ? name : "";
    if (resolutionFlag) {
        std::string hr = resourceName + ".HR";
        ResourceFileSystem* fs = GetResourceFileSystem();
        if (fs && ResourceExists(*fs, hr.c_str())) resourceName = hr;
    }

    // The resource whole; its block stays with the item.
    FileResource file;
    file.Open(resourceName.c_str(), FileResource::kMemoryMode);
    PoolBytes resource(file.data);
    const uint32_t size = file.size;
    file.Close(false);
    const uint32_t charged =
        ArrangeRuntimePicture(record, resource.get(), size, name, resourceName.c_str(), scaleX, scaleY);
    // The record now holds this pointer and FreeRuntimePicture frees it; without the release the
    // block would be freed on return as well.
    resource.release();
    return charged;
}

uint32_t ArrangeRuntimePicture(RuntimePicture* record, uint8_t* resourceBytes, uint32_t size, const char* name,
                               const char* resourceName, Fixed scaleX, Fixed scaleY)
{
    const char* shown = resourceName ? resourceName : "";
    vorn::ByteReader r(resourceBytes, size);
    // The header.
    r.seek(0x30);
    const uint32_t frameCount = r.u32();
    const uint32_t w = r.u32();
    const uint32_t h = r.u32();
    r.skip(8);
    const uint32_t side = r.u32();
    const uint32_t extent = r.u32();
    const uint32_t fixedScale = r.u32();
    const Fixed baseX = r.i32();
    const Fixed baseY = r.i32();
    if (!r.ok() || size < kRuntimePictureHeaderSize) Broken(shown, __LINE__);
    // The side limit keeps (h + 1) x S within 32 bits, at most 4097 x 4096 = 16781312.
    if (frameCount == 0 || side > kRuntimePictureMaxSide || w > side || h > side || baseX <= 0 || baseY <= 0)
        Broken(shown, __LINE__);
    const uint64_t rowTableAt = kRuntimePictureHeaderSize;
    const uint64_t frameTableAt = rowTableAt + 4ull * side;
    const uint64_t framesAt = frameTableAt + 4ull * frameCount;
    if (framesAt > size) Broken(shown, __LINE__);
    const uint32_t unpackSize = (h + 1) * side;

    // A fixed-scale picture keeps its base scale.
    if (fixedScale) scaleX = scaleY = kFixedOne;

    // The further block: the angle tables, the row offsets, the
    // frame spans, then the unpack buffer and its spare bytes.
    const size_t rowsBytes = 4ull * side;
    const size_t framesBytes = sizeof(RuntimeFrameSpan) * size_t{frameCount};
    // The 32-bit parts come before the unpack buffer, so its size in bytes cannot upset their
    // alignment.
    PoolBytes block = AllocPoolBytes(kTableBytes + rowsBytes + framesBytes + unpackSize + kUnpackSpare);
    if (!block) Broken(shown, __LINE__);
    uint8_t* b = block.get();
    auto* rows = reinterpret_cast<uint32_t*>(b + kTableBytes);
    auto* frames = reinterpret_cast<RuntimeFrameSpan*>(b + kTableBytes + rowsBytes);
    uint8_t* unpack = b + kTableBytes + rowsBytes + framesBytes;

    r.seek(static_cast<size_t>(rowTableAt));
    for (uint32_t i = 0; i < side; ++i) {
        // The limit cannot go below zero, since unpackSize holds at least one row. With S = 64 and
        // h = 40 the buffer has 2624 bytes, so the last valid offset is 2560.
        rows[i] = r.u32();
        // Every row of S bytes lies inside the unpacked frame.
        if (rows[i] > unpackSize - side) Broken(shown, __LINE__);
    }
    for (uint32_t i = 0; i < frameCount; ++i) {
        // The reader goes straight on from the row table into the frame table. The 64-bit sum
        // keeps a large offset from wrapping round and passing the size checks.
        const uint64_t at = framesAt + r.u32();
        if (at + 4 > size) Broken(shown, __LINE__);
        vorn::ByteReader fr(resourceBytes, size);
        fr.seek(static_cast<size_t>(at));
        const uint32_t length = fr.u32();
        if (at + 4 + length > size) Broken(shown, __LINE__);
        frames[i] = {static_cast<uint32_t>(at + 4), length};
        if (CheckRle8(resourceBytes + frames[i].offset, length, unpackSize) != RleResult::Ok) Broken(shown, __LINE__);
    }
    if (!r.ok()) Broken(shown, __LINE__);

    RuntimePicture& p = *record;
    std::memset(p.name, 0, sizeof p.name);
    // Copies at most one byte less than the field, so a long name is cut and still ends in zero.
    if (name) std::strncpy(p.name, name, sizeof p.name - 1);
    for (int t = 0; t < 4; ++t) p.tables[t] = reinterpret_cast<int32_t*>(b) + 256 * t;
    p.frameCount = frameCount;
    p.width = w;
    p.height = h;
    p.xOffset = (side - w) >> 1;
    p.yOffset = (side - h) >> 1;
    p.side = side;
    p.extent = extent;
    p.fixedScale = fixedScale;
    p.baseScaleX = baseX;
    p.baseScaleY = baseY;
    p.scaleX = EffectiveScale(baseX, scaleX);
    p.scaleY = EffectiveScale(baseY, scaleY);
    // An extent of 90 at scale 0.5 on both axes gives a box of 181 x 181 = 32761 pixels.
    const int64_t boxW = int64_t{RoundDivFixed(extent, p.scaleX)} + 1;
    const int64_t boxH = int64_t{RoundDivFixed(extent, p.scaleY)} + 1;
    p.largestBoxArea = static_cast<uint64_t>(std::max<int64_t>(boxW, 0)) * static_cast<uint64_t>(std::max<int64_t>(boxH, 0));
    p.rowOffsets = rows;
    p.unpack = unpack;
    p.unpackSize = unpackSize;
    p.frames = frames;
    p.resource = resourceBytes;
    p.resourceSize = size;
    p.block = block.release();
    std::memset(p.unpack, 0, size_t{unpackSize} + kUnpackSpare);

    // Must follow the assignment of p.block, as no tables are built for a record without a block.
    BuildPictureTables(&p, p.scaleX, p.scaleY);
    return size + unpackSize + 0x1020;
}

void FreeRuntimePicture(RuntimePicture* record)
{
    // The tables, row offsets, frame spans and unpack buffer lie inside this one block, so their
    // pointers are only cleared.
    MemFree(record->block);
    MemFree(record->resource);
    record->block = nullptr;
    record->resource = nullptr;
    record->unpack = nullptr;
    record->rowOffsets = nullptr;
    record->frames = nullptr;
    for (auto& t : record->tables) t = nullptr;
}

void BuildPictureTables(RuntimePicture* record, Fixed scaleX, Fixed scaleY)
{
    if (!record->block) return;
    // Tables 0 and 1 are the steps of u and v for one box column, tables 2 and 3 those for one box
    // row. The angles are negated because the renderer walks the box and looks back into the
    // unturned picture. At angle 0 a column moves u by scaleX and a row moves v by scaleY.
    for (int32_t a = 0; a < 256; ++a) {
        record->tables[0][a] = MulShift(Cosine(-a), scaleX, 16);
        record->tables[1][a] = MulShift(Sine(-a), scaleX, 16);
        record->tables[2][a] = MulShift(Cosine(64 - a), scaleY, 16);
        record->tables[3][a] = MulShift(Sine(64 - a), scaleY, 16);
    }
}

RuntimeBox ComputeRuntimeBox(uint32_t width, uint32_t height, int32_t angle, Fixed scaleX, Fixed scaleY)
{
    RuntimeBox box;
    if (scaleX <= 0 || scaleY <= 0) return box;
    // A 100 x 50 picture at scale 1.0 and angle 0 has W = 99 and H = 49, so the box is 98 x 48; at
    // angle 64, a quarter turn, it is 48 x 98.
    const int64_t W = int64_t{RoundDivFixed(width, scaleX)} - 1;
    const int64_t H = int64_t{RoundDivFixed(height, scaleY)} - 1;
    const int64_t c = Cosine(angle), s = Sine(angle);
    const int64_t c64 = Cosine(angle + 64), s64 = Sine(angle + 64);
    const int64_t bw = ((Abs64(c * W) + 0x8000) >> 16) + ((Abs64(c64 * H) + 0x8000) >> 16) - 1;
    const int64_t bh = ((Abs64(s * W) + 0x8000) >> 16) + ((Abs64(s64 * H) + 0x8000) >> 16) - 1;
    if (bw <= 0 || bh <= 0 || bw > INT32_MAX || bh > INT32_MAX) return box;
    box.width = static_cast<int32_t>(bw);
    box.height = static_cast<int32_t>(bh);
    box.halfWidth = box.width >> 1;
    box.halfHeight = box.height >> 1;
    return box;
}

void RenderRuntimeFrame(RuntimePicture* picture, uint32_t frame, uint32_t angle, const RuntimeBox& box, Fixed centreX,
                        Fixed centreY, uint8_t* out)
{
    if (box.width <= 0 || box.height <= 0 || frame >= picture->frameCount) return;
    const RuntimeFrameSpan& span = picture->frames[frame];
    // The frame was checked at load: it unpacks within the buffer.
    (void)ClearAndUnpackRle8(picture->resource + span.offset, span.length, picture->unpack, picture->unpackSize,
                             picture->unpackSize);

    const int32_t a = WrapAngle256(static_cast<int32_t>(angle));
    const int32_t t0 = picture->tables[0][a], t1 = picture->tables[1][a];
    const int32_t t2 = picture->tables[2][a], t3 = picture->tables[3][a];
    // Sampling starts at the box's top left pixel, counted from its middle. For a 100 x 50 picture
    // with S = 100, scale 1.0 and angle 0, u starts at 0 + 50 - 49 = 1 and v at 25 + 25 - 24 = 26,
    // in whole pixels.
    const int64_t i0 = -int64_t{box.halfWidth}, j0 = -int64_t{box.halfHeight};
    const int32_t u = static_cast<int32_t>((int64_t{picture->xOffset} << 16) + centreX + i0 * t0 + j0 * t2);
    const int32_t v = static_cast<int32_t>((int64_t{picture->yOffset} << 16) + centreY + i0 * t1 + j0 * t3);
    ZoomRaster raster;
    raster.base = picture->unpack;
    raster.rowOffsets = picture->rowOffsets;
    raster.rowCount = static_cast<int32_t>(picture->side);
    raster.rowWidth = static_cast<int32_t>(picture->side);
    raster.baseSize = picture->unpackSize;
    ZoomRowSetup(&raster, t0, t1, t2, t3);
    ZoomRowRasterizer(raster, u, v, out, box.height, box.width);
}
