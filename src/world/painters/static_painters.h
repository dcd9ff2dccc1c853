// The animations that stay at one world point and end themselves: death
// animations, smoke and fire on the screen layer (StaticPainterS), the same
// drawn translucently at a level (StaticPainterA), wares on the ground layer
// with a shadow (StaticPainterI), and the still picture a death animation
// leaves on the ground (StaticSMPainter). Their clock is the mission's
// FrameCounter, so they keep the simulation's pace whatever the drawing
// rate.
#pragma once

#include "common/fixed.h"
#include "engine/vos/view_context.h"
#include "engine/vss/map_pattern.h"
#include "world/painters/painter_patterns.h"

#include <cstdint>
#include <memory>

class CSprite;
class SattView;

// The wait of an animation that has ended and is to be stamped on the ground.
constexpr uint32_t kStampMark = 0xFFFFFFFF;

// The frame clock of a static animation.
struct StaticClock {
    uint32_t period = 0; // steps per frame; 0: one frame per step
    uint32_t wait = 0;   // steps to the next frame, or kStampMark
    uint32_t frame = 0;
    int32_t hold = 0;    // eight times the hold asked for; negative: stamp at the end
    int32_t loop = 0;
    uint32_t lastClock = 0;

    enum class Result { Live, Ended };
    // Advances by the steps since the last call; Ended when the animation is
    // over (the caller removes itself), Live otherwise (with wait kStampMark
    // when it is to be stamped now).
    Result Advance(uint32_t now, uint32_t frameCount);
};

class StaticPainter : public Painter {
public:
    StaticPainter(SattView* view, const char* pictureName, int32_t priority, uint8_t level, Fixed x, Fixed y,
                  int32_t heading, int32_t loop, uint32_t period, int32_t hold);

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    // 1 while the painter lives, 0 once it has removed itself.
    int32_t Advance();
    // Leaves the last frame on the ground layer for 64 x |hold| steps and
    // removes the painter.
    void StampOnGround();

    virtual Runtime_P_Pattern& Picture() = 0;

    char name[34] = {};
    uint8_t level = 0xFF; // 0xFF: no level of the painter's
    int32_t priority = 0;
    SattView* view = nullptr;
    Fixed x = 0;
    Fixed y = 0;
    int32_t heading = 0;
    StaticClock clock;
    CSprite* sprite = nullptr;

protected:
    // The picture takes the painter's level; includeOpaque also applies 0xFF.
    virtual void ApplyLevel(bool includeOpaque) { (void)includeOpaque; }
};

class StaticPainterS : public StaticPainter {
public:
    StaticPainterS(SattView* view, const char* pictureName, int32_t priority, Fixed x, Fixed y, int32_t heading,
                   int32_t loop, uint32_t period, int32_t hold);
    Runtime_P_Pattern& Picture() override { return picture; }

    Runtime_P_Pattern picture;
};

class StaticPainterA : public StaticPainter {
public:
    StaticPainterA(SattView* view, const char* pictureName, int32_t priority, uint8_t level, Fixed x, Fixed y,
                   int32_t heading, int32_t loop, uint32_t period, int32_t hold);
    Runtime_P_Pattern& Picture() override { return picture; }
    // StaticPainter::Paint, then the picture takes the painter's level, 0xFF
    // included.
    void Paint() override;
    // Applied at the next paint.
    void SetLevel(uint8_t newLevel) { level = newLevel; }

    Runtime_PA_Pattern picture;

protected:
    void ApplyLevel(bool includeOpaque) override;
};

class StaticPainterI : public Painter, public ShadowedPicture {
public:
    StaticPainterI(SattView* view, const char* pictureName, int32_t priority, Fixed x, Fixed y, int32_t heading,
                   int32_t loop, uint32_t period, int32_t hold, int32_t shadowFlag, Fixed altitude);

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    // As StaticPainter::StampOnGround at the picture's current scale.
    void StampOnGround();

    char name[35] = {};
    int32_t priority = 0;
    SattView* view = nullptr;
    Fixed x = 0;
    Fixed y = 0;
    int32_t heading = 0;
    StaticClock clock;
};

class StaticSMPainter : public Painter {
public:
    // Takes over pixels (width x height bytes from MemAlloc) centred at the
    // ground pixel (x, y); lives 8 x life steps.
    StaticSMPainter(SattView* view, uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t life);
    // Frees the pixels of a painter that was never inserted.
    ~StaticSMPainter() override;

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;

    uint32_t lastClock = 0;
    SattView* view = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t life = 0;
    std::unique_ptr<MapPattern> picture;
    CSprite* sprite = nullptr;

private:
    void FreePixels();
};

// Draws the picture's last frame at its present scale, turned to
// 64 - heading, into a fresh buffer and leaves it on the ground at the
// rounded (x, y) for life steps (unless the box is empty).
void StampPictureOnGround(SattView* view, Runtime_P_Pattern& picture, Fixed x, Fixed y, int32_t heading,
                          int32_t hold, bool baseScale);
