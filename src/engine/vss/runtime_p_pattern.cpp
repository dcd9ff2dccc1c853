/*
 * Shows one shared run-time picture as a pattern, drawing it from a private buffer. Open sets the
 * scale before the angle, because SetAngle measures the box from the scale. The setters clear the
 * rendered flag and tell the sprites; the next Draw or DrawShadow with a visible part renders
 * once, and later draws copy the buffer. The angle tables and the unpack buffer belong to the
 * shared picture, while the box, the chosen frame and the finished pixels belong to the pattern.
 */
#include "engine/vss/runtime_p_pattern.h"

#include "engine/vss/blitters.h"
#include "engine/vss/spr_pattern_part.h"
#include "engine/vss/view_services.h"

#include <algorithm>

namespace {

constexpr int32_t kRuntimeType = static_cast<int32_t>(SharedTypeId::RTimeP);

} // namespace

void Runtime_P_Pattern::UpdateSprites()
{
    if (shadow) shadow->Changed();
    VSS_Pattern::UpdateSprites();
}

void Runtime_P_Pattern::Open(const char* name)
{
    picture = nullptr;
    key = GetSharedData(SharedTypeId::RTimeP, name, &picture, HighResolutionFlag());
    buffer_.reset();
    bufferSize_ = 0;
    rendered = 0;
    selectedFrame = 0;
    currentFrame = 0;
    if (!picture) {
        // No manager for the pictures: the pattern stays empty.
        frameCount = 0;
        box = {};
        return;
    }
    frameCount = picture->frameCount;
    // SetAngle returns early when the angle is unchanged, so without this value a pattern already
    // at angle 0 would keep its old box.
    angle = kRuntimeAngleNone;
    SetSize(picture->scaleX, picture->scaleY);
    SetAngle(0);
}

void Runtime_P_Pattern::Close()
{
    if (picture) ReleaseSharedData(kRuntimeType, key);
    picture = nullptr;
    key = 0;
    buffer_.reset();
    bufferSize_ = 0;
    rendered = 0;
}

uint32_t Runtime_P_Pattern::GetFrameCount() { return picture ? picture->frameCount : 0; }

void Runtime_P_Pattern::SetFrame(int32_t n)
{
    // As an unsigned number any negative n becomes huge, so it differs from currentFrame; those
    // other than -1 end at frame 0 below. With 5 frames, -1 at frame 4 gives 5, which wraps to 0.
    uint32_t frame = static_cast<uint32_t>(n);
    if (frame == currentFrame) return;
    if (n == -1) frame = currentFrame + 1;
    if (frame >= frameCount) frame = 0;
    currentFrame = frame;
    if (frame != selectedFrame) {
        selectedFrame = frame;
        rendered = 0;
        UpdateSprites();
    }
}

void Runtime_P_Pattern::SetAngle(uint32_t a)
{
    if (a == angle || !picture) return;
    angle = WrapAngle256(static_cast<int32_t>(a));
    box = ComputeRuntimeBox(picture->width, picture->height, static_cast<int32_t>(angle), scaleX, scaleY);
    centreX = static_cast<Fixed>((picture->width >> 1) << 16);
    centreY = static_cast<Fixed>((picture->height >> 1) << 16);
    rendered = 0;
    UpdateSprites();
}

void Runtime_P_Pattern::SetSize(Fixed x, Fixed y)
{
    scaleX = x;
    scaleY = y;
    rendered = 0;
    UpdateSprites();
}

void Runtime_P_Pattern::RefreshAt(Fixed x, Fixed y)
{
    // Setting the same angle again would be ignored, so the angle is forgotten for a moment to
    // make SetAngle measure the box at the new scale.
    const uint32_t kept = angle;
    angle = kRuntimeAngleNone;
    SetSize(x, y);
    SetAngle(kept);
    UpdateSprites();
}

void Runtime_P_Pattern::Refresh()
{
    if (!picture) return;
    RefreshAt(picture->scaleX, picture->scaleY);
}

void Runtime_P_Pattern::SetScale(Fixed x, Fixed y)
{
    if (!picture) return;
    // With a base scale of 1.0 and a factor of 0.5 the result is 0.5 picture pixels per shown
    // pixel, so the picture shows twice as large.
    const Fixed sx = x == 0 ? picture->scaleX : EffectiveScale(picture->baseScaleX, x);
    const Fixed sy = y == 0 ? picture->scaleY : EffectiveScale(picture->baseScaleY, y);
    BuildPictureTables(picture, sx, sy);
    RefreshAt(sx, sy);
}

void Runtime_P_Pattern::GetSize(int32_t* width, int32_t* height)
{
    *width = box.width;
    *height = box.height;
}

void Runtime_P_Pattern::GetBaseSize(int32_t* width, int32_t* height)
{
    *width = picture ? RoundDivFixed(picture->width, picture->baseScaleX) : 0;
    *height = picture ? RoundDivFixed(picture->height, picture->baseScaleY) : 0;
}

void Runtime_P_Pattern::Render()
{
    const size_t area = static_cast<size_t>(box.width) * static_cast<size_t>(box.height);
    // The buffer is sized at the first render for the largest box of the
    // picture's load scale (times the resolution's area factor), and grows
    // when the picture is later shown larger than that.
    if (!buffer_) {
        const uint64_t factor = static_cast<uint64_t>(std::max(CurrentScreenGeometry().areaFactor, 1));
        // Caps the size planned in advance at 16 MiB; a box larger than that still gets its full
        // area from the next line.
        const uint64_t planned = std::min<uint64_t>(picture->largestBoxArea * factor, uint64_t{1} << 24);
        bufferSize_ = std::max<size_t>(static_cast<size_t>(planned), area);
        buffer_ = AllocPoolBytes(std::max<size_t>(bufferSize_, 1));
    } else if (area > bufferSize_) {
        // Frees the old block before asking for the larger one, so the two are not held together;
        // a full render follows, so the old pixels are not needed.
        buffer_.reset();
        bufferSize_ = area;
        buffer_ = AllocPoolBytes(bufferSize_);
    }
    RenderRuntimeFrame(picture, selectedFrame, angle, box, centreX, centreY, buffer_.get());
    rendered = 1;
    ++renders_;
}

void Runtime_P_Pattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!picture || !CutPatternPart(part, box.width, box.height, &dst, pitch, &inside)) return;
    if (!rendered) Render();
    BlitTransparent(buffer_.get() + static_cast<size_t>(inside.y) * box.width + inside.x, box.width, dst, pitch,
                    inside.w, inside.h);
}

void Runtime_P_Pattern::DrawShadow(const RectXYWH& part, uint8_t* dst, int32_t pitch, uint8_t level)
{
    RectXYWH inside;
    if (!picture || !CutPatternPart(part, box.width, box.height, &dst, pitch, &inside)) return;
    if (!rendered) Render();
    ShadowBlitStub(buffer_.get() + static_cast<size_t>(inside.y) * box.width + inside.x, box.width, dst, pitch,
                   inside.w, inside.h, level);
}
