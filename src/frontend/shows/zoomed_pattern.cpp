/*
 * Both kinds of pattern draw the same way: Draw lists rectangles in pattern coordinates with the
 * source block of each, and DrawPiece cuts them to that block and to the part asked for before
 * blitting. Sizes change through SetZoom, SetZoomLimits and Step, which then call UpdateSprites.
 * ZoomedPattern works out its four quarters from the current size at each draw. ZoomedFrame tiles
 * its edges once, in the constructor, and afterwards draws from the middle size, so Follow has to
 * run after each change of its current size.
 */
#include "frontend/shows/zoomed_pattern.h"

#include "common/byte_io.h"
#include "engine/mem_res/file_resource.h"
#include "engine/mem_res/rle.h"
#include "engine/mem_res/sprite_res.h"
#include "engine/system/fatal.h"
#include "engine/vss/blitters.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kModule = "vn_slides";

// A piece: where it lies in the pattern, its source block with its pitch,
// and the size of that block, so nothing is read outside it.
struct Piece {
    RectXYWH at;
    const uint8_t* src;
    int32_t pitch;
    int32_t srcX, srcY;
    int32_t srcWidth, srcHeight;
};

// The piece is taken by value because the cuts change it. Where a start in the source is negative,
// the target moves along by the same amount. A picture 100 wide shown at 240 has a right half 120
// wide at x 120 with srcX -20; it becomes 100 wide at x 140 with srcX 0, and the columns between
// the halves stay undrawn.
template <class BlitFn>
void DrawPiece(Piece p, const RectXYWH& part, uint8_t* dst, int32_t dstPitch, BlitFn blit)
{
    // Cut the piece to its source block.
    if (p.srcX < 0) {
        p.at.x -= p.srcX;
        p.at.w += p.srcX;
        p.srcX = 0;
    }
    if (p.srcY < 0) {
        p.at.y -= p.srcY;
        p.at.h += p.srcY;
        p.srcY = 0;
    }
    // This can turn a size negative when the start lies past the block; the emptiness test below
    // catches that too.
    p.at.w = std::min(p.at.w, p.srcWidth - p.srcX);
    p.at.h = std::min(p.at.h, p.srcHeight - p.srcY);
    const int32_t x0 = std::max(p.at.x, part.x);
    const int32_t y0 = std::max(p.at.y, part.y);
    const int32_t x1 = std::min(p.at.x + p.at.w, part.x + part.w);
    const int32_t y1 = std::min(p.at.y + p.at.h, part.y + part.h);
    if (x1 <= x0 || y1 <= y0) return;
    // The columns and rows cut off at the top left are skipped in the source as well. dst stands
    // for the top left corner of part, not of the pattern.
    const uint8_t* from = p.src + static_cast<ptrdiff_t>(p.srcY + (y0 - p.at.y)) * p.pitch + (p.srcX + (x0 - p.at.x));
    uint8_t* to = dst + static_cast<ptrdiff_t>(y0 - part.y) * dstPitch + (x0 - part.x);
    blit(from, p.pitch, to, dstPitch, x1 - x0, y1 - y0);
}

void Transparent(const uint8_t* s, int32_t sp, uint8_t* d, int32_t dp, int32_t w, int32_t h)
{
    BlitTransparent(s, sp, d, dp, w, h);
}

// The size toward the step, kept inside the limits.
int32_t Limited(int64_t v, int32_t lo, int32_t hi)
{
    // Unlike std::clamp this has a defined result when lo is above hi: a value under lo gives lo,
    // others give hi. A ZoomedPattern without a picture has such limits, 2 and 0.
    if (v < lo) return lo;
    if (v > hi) return hi;
    return static_cast<int32_t>(v);
}

// A sum that cannot pass the 32-bit range.
int32_t Saturated(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Both sizes brought inside the limits.
void LimitSize(int32_t& w, int32_t& h, int32_t minW, int32_t minH, int32_t maxW, int32_t maxH)
{
    w = Limited(w, minW, maxW);
    h = Limited(h, minH, maxH);
}

// Both sizes moved by their steps inside the limits; true when one changed.
bool StepSize(int32_t& w, int32_t& h, int32_t ws, int32_t hs, int32_t minW, int32_t minH, int32_t maxW, int32_t maxH)
{
    // The 64-bit sum cannot wrap before it is limited: 40 with a step of -50 gives -10, which
    // becomes the minimum.
    const int32_t nw = Limited(int64_t{w} + ws, minW, maxW);
    const int32_t nh = Limited(int64_t{h} + hs, minH, maxH);
    // A size resting at its limit reports no change, so the callers skip the redraw.
    if (nw == w && nh == h) return false;
    w = nw;
    h = nh;
    return true;
}

[[noreturn]] void BrokenFrame(const char* name)
{
    char text[160];
    // The name can come from a data file and be of any length; snprintf cuts it to the buffer.
    std::snprintf(text, sizeof text, "Broken frame data %s!", name);
    FatalError(text, kModule, __LINE__);
}

} // namespace

