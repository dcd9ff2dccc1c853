// Frame-animated patterns made from sprite resources. Three ways of keeping
// the frames:
//   SprPattern_, SprPatternNT    every frame unpacked at load, resource let go
//   SprPatternP, PA, PNT         resource kept, one buffer for the largest
//                                frame, a frame unpacked when first drawn
//   SprPatternD, DNT, DNT_2      resource kept, one buffer of frame 0's size;
//                                frames are deltas drawn over the picture in
//                                sequence, any explicit frame restarts at 0
// The _/P/D forms draw transparently (colour 0 left out), the NT forms
// opaquely, PA translucently at its own level and DNT_2 with every pixel
// doubled in both directions. A pattern is made empty and must be loaded
// before a sprite is built on it; it may be loaded again with another
// resource.
#pragma once

#include "engine/mem_res/pool_block.h"
#include "engine/mem_res/sprite_res.h"
#include "engine/vss/vss_pattern.h"

#include <cstdint>
#include <memory>

class SprPatternBase : public VSS_Pattern {
public:
    // Unpacks the current frame when it is still pending (P classes only).
    virtual void PrepareFrame() {}
    // Replaces the frames by those of the named sprite resource.
    virtual void Load(const char* name) = 0;
    // Index -1 selects the next frame. With update set the sprites showing the
    // pattern are redrawn. The classes with a table of frames select any other
    // frame directly and ignore an index that names none; the delta classes
    // cannot jump: any other index restarts them at frame 0.
    virtual void SetFrame(int32_t index, int update) = 0;
    virtual void SetLevel(uint8_t level, int update);
    // The part blended over the destination at the level (0xFE transparent,
    // 0xFF opaque).
    virtual void DrawTranslucent(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level) = 0;

    virtual int32_t CurrentFrame() const = 0;
    virtual int32_t FrameCount() const = 0;

    // 1 while the current frame still has to be unpacked (P classes).
    uint8_t framePending = 0;
};

class SprPattern_ : public SprPatternBase {
public:
    SprPattern_() = default;
    ~SprPattern_() override;

    void Load(const char* name) override;
    void FreeFrames();
    void SetFrame(int32_t index, int update) override;
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* width, int32_t* height) override;
    void DrawTranslucent(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level) override;

    int32_t CurrentFrame() const override { return current_; }
    int32_t FrameCount() const override { return count_; }

protected:
    struct Frame {
        const int32_t* rows; // height + 2 entries, entry i = i x width
        const uint8_t* pixels;
        int32_t width;
        int32_t height;
    };
    // The part cut to the current frame; false when nothing is left.
    bool CurrentPart(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src) const;
    void Select(int32_t index);

    Frame* frames_ = nullptr; // inside frameTables_
    int32_t current_ = 0;
    int32_t count_ = 0;
    const int32_t* rows_ = nullptr;
    const uint8_t* pixels_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    PoolBytes frameTables_;
    PoolBytes frameData_; // every row table, then every frame's pixels
};

class SprPatternNT : public SprPattern_ {
public:
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
};

class SprPatternP : public SprPatternBase {
public:
    SprPatternP() = default;
    ~SprPatternP() override;

    void Load(const char* name) override;
    void Free();
    void SetFrame(int32_t index, int update) override;
    void PrepareFrame() override;
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* width, int32_t* height) override;
    void DrawTranslucent(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level) override;

    int32_t CurrentFrame() const override { return current_; }
    int32_t FrameCount() const override { return count_; }

protected:
    // Prepares the frame and cuts the part to it; false when nothing is left.
    bool PreparedPart(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src);
    void Select(int32_t index);

    const int32_t** rowTables_ = nullptr; // inside block_: one pointer per frame
    int32_t current_ = 0;
    int32_t count_ = 0;
    const int32_t* rows_ = nullptr;
    int32_t width_ = 0; // of the current frame
    int32_t height_ = 0;
    uint8_t* buffer_ = nullptr; // inside block_, bufferSize_ bytes
    size_t bufferSize_ = 0;
    std::unique_ptr<SpriteRes> res_;
    PoolBytes block_;
};

class SprPatternPA : public SprPatternP {
public:
    // Blends the frame at the pattern's own level.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void SetLevel(uint8_t level, int update) override;

    uint8_t level = 0;
};

class SprPatternPNT : public SprPatternP {
public:
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
};

class SprPatternD : public SprPatternBase {
public:
    SprPatternD() = default;
    ~SprPatternD() override;

    void Load(const char* name) override;
    void Free();
    // -1 draws the next frame's delta over the picture (after the last frame
    // comes frame 0, drawn over the last picture as well); any other index
    // but the current one, whether it names a frame or not, restarts the
    // animation at frame 0 on a cleared picture.
    void SetFrame(int32_t index, int update) override;
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* width, int32_t* height) override;
    void DrawTranslucent(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level) override;

    int32_t CurrentFrame() const override { return current_; }
    int32_t FrameCount() const override { return count_; }

protected:
    bool FramePart(RectXYWH* part, uint8_t** dst, int32_t pitch, const uint8_t** src) const;
    // Unpacks the frame over what the buffer holds; a delta larger than the
    // buffer is cut at its end.
    void UnpackOver(int32_t frame);

    int32_t current_ = 0;
    int32_t count_ = 0;
    const int32_t* rows_ = nullptr;
    uint8_t* buffer_ = nullptr;
    std::unique_ptr<SpriteRes> res_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    size_t size_ = 0;
    PoolBytes block_;
};

class SprPatternDNT : public SprPatternD {
public:
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
};

// Shows its frame enlarged twice in both directions: twice the frame's width
// and height.
class SprPatternDNT_2 : public SprPatternD {
public:
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    void GetSize(int32_t* width, int32_t* height) override;
};

// Draws the rect (x, y, width, height), given in doubled coordinates, of a
// source picture enlarged twice in both directions, opaquely: destination
// pixel (i, j) is source pixel ((x + i) >> 1, (y + j) >> 1). Exactly width x
// height pixels are written.
void DrawDoubledRect(const RectXYWH& rect, uint8_t* dst, int32_t pitch, const uint8_t* src, int32_t srcPitch);
