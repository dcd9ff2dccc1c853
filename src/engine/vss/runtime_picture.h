// Run-time pictures: multi-frame pictures turned to any of 256 angles and
// scaled while the game runs. Each frame is stored packed (RLE) as h + 1 rows
// of S bytes; the picture lies centred in the S x S square that holds a
// frame, (S - w) / 2 columns from its left and (S - h) / 2 rows from its top,
// and colour 0 is transparent. A table of S row offsets lets rows of the
// square share stored rows.
//
// Resource (little-endian):
//   0x00  48 bytes   not read
//   0x30  u32        frame count F
//   0x34  u32        picture width w
//   0x38  u32        picture height h
//   0x3C  8 bytes    not read
//   0x44  u32        side S of the square, S >= w and S >= h
//   0x48  u32        extent: the side of the box any turned frame fits in
//   0x4C  u32        fixed-scale flag: non-zero ignores the manager's scale
//   0x50  i32        base scale x, 16.16 picture pixels per shown pixel
//   0x54  i32        base scale y
//   0x58  24 bytes   not read
//   0x70  S x u32    row table: offset of each square row in an unpacked frame
//   ...   F x u32    frame table: offset of each frame from the table's end
//   ...              frames: u32 packed length L, then L bytes of RLE that
//                    unpack to (h + 1) x S bytes
#pragma once

#include "common/fixed.h"

#include <cstdint>

constexpr uint32_t kRuntimePictureHeaderSize = 0x70;
constexpr uint32_t kRuntimeAngleNone = 0xFFFF;
// The largest side of a frame's square the loader accepts.
constexpr uint32_t kRuntimePictureMaxSide = 4096;

// Where a frame's packed data lies in the loaded resource.
struct RuntimeFrameSpan {
    uint32_t offset = 0; // of the first RLE byte, from the start of the resource
    uint32_t length = 0; // packed length L
};

// The record of a shared run-time picture. The resource stays loaded as long
// as the item; the angle tables, the row and frame tables and the unpack
// buffer are one further block.
struct RuntimePicture {
    char name[48] = {};      // the name asked for, without any suffix
    int32_t* tables[4] = {}; // 256 entries each (BuildPictureTables)
    uint32_t frameCount = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t xOffset = 0; // (S - w) >> 1
    uint32_t yOffset = 0; // (S - h) >> 1
    uint32_t side = 0;    // S
    uint32_t extent = 0;
    uint32_t fixedScale = 0;
    Fixed baseScaleX = 0;
    Fixed baseScaleY = 0;
    uint64_t largestBoxArea = 0; // pixels, at the effective scale of the load
    const uint32_t* rowOffsets = nullptr; // S entries, each row + S within the unpack buffer
    Fixed scaleX = 0; // effective scale: base scale x the manager's, or base alone
    Fixed scaleY = 0;
    uint8_t* unpack = nullptr; // (h + 1) x S bytes
    uint32_t unpackSize = 0;
    const RuntimeFrameSpan* frames = nullptr; // F entries
    uint8_t* resource = nullptr; // the resource read whole
    uint32_t resourceSize = 0;
    uint8_t* block = nullptr; // the further block
};

// round(v / s) for an integer v and a 16.16 factor s:
// ((v << 32) / s + 0x8000) >> 16 with a 64-bit signed division; 0 for s = 0.
int32_t RoundDivFixed(int64_t v, Fixed s);

// base x factor >> 16 (64-bit product). A result of 0 or less (a tiny base
// scale times a small factor) is taken as the smallest scale, 1, so that it
// still divides.
Fixed EffectiveScale(Fixed base, Fixed factor);

// Loads the named picture into the zeroed record at the scale pair (ignored
// for a fixed-scale picture). With the resolution flag the variant
// "<name>.HR" is used when it exists. Returns the bytes charged: the
// resource's size + (h + 1) x S + 0x1020. A missing resource is the resource
// layer's fatal error; a broken one (sizes, offsets or packed frames that do
// not fit) is a fatal error naming it.
uint32_t LoadRuntimePicture(const char* name, RuntimePicture* record, Fixed scaleX, Fixed scaleY,
                            uint32_t resolutionFlag);
// The load's work on a resource read whole: checks it, fills the
// record and allocates the further block. On success the record owns the
// resource's bytes; a broken resource is a fatal error naming resourceName.
uint32_t ArrangeRuntimePicture(RuntimePicture* record, uint8_t* resource, uint32_t size, const char* name,
                               const char* resourceName, Fixed scaleX, Fixed scaleY);
// Frees the further block and the resource.
void FreeRuntimePicture(RuntimePicture* record);

// The four angle tables for the scale pair, indices modulo 256:
// table 0 [a] = C[-a] sx >> 16, table 1 [a] = S[-a] sx >> 16,
// table 2 [a] = C[64 - a] sy >> 16, table 3 [a] = S[64 - a] sy >> 16.
void BuildPictureTables(RuntimePicture* record, Fixed scaleX, Fixed scaleY);

// The box a turned and scaled picture is rendered into.
struct RuntimeBox {
    int32_t width = 0;
    int32_t height = 0;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
};
// The box of a w x h picture at angle a and the scale pair. A box of no
// positive width or height (a picture too small at that scale) is 0 x 0.
RuntimeBox ComputeRuntimeBox(uint32_t width, uint32_t height, int32_t angle, Fixed scaleX, Fixed scaleY);

// Unpacks the frame into the picture's unpack buffer and samples it, turned
// by the angle through the picture's angle tables, into the box's pixels at
// out (pitch = box width): box pixel (i, j) is the square's pixel at
// u = (x offset << 16) + centre x + (i - half width) table 0 [a] + (j - half height) table 2 [a],
// v = (y offset << 16) + centre y + (i - half width) table 1 [a] + (j - half height) table 3 [a].
// The centre is ((w >> 1) << 16, (h >> 1) << 16). Reaches the poll point on
// every row.
void RenderRuntimeFrame(RuntimePicture* picture, uint32_t frame, uint32_t angle, const RuntimeBox& box, Fixed centreX,
                        Fixed centreY, uint8_t* out);