// ---- ZoomedPattern ---------------------------------------------------------------

ZoomedPattern::ZoomedPattern(const char* spriteName)
{
    // Without a usable record the picture size stays 0 and pixels_ stays empty, which Draw tests
    // for. The current size is 0 in either case until SetZoom or the limits set it.
    SpriteRes res;
    res.Attach(spriteName);
    if (res.record && res.record->frameCount > 0) {
        const SpriteFrameHeader h = res.record->CheckedFrame(0);
        pictureWidth = h.width;
        pictureHeight = h.height;
        const size_t bytes = size_t{h.width} * h.height;
        pixels_ = AllocPoolBytes(bytes ? bytes : 1);
        // Cleared before unpacking, so places the frame leaves out hold colour 0.
        std::memset(pixels_.get(), 0, bytes);
        (void)UnpackRleFrame(res.record->FrameData(0), pixels_.get(), bytes, h, 0);
    }
    maxWidth = pictureWidth;
    maxHeight = pictureHeight;
}

void ZoomedPattern::SetZoom(int32_t width, int32_t height, int32_t wStep, int32_t hStep)
{
    // A size of 0 or less keeps the current one, so SetZoom(0, 0, -8, -4) only turns the motion
    // round. A size outside the limits lasts until the next Step or SetZoomLimits.
    if (width > 0) currentWidth = width;
    if (height > 0) currentHeight = height;
    widthStep = wStep;
    heightStep = hStep;
    UpdateSprites();
}

void ZoomedPattern::SetZoomLimits(int32_t minW, int32_t minH, int32_t maxW, int32_t maxH)
{
    minWidth = minW;
    minHeight = minH;
    maxWidth = maxW;
    maxHeight = maxH;
    // Applied at once instead of at the next Step; a size still at 0 is raised to a positive
    // minimum here.
    LimitSize(currentWidth, currentHeight, minWidth, minHeight, maxWidth, maxHeight);
    UpdateSprites();
}

void ZoomedPattern::Step()
{
    if (StepSize(currentWidth, currentHeight, widthStep, heightStep, minWidth, minHeight, maxWidth, maxHeight))
        UpdateSprites();
}

void ZoomedPattern::GetSize(int32_t* width, int32_t* height)
{
    *width = currentWidth;
    *height = currentHeight;
}

void ZoomedPattern::Blit(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t w, int32_t h)
{
    BlitTransparent(src, srcPitch, dst, dstPitch, w, h);
}

void ZoomedPatternA::Blit(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t w, int32_t h)
{
    // The level is read at draw time; assigning it does not by itself ask for a redraw.
    BlitTranslucent(src, srcPitch, dst, dstPitch, w, h, level);
}

// Each quarter is taken from its own corner of the picture, and an odd pixel goes to the right and
// bottom quarters. At width 61 of a picture 100 wide, the left quarters show columns 0 to 29 and
// the right ones 69 to 99. At full size the quarters meet and give the whole picture.
void ZoomedPattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    if (!pixels_) return;
    const int32_t w = currentWidth, h = currentHeight;
    const int32_t w2 = w / 2, h2 = h / 2;
    const int32_t W = pictureWidth, H = pictureHeight;
    const uint8_t* p = pixels_.get();
    const Piece pieces[4] = {
        {{0, 0, w2, h2}, p, W, 0, 0, W, H},
        {{w2, 0, w - w2, h2}, p, W, W - (w - w2), 0, W, H},
        {{0, h2, w2, h - h2}, p, W, 0, H - (h - h2), W, H},
        {{w2, h2, w - w2, h - h2}, p, W, W - (w - w2), H - (h - h2), W, H},
    };
    // Goes through the virtual Blit, so ZoomedPatternA changes the blending and shares the
    // geometry.
    auto blit = [this](const uint8_t* s, int32_t sp, uint8_t* d, int32_t dp, int32_t bw, int32_t bh) {
        Blit(s, sp, d, dp, bw, bh);
    };
    for (const Piece& piece : pieces) DrawPiece(piece, part, dst, pitch, blit);
}

// ---- ZoomedFrame -------------------------------------------------------------------

