// The two picture classes the painters build on the run-time picture: the
// shadow view of a picture (Slave_PS_Pattern), drawn through the shadow blit
// from its master's rendered frame, and the translucent run-time picture
// (Runtime_PA_Pattern), drawn at a level byte.
#pragma once

#include "common/fixed.h"
#include "engine/vss/runtime_p_pattern.h"

#include <cstdint>

class CSprite;
class VSS_System;

class Slave_PS_Pattern : public VSS_Pattern {
public:
    // The master notes its slave, so that every change of the picture also
    // redraws the shadow; the slave's sprites take the new size.
    void Bind(Runtime_P_Pattern* newMaster, uint8_t newLevel);

    // The master's DrawShadow at the level; nothing without a master.
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    // The master's box.
    void GetSize(int32_t* width, int32_t* height) override;

    Runtime_P_Pattern* master = nullptr;
    uint8_t level = 0x80;
};

class Runtime_PA_Pattern : public Runtime_P_Pattern {
public:
    // Opens the picture at level 0x80.
    void Open(const char* name) override;
    // Renders when needed, then the translucent copy at the level (0xFE the
    // transparent copy, 0xFF the opaque one).
    void Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch) override;
    // Takes the level and redraws the sprites.
    void SetLevel(uint8_t newLevel);

    uint8_t level = 0x80;
};

// A painter's run-time picture with its sprite and, with the shadow flag, the
// shadow bound to it, shown one priority below and behind the sprites of
// that priority, displaced by the altitude as ShadowOffsetOf gives.
struct ShadowedPicture {
    ShadowedPicture(int32_t shadowFlag, Fixed altitude);
    // Opens the picture and adds the sprites to the layer.
    void ShowOn(VSS_System* layer, const char* name, int32_t priority);
    // Removes and deletes the sprites and closes the picture.
    void Hide();
    void TakeAltitude(Fixed newAltitude);

    Runtime_P_Pattern picture;
    CSprite* sprite = nullptr;
    Slave_PS_Pattern shadowPattern;
    CSprite* shadowSprite = nullptr;
    int32_t shadowFlag = 0;
    Fixed shadowX = 0;
    Fixed shadowY = 0;
    Fixed altitude = 0;
};
