// The overlays a mission draws over its units: a pilot's name label
// (TextPainter), a life bar (LifeBarPainter), small flying things with a
// shadow (SpritePainter) and the pictures of bonuses and map spots
// (BonusPainter). Each counts the steps of the mission's FrameCounter since
// its last paint; all place their sprites on the view's screen layer.
#pragma once

#include "common/fixed.h"
#include "engine/vos/view_context.h"
#include "engine/vss/cockpit_patterns.h"
#include "world/painters/painter_patterns.h"

#include <cstdint>

class CSprite;
class Font;
class SattView;
class TextPattern;
class VOSObject;

class TextPainter : public Painter {
public:
    TextPainter(SattView* view, Font* font, VOSObject* object);

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;

    // At most 63 characters; rendered at the next paint that shows it.
    void SetText(const char* newText);
    void ShowFor(int32_t steps) { countdown = steps; }

    uint32_t lastClock = 0;
    SattView* view = nullptr;
    TextPattern* textPicture = nullptr;
    CSprite* sprite = nullptr;
    int32_t countdown = 0;
    int32_t textChanged = 0;
    VOSObject* object = nullptr;
    Font* font = nullptr;
    char text[64] = "  ";
};

class LifeBarPainter : public Painter {
public:
    LifeBarPainter(SattView* view, VOSObject* object);

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;
    // 1 recomputes the bar's size and answers 1; 0 for other codes.
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;
    // Clears the active flag first.
    void Remove() override;

    void ShowFor(int32_t steps) { countdown = steps; }

    uint32_t lastClock = 0;
    SattView* view = nullptr;
    LifeBarPattern bar;
    CSprite* sprite = nullptr;
    int32_t countdown = 0;
    VOSObject* object = nullptr;
    int32_t barWidth = 0;
    int32_t lift = 0;
    int32_t active = 1;
};

// 100 x health / maximum from OM_GET_HEALTH's 16.16 pair, both first rounded
// to whole units, clamped to 0 to 100; 0 when the maximum rounds to 0.
int32_t LifeBarPercent(Fixed maximum, Fixed health);

class SpritePainter : public Painter {
public:
    SpritePainter(SattView* view, VOSObject* object, const char* pictureName, int32_t priority,
                  int32_t shadowFlag, Fixed height);

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    void SetHeight(Fixed height);

    VOSObject* object = nullptr;
    SattView* view = nullptr;
    CSprite* sprite = nullptr;
    Runtime_P_Pattern picture;
    CSprite* shadowSprite = nullptr;
    Slave_PS_Pattern shadow;
    int32_t shadowFlag = 0;
    Fixed shadowX = 0;
    Fixed shadowY = 0;
    char name[33] = {};
    int32_t priority = 0;
    uint32_t lastClock = 0;
    int32_t animationSteps = 0;
};

// Where a bonus or spot stands: whole world pixels, heading 0 to 255.
struct BonusPlace {
    int32_t x = 0;
    int32_t y = 0;
    int32_t heading = 0;
    int32_t height = 0;
};

class BonusPainter : public Painter {
public:
    // markerKind -1: no small-map marker.
    BonusPainter(SattView* view, const BonusPlace* place, int32_t kind, Fixed shadowOffset, int32_t markerKind,
                 int32_t priority);

    void OnInsert() override;
    void Paint() override;
    void OnRemove() override;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override;

    // 1: the flash picture, 0: the normal one, from the next paint.
    void SetFlash(int32_t on) { flashRequest = on + 1; }
    void Animate(uint32_t steps);

    int32_t kind = 0;
    int32_t pictureNumber = 0;
    const BonusPlace* place = nullptr;
    SattView* view = nullptr;
    int32_t flashRequest = 0;
    int32_t flashState = 0;
    int32_t animationSteps = 0;
    uint32_t frame = 0;
    uint32_t lastClock = 0;
    int32_t marker = -1;
    Fixed shadowOffset = 0;
    int32_t priority = 0;
    Runtime_P_Pattern picture;
    CSprite* sprite = nullptr;
    Slave_PS_Pattern shadow;
    CSprite* shadowSprite = nullptr;

private:
    void OpenPicture(const char* pictureName);
};