ZoomedFrame::ZoomedFrame(const char* descriptionName, int32_t innerWidth, int32_t innerHeight)
{
    std::vector<uint8_t> description;
    {
        FileResource file;
        file.Open(descriptionName, FileResource::kMemoryMode);
        description.assign(file.data, file.data + file.size);
        file.Close();
    }
    vorn::ByteReader r(description);
    left = r.i32();
    tileWidth = r.i32();
    right = r.i32();
    top = r.i32();
    tileHeight = r.i32();
    bottom = r.i32();
    // The two reads may run in either order, which does not matter as they are only added.
    const int64_t mx = int64_t{r.i32()} + r.i32();
    const int64_t my = int64_t{r.i32()} + r.i32();
    if (!r.ok()) BrokenFrame(descriptionName);
    // The name must end in a zero inside the data; running into the end counts as broken.
    size_t end = r.pos();
    while (end < description.size() && description[end] != 0) ++end;
    if (end >= description.size()) BrokenFrame(descriptionName);
    const std::string pictureName(reinterpret_cast<const char*>(description.data() + r.pos()), end - r.pos());
    // Corners may be empty, but the tile sizes must be above 0: the tiling loops below advance by
    // them and would otherwise never end.
    if (left < 0 || right < 0 || top < 0 || bottom < 0 || tileWidth <= 0 || tileHeight <= 0)
        BrokenFrame(descriptionName);
    // Sizes that do not fit a picture's 32 bits are broken too.
    const int64_t w = innerWidth + mx, h = innerHeight + my;
    // The middle is what the corners leave: an inner width of 200 with margins 8 and 8 is 216 in
    // all, and corners 16 and 16 leave 184.
    const int64_t mw = w - left - right, mh = h - top - bottom;
    if (mw < 0 || mh < 0 || w > INT32_MAX || h > INT32_MAX || mx < INT32_MIN || mx > INT32_MAX ||
        my < INT32_MIN || my > INT32_MAX)
        BrokenFrame(descriptionName);
    marginsX = static_cast<int32_t>(mx);
    marginsY = static_cast<int32_t>(my);
    builtWidth = static_cast<int32_t>(w);
    builtHeight = static_cast<int32_t>(h);
    builtMiddleWidth = static_cast<int32_t>(mw);
    builtMiddleHeight = static_cast<int32_t>(mh);

    std::vector<uint8_t> picture;
    {
        FileResource file;
        file.Open(pictureName.c_str(), FileResource::kMemoryMode);
        picture.assign(file.data, file.data + file.size);
        file.Close();
    }
    const int64_t pitch = int64_t{left} + tileWidth + right;
    const int64_t rows = int64_t{top} + tileHeight + bottom;
    // The first two tests keep the product inside 64 bits. A picture with more bytes than needed
    // is accepted.
    if (pitch > INT32_MAX || rows > INT32_MAX || pitch * rows > static_cast<int64_t>(picture.size()))
        BrokenFrame(pictureName.c_str());
    // The pieces must fit in memory as well: they are no larger than the
    // frame they build.
    if ((int64_t{left} + right) * (int64_t{top} + bottom) + (int64_t{top} + bottom) * mw +
            (int64_t{left} + right) * mh >
        int64_t{64} << 20)
        BrokenFrame(descriptionName);

    const size_t L = size_t(left), R = size_t(right), T = size_t(top), B = size_t(bottom);
    const size_t Mw = size_t(builtMiddleWidth), Mh = size_t(builtMiddleHeight);
    // The pieces lie one after another, each with its own width as pitch. Corners of 16 by 8 start
    // at 0, 128, 256 and 384, and the top edge at 512; with a middle of 184 the bottom edge
    // follows at 1984.
    topLeft_ = 0;
    topRight_ = topLeft_ + L * T;
    bottomLeft_ = topRight_ + R * T;
    bottomRight_ = bottomLeft_ + L * B;
    topEdge_ = bottomRight_ + R * B;
    bottomEdge_ = topEdge_ + Mw * T;
    leftEdge_ = bottomEdge_ + Mw * B;
    rightEdge_ = leftEdge_ + L * Mh;
    const size_t total = rightEdge_ + R * Mh;
    pieces_ = AllocPoolBytes(total ? total : 1);
    std::memset(pieces_.get(), 0, total);
    uint8_t* base = pieces_.get();
    const uint8_t* pic = picture.data();
    const size_t P = size_t(pitch);
    // Target offsets and pitch are those of one piece, source positions are columns and rows of
    // the whole picture.
    auto copy = [&](size_t to, size_t toPitch, size_t fromX, size_t fromY, size_t w, size_t h) {
        for (size_t y = 0; y < h; ++y) std::memcpy(base + to + y * toPitch, pic + (fromY + y) * P + fromX, w);
    };
    const size_t Tw = size_t(tileWidth), Th = size_t(tileHeight);
    copy(topLeft_, L, 0, 0, L, T);
    copy(topRight_, R, L + Tw, 0, R, T);
    copy(bottomLeft_, L, 0, T + Th, L, B);
    copy(bottomRight_, R, L + Tw, T + Th, R, B);
    // Tiles repeat from the left and the last is cut: a middle of 184 with tiles of 32 takes five
    // whole ones and 24 columns of a sixth.
    for (size_t x = 0; x < Mw; x += Tw) {
        const size_t w = std::min(Tw, Mw - x);
        copy(topEdge_ + x, Mw, L, 0, w, T);
        copy(bottomEdge_ + x, Mw, L, T + Th, w, B);
    }
    for (size_t y = 0; y < Mh; y += Th) {
        const size_t h = std::min(Th, Mh - y);
        copy(leftEdge_ + y * L, L, 0, T, L, h);
        copy(rightEdge_ + y * R, R, L + Tw, T, R, h);
    }

    // The frame starts closed, with one middle pixel between the corners.
    currentWidth = left + 1 + right;
    currentHeight = top + 1 + bottom;
    Follow();
    maxWidth = builtWidth;
    maxHeight = builtHeight;
}

