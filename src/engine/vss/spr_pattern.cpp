/*
 * Keeps the frames of a sprite resource ready for the blitters in three ways. SprPattern_ unpacks
 * every frame at load and lets the resource go; SprPatternP keeps the resource and unpacks the
 * selected frame into one buffer at the next draw; SprPatternD keeps the resource and unpacks each
 * frame over the one before, so its frames only advance in order or restart. The derived classes
 * change the blit, the level or the shown size. Each Load first frees what the pattern held and
 * ends by telling the sprites, even when there are no frames.
 */
#include "engine/vss/spr_pattern.h"

#include "engine/mem_res/rle.h"
#include "engine/vss/blitters.h"
#include "engine/vss/spr_pattern_part.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes a frame's buffer needs: its unpacked size, and never less than the
// width x height pixels drawn from it.
size_t FrameBytes(const SpriteFrameHeader& h)
{
    return std::max<size_t>(h.unpackedSize, static_cast<size_t>(h.width) * h.height);
}

void FillRowTable(int32_t* rows, int32_t width, int32_t height)
{
    // Writes two more entries than the height, so the space for a table must count height + 2. A
    // 10 x 3 frame gets 0, 10, 20, 30, 40.
    for (int32_t i = 0; i < height + 2; ++i) rows[i] = i * width;
}

// The frame SetFrame moves to, or -1 when the call changes nothing: the
// current index, or one that names no frame.
int32_t NextSelection(int32_t index, int32_t current, int32_t count)
{
    if (count <= 0 || index == current) return -1;
    // With 4 frames, -1 at frame 3 gives 0. With a single frame it gives 0 again, which still
    // counts as a selection and updates the sprites when asked.
    if (index == -1) return current + 1 >= count ? 0 : current + 1;
    if (index < 0 || index >= count) return -1;
    return index;
}

} // namespace

// Does nothing here, so a level may be set on a pattern that has none; SprPatternPA overrides it.
void SprPatternBase::SetLevel(uint8_t, int) {}

// ---- SprPattern_ ----

SprPattern_::~SprPattern_()
{
    FreeFrames();
}

void SprPattern_::FreeFrames()
{
    frameTables_.reset();
    frameData_.reset();
    frames_ = nullptr;
    rows_ = nullptr;
    pixels_ = nullptr;
    current_ = count_ = width_ = height_ = 0;
}

void SprPattern_::Load(const char* name)
{
    FreeFrames();
    SpriteRes res;
    res.Attach(name);
    const SpriteResRecord* rec = res.record;
    if (rec && rec->frameCount > 0) {
        const uint32_t n = rec->frameCount;
        size_t rowEntries = 0;
        size_t pixelBytes = 0;
        // The first pass only adds up sizes, so that the row tables and pixels of all frames fit
        // in one block; the second pass must step by the same amounts.
        for (uint32_t i = 0; i < n; ++i) {
            SpriteFrameHeader h = rec->Header(i);
            rowEntries += h.height + 2u;
            pixelBytes += FrameBytes(h);
        }
        frameTables_ = AllocPoolBytes(n * sizeof(Frame));
        frameData_ = AllocPoolBytes(rowEntries * sizeof(int32_t) + pixelBytes);
        frames_ = reinterpret_cast<Frame*>(frameTables_.get());
        int32_t* rows = reinterpret_cast<int32_t*>(frameData_.get());
        // The row tables come first to keep their 32-bit entries aligned, since a frame's size in
        // bytes can be odd.
        uint8_t* pixels = frameData_.get() + rowEntries * sizeof(int32_t);
        for (uint32_t i = 0; i < n; ++i) {
            SpriteFrameHeader h = rec->CheckedFrame(i);
            FillRowTable(rows, h.width, h.height);
            size_t bytes = FrameBytes(h);
            (void)UnpackRleFrame(rec->FrameData(i), pixels, bytes, h, 0);
            frames_[i] = {rows, pixels, h.width, h.height};
            rows += h.height + 2;
            pixels += bytes;
        }
        count_ = static_cast<int32_t>(n);
        // Needs frames_ filled. A resource with no frames skips this and leaves pixels_ null,
        // which CurrentPart takes as nothing to draw.
        Select(0);
    }
    // The resource goes back with res.
    UpdateSprites();
}

