// The pattern that shows one shared run-time picture at a chosen frame and
// angle, turned and scaled on demand: it renders the selected frame into its
// own buffer only when the frame, the angle or the scale has changed since
// the last render, and its sprites copy that buffer.
#pragma once

#include "common/fixed.h"
#include "engine/mem_res/pool_block.h"
#include "engine/mem_res/shared_data.h"
#include "engine/vss/runtime_picture.h"
#include "engine/vss/vss_pattern.h"

#include <cstdint>

// What every run-time picture pattern offers besides a pattern's slots.
class RuntimePatternBase : public VSS_Pattern {
public:
    virtual uint32_t GetFrameCount() = 0;
    // n = -1 is the next frame; one at or above the frame count is frame 0.
    virtual void SetFrame(int32_t n) = 0;
    virtual void SetAngle(uint32_t a) = 0;
    // The picture's size at its base scale.
    virtual void GetBaseSize(int32_t* width, int32_t* height) = 0;
    // Takes the picture's scale again (after a change of the view's zoom).
    virtual void Refresh() = 0;
    // The part drawn through the shadow blit at the level.
    virtual void DrawShadow(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level) = 0;
};

class Runtime_P_Pattern : public RuntimePatternBase {
public:
    // Empty: no picture, frame count, frame, angle and scale 0, no shadow.
    Runtime_P_Pattern() = default;
    // Releases nothing of the shared picture: Close comes first.
    ~Runtime_P_Pattern() override = default;

    // Tells a bound shadow pattern first, then this pattern's sprites.
    void UpdateSprites() override;
    // Renders when needed, then copies the part transparently.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    // The box of the current angle and scale (0 x 0 for a picture too small).
    void GetSize(int32_t* width, int32_t* height) override;

    uint32_t GetFrameCount() override;
    void SetFrame(int32_t n) override;
    void SetAngle(uint32_t a) override;
    void GetBaseSize(int32_t* width, int32_t* height) override;
    void Refresh() override;
    void DrawShadow(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level) override;

    // Takes the named picture from shared data (its ".HR" variant with the
    // pilot's high resolution) at its effective scale and angle 0.
    virtual void Open(const char* name);
    // Gives the picture back and frees the render buffer.
    virtual void Close();

    // The scale pair the box is measured for; the caller sets the angle next.
    void SetSize(Fixed x, Fixed y);
    // A scale of the pattern's own: each factor 0 means the picture's
    // effective scale on that axis, any other the base scale x factor. The
    // angle tables belong to the shared picture, so the pattern must set them
    // back with SetScale (0, 0) before another pattern of the picture renders.
    void SetScale(Fixed x, Fixed y);

    RuntimePicture* Picture() const { return picture; }
    // How many times the pattern has rendered (for tests and diagnostics).
    uint32_t RenderCount() const { return renders_; }
    size_t RenderBufferSize() const { return bufferSize_; }

    uint32_t frameCount = 0;
    uint32_t currentFrame = 0;
    uint32_t angle = 0; // 0..255; kRuntimeAngleNone forces the next SetAngle
    VSS_Pattern* shadow = nullptr; // the Slave_PS_Pattern bound to this picture
    RuntimePicture* picture = nullptr;
    SharedKey key = 0;
    uint32_t selectedFrame = 0;
    RuntimeBox box;
    Fixed scaleX = 0;
    Fixed scaleY = 0;
    Fixed centreX = 0;
    Fixed centreY = 0;
    uint8_t rendered = 0;

protected:
    void Render();
    // Refresh with the pair.
    void RefreshAt(Fixed x, Fixed y);

    PoolBytes buffer_;
    size_t bufferSize_ = 0;
    uint32_t renders_ = 0;
};