void ZoomedFrame::Follow()
{
    // Negative when the size is under the two corners: 20 wide with corners 16 and 16 gives -12,
    // which Draw takes as 0.
    middleWidth = Saturated(int64_t{currentWidth} - left - right);
    middleHeight = Saturated(int64_t{currentHeight} - top - bottom);
}

void ZoomedFrame::SetZoom(int32_t innerWidth, int32_t innerHeight, int32_t wStep, int32_t hStep)
{
    // The size given is the inner one, the size kept is the outer one. The maximum is not applied
    // here.
    if (innerWidth > 0) currentWidth = std::max(Saturated(int64_t{innerWidth} + marginsX), left + 1 + right);
    if (innerHeight > 0) currentHeight = std::max(Saturated(int64_t{innerHeight} + marginsY), top + 1 + bottom);
    widthStep = wStep;
    heightStep = hStep;
    Follow();
    UpdateSprites();
}

void ZoomedFrame::SetZoomLimits(int32_t minW, int32_t minH, int32_t maxW, int32_t maxH)
{
    minWidth = minW;
    minHeight = minH;
    maxWidth = maxW;
    maxHeight = maxH;
    // These limits hold for the outer size, corners and margins included, unlike the sizes SetZoom
    // takes.
    LimitSize(currentWidth, currentHeight, minWidth, minHeight, maxWidth, maxHeight);
    Follow();
    UpdateSprites();
}

void ZoomedFrame::Step()
{
    if (!StepSize(currentWidth, currentHeight, widthStep, heightStep, minWidth, minHeight, maxWidth, maxHeight)) return;
    Follow();
    UpdateSprites();
}

void ZoomedFrame::GetSize(int32_t* width, int32_t* height)
{
    *width = currentWidth;
    *height = currentHeight;
}

void ZoomedFrame::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    if (!pieces_) return;
    const int32_t L = left, R = right, T = top, B = bottom;
    // Sizes far past the built ones only move the far pieces away.
    const int32_t mw = std::min(std::max(middleWidth, 0), 1 << 28), mh = std::min(std::max(middleHeight, 0), 1 << 28);
    const int32_t Mw = builtMiddleWidth, Mh = builtMiddleHeight;
    const uint8_t* b = pieces_.get();
    // An edge asks for the current middle length and DrawPiece cuts it to the built one. No piece
    // covers the inside, so the frame leaves those pixels untouched.
    const Piece pieces[8] = {
        {{0, 0, L, T}, b + topLeft_, L, 0, 0, L, T},
        {{L + mw, 0, R, T}, b + topRight_, R, 0, 0, R, T},
        {{0, T + mh, L, B}, b + bottomLeft_, L, 0, 0, L, B},
        {{L + mw, T + mh, R, B}, b + bottomRight_, R, 0, 0, R, B},
        {{L, 0, mw, T}, b + topEdge_, Mw, 0, 0, Mw, T},
        {{L, T + mh, mw, B}, b + bottomEdge_, Mw, 0, 0, Mw, B},
        {{0, T, L, mh}, b + leftEdge_, L, 0, 0, L, Mh},
        {{L + mw, T, R, mh}, b + rightEdge_, R, 0, 0, R, Mh},
    };
    for (const Piece& piece : pieces) DrawPiece(piece, part, dst, pitch, Transparent);
}