void SprPattern_::Select(int32_t index)
{
    current_ = index;
    // Only pointers and sizes change, as every frame is already unpacked.
    rows_ = frames_[index].rows;
    pixels_ = frames_[index].pixels;
    width_ = frames_[index].width;
    height_ = frames_[index].height;
}

void SprPattern_::SetFrame(int32_t index, int update)
{
    int32_t next = NextSelection(index, current_, count_);
    if (next < 0) return;
    Select(next);
    if (update) UpdateSprites();
}

void SprPattern_::GetSize(int32_t* width, int32_t* height)
{
    *width = width_;
    *height = height_;
}

bool SprPattern_::CurrentPart(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src) const
{
    // Clipping can change both part and dst, so the source address must be taken from the part
    // afterwards. On false, src is not set and the callers draw nothing.
    if (!pixels_ || !ClipPatternPart(part, dst, pitch, width_, height_)) return false;
    *src = pixels_ + rows_[part->y] + part->x;
    return true;
}

void SprPattern_::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (CurrentPart(&p, &dst, pitch, &src)) BlitTransparent(src, width_, dst, pitch, p.w, p.h);
}

void SprPattern_::DrawTranslucent(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (CurrentPart(&p, &dst, pitch, &src)) BlitTranslucent(src, width_, dst, pitch, p.w, p.h, level);
}

void SprPatternNT::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (CurrentPart(&p, &dst, pitch, &src)) BlitOpaque(src, width_, dst, pitch, p.w, p.h);
}

// ---- SprPatternP ----

SprPatternP::~SprPatternP()
{
    Free();
}

void SprPatternP::Free()
{
    res_.reset();
    block_.reset();
    rowTables_ = nullptr;
    rows_ = nullptr;
    buffer_ = nullptr;
    bufferSize_ = 0;
    current_ = count_ = width_ = height_ = 0;
    framePending = 0;
}

void SprPatternP::Load(const char* name)
{
    Free();
    res_ = std::make_unique<SpriteRes>();
    res_->Attach(name);
    const SpriteResRecord* rec = res_->record;
    if (rec && rec->frameCount > 0) {
        const uint32_t n = rec->frameCount;
        size_t rowEntries = 0;
        size_t largest = 0;
        // One buffer serves all frames in turn, so it is sized for the largest: frames of 400, 900
        // and 600 bytes need 900.
        for (uint32_t i = 0; i < n; ++i) {
            SpriteFrameHeader h = rec->Header(i);
            rowEntries += h.height + 2u;
            largest = std::max(largest, FrameBytes(h));
        }
        // The block holds the table pointers, then the row tables, then the frame buffer, in
        // falling order of alignment.
        const size_t pointerBytes = n * sizeof(const int32_t*);
        block_ = AllocPoolBytes(pointerBytes + rowEntries * sizeof(int32_t) + largest);
        rowTables_ = reinterpret_cast<const int32_t**>(block_.get());
        int32_t* rows = reinterpret_cast<int32_t*>(block_.get() + pointerBytes);
        for (uint32_t i = 0; i < n; ++i) {
            SpriteFrameHeader h = rec->Header(i);
            FillRowTable(rows, h.width, h.height);
            rowTables_[i] = rows;
            rows += h.height + 2;
        }
        // The loop has left rows just past the last table, where the frame buffer begins.
        buffer_ = reinterpret_cast<uint8_t*>(rows);
        bufferSize_ = largest;
        count_ = static_cast<int32_t>(n);
        Select(0);
    }
    UpdateSprites();
}

void SprPatternP::Select(int32_t index)
{
    current_ = index;
    rows_ = rowTables_[index];
    SpriteFrameHeader h = res_->record->Header(index);
    width_ = h.width;
    height_ = h.height;
    // Leaves the unpacking to the next draw, so several frame changes between two draws cost one
    // unpack.
    framePending = 1;
}

void SprPatternP::SetFrame(int32_t index, int update)
{
    int32_t next = NextSelection(index, current_, count_);
    if (next < 0) return;
    Select(next);
    if (update) UpdateSprites();
}

void SprPatternP::PrepareFrame()
{
    if (!framePending) return;
    if (buffer_) {
        const SpriteResRecord* rec = res_->record;
        const SpriteFrameHeader h = rec->CheckedFrame(static_cast<uint32_t>(current_));
        (void)UnpackRleFrame(rec->FrameData(current_), buffer_, bufferSize_, h, 0);
    }
    framePending = 0;
}

void SprPatternP::GetSize(int32_t* width, int32_t* height)
{
    *width = width_;
    *height = height_;
}

bool SprPatternP::PreparedPart(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src)
{
    // An empty pattern has no row table to read. The frame is prepared before clipping, so even a
    // part that is cut away entirely clears framePending.
    if (count_ == 0) return false;
    PrepareFrame();
    if (!ClipPatternPart(part, dst, pitch, width_, height_)) return false;
    *src = buffer_ + rows_[part->y] + part->x;
    return true;
}

void SprPatternP::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (PreparedPart(&p, &dst, pitch, &src)) BlitTransparent(src, width_, dst, pitch, p.w, p.h);
}

void SprPatternP::DrawTranslucent(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (PreparedPart(&p, &dst, pitch, &src)) BlitTranslucent(src, width_, dst, pitch, p.w, p.h, level);
}

void SprPatternPA::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    DrawTranslucent(part, dst, pitch, level);
}

void SprPatternPA::SetLevel(uint8_t newLevel, int update)
{
    // Without update the sprites are not told, and the level simply applies from the next Draw.
    level = newLevel;
    if (update) UpdateSprites();
}

void SprPatternPNT::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (PreparedPart(&p, &dst, pitch, &src)) BlitOpaque(src, width_, dst, pitch, p.w, p.h);
}

// ---- SprPatternD ----

SprPatternD::~SprPatternD()
{
    Free();
}

void SprPatternD::Free()
{
    res_.reset();
    block_.reset();
    rows_ = nullptr;
    buffer_ = nullptr;
    size_ = 0;
    current_ = count_ = width_ = height_ = 0;
}

void SprPatternD::Load(const char* name)
{
    Free();
    res_ = std::make_unique<SpriteRes>();
    res_->Attach(name);
    const SpriteResRecord* rec = res_->record;
    if (rec && rec->frameCount > 0) {
        // Frame 0 fixes the size, the row table and the buffer; later frames go into the same
        // buffer and are drawn with this width and height.
        SpriteFrameHeader h = rec->CheckedFrame(0);
        width_ = h.width;
        height_ = h.height;
        size_ = FrameBytes(h);
        const size_t rowBytes = (static_cast<size_t>(height_) + 2) * sizeof(int32_t);
        block_ = AllocPoolBytes(rowBytes + size_);
        int32_t* rows = reinterpret_cast<int32_t*>(block_.get());
        FillRowTable(rows, width_, height_);
        rows_ = rows;
        buffer_ = block_.get() + rowBytes;
        // Frame 0 is unpacked over the buffer like any other frame, so it needs a cleared one
        // beneath it.
        std::memset(buffer_, 0, size_);
        count_ = static_cast<int32_t>(rec->frameCount);
        current_ = 0;
        UnpackOver(0);
    }
    UpdateSprites();
}

void SprPatternD::UnpackOver(int32_t frame)
{
    const SpriteResRecord* rec = res_->record;
    const SpriteFrameHeader h = rec->CheckedFrame(static_cast<uint32_t>(frame));
    (void)UnpackRleFrame(rec->FrameData(frame), buffer_, size_, h, -1);
}

void SprPatternD::SetFrame(int32_t index, int update)
{
    if (count_ <= 0 || index == current_) return;
    // Each frame builds on the one before, so the only way forward is the next frame. With 4
    // frames at frame 1, -1 gives 2, while 3 clears the buffer and goes back to 0.
    if (index == -1) {
        current_ = current_ + 1 >= count_ ? 0 : current_ + 1;
        UnpackOver(current_);
    } else { // any other index, frame or not, restarts
        current_ = 0;
        std::memset(buffer_, 0, size_);
        UnpackOver(0);
    }
    if (update) UpdateSprites();
}

void SprPatternD::GetSize(int32_t* width, int32_t* height)
{
    *width = width_;
    *height = height_;
}

bool SprPatternD::FramePart(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src) const
{
    if (!buffer_ || !ClipPatternPart(part, dst, pitch, width_, height_)) return false;
    *src = buffer_ + rows_[part->y] + part->x;
    return true;
}

void SprPatternD::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (FramePart(&p, &dst, pitch, &src)) BlitTransparent(src, width_, dst, pitch, p.w, p.h);
}

void SprPatternD::DrawTranslucent(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (FramePart(&p, &dst, pitch, &src)) BlitTranslucent(src, width_, dst, pitch, p.w, p.h, level);
}

void SprPatternDNT::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    const uint8_t* src;
    if (FramePart(&p, &dst, pitch, &src)) BlitOpaque(src, width_, dst, pitch, p.w, p.h);
}

void SprPatternDNT_2::GetSize(int32_t* width, int32_t* height)
{
    *width = width_ * 2;
    *height = height_ * 2;
}

void SprPatternDNT_2::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH p = part;
    // Clips against the doubled size, so p is in doubled pixels; FramePart clips to the stored
    // size and cannot be used here. The buffer itself stays at single size.
    if (!buffer_ || !ClipPatternPart(&p, &dst, pitch, width_ * 2, height_ * 2)) return;
    DrawDoubledRect(p, dst, pitch, buffer_, width_);
}

// ---- DrawDoubledRect ----

namespace {

// One destination row from a source row: the second half of the first
// source pixel when x is odd, then source pixels written twice, then the
// first half of the last one when x + width - 1 is even.
void DoubledRow(const uint8_t* srcRow, int32_t x, int32_t width, uint8_t* out)
{
    // x counts doubled pixels. With x = 3 and width = 4, columns 3 to 6 take source pixels 1, 2,
    // 2, 3: one single, one pair, one single.
    const uint8_t* s = srcRow + (x >> 1);
    int32_t i = 0;
    if (x & 1) out[i++] = *s++;
    for (; i + 1 < width; i += 2) {
        uint8_t c = *s++;
        out[i] = c;
        out[i + 1] = c;
    }
    if (i < width) out[i] = *s;
}

} // namespace

void DrawDoubledRect(const RectXYWH& rect, uint8_t* dst, int32_t pitch, const uint8_t* src, int32_t srcPitch)
{
    if (rect.w <= 0 || rect.h <= 0) return;
    // The rectangle is in doubled pixels, so half of y is the source row. With y = 1 and h = 4,
    // rows 1 to 4 come from source rows 0, 1, 1, 2.
    const uint8_t* srcRow = src + static_cast<intptr_t>(rect.y >> 1) * srcPitch;
    int32_t j = 0;
    if (rect.y & 1) {
        DoubledRow(srcRow, rect.x, rect.w, dst);
        dst += pitch;
        srcRow += srcPitch;
        ++j;
    }
    for (; j + 1 < rect.h; j += 2) {
        DoubledRow(srcRow, rect.x, rect.w, dst);
        // Both rows of a pair are equal, so the second copies the first instead of doubling it
        // again. The rows must not overlap, so pitch has to cover at least rect.w bytes.
        std::memcpy(dst + pitch, dst, static_cast<size_t>(rect.w));
        dst += 2 * static_cast<intptr_t>(pitch);
        srcRow += srcPitch;
    }
    if (j < rect.h) DoubledRow(srcRow, rect.x, rect.w, dst);
}
