/*
 * Links a picture to its shadow and manages the sprites of both. The shadow holds no pixels: its
 * size and drawing come from the master, so the two stay in step. ShowOn opens the picture before
 * binding and adding sprites, and Hide undoes this in reverse, so the two calls belong in pairs.
 */
#include "world/painters/painter_patterns.h"

#include "engine/vss/blitters.h"
#include "engine/vss/spr_pattern_part.h"
#include "engine/vss/sprite.h"
#include "engine/vss/vss_system.h"
#include "world/painters/painter_support.h"

void Slave_PS_Pattern::Bind(Runtime_P_Pattern* newMaster, uint8_t newLevel)
{
    master = newMaster;
    level = newLevel;
    if (master) master->shadow = this;
    UpdateSprites();
}

void Slave_PS_Pattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    if (master) master->DrawShadow(part, dst, pitch, level);
}

void Slave_PS_Pattern::GetSize(int32_t* width, int32_t* height)
{
    if (master) {
        master->GetSize(width, height);
    } else {
        *width = 0;
        *height = 0;
    }
}

void Runtime_PA_Pattern::Open(const char* name)
{
    Runtime_P_Pattern::Open(name);
    // A level set before Open is lost; call SetLevel afterwards.
    level = 0x80;
}

void Runtime_PA_Pattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    // CutPatternPart gets the address of dst so that it can move the target along with the clipped
    // corner.
    if (!picture || !CutPatternPart(part, box.width, box.height, &dst, pitch, &inside)) return;
    if (!rendered) Render();
    // The buffer is box.width bytes per row: at width 40, the corner (3, 2) starts at byte 83.
    BlitTranslucent(buffer_.get() + static_cast<size_t>(inside.y) * box.width + inside.x, box.width, dst, pitch,
                    inside.w, inside.h, level);
}

void Runtime_PA_Pattern::SetLevel(uint8_t newLevel)
{
    level = newLevel;
    UpdateSprites();
}

// ShadowedPicture

ShadowedPicture::ShadowedPicture(int32_t newShadowFlag, Fixed newAltitude)
    : shadowFlag(newShadowFlag), altitude(newAltitude)
{
    ShadowOffsetOf(altitude, &shadowX, &shadowY);
}

void ShadowedPicture::TakeAltitude(Fixed newAltitude)
{
    altitude = newAltitude;
    ShadowOffsetOf(altitude, &shadowX, &shadowY);
}

void ShadowedPicture::ShowOn(VSS_System* layer, const char* name, int32_t priority)
{
    picture.Open(name);
    sprite = MakePainterSprite(&picture, true);
    layer->AddSprite(priority, sprite);
    // Any nonzero flag gives a shadow here.
    if (shadowFlag) {
        shadowPattern.Bind(&picture, 0x30);
        shadowSprite = MakePainterSprite(&shadowPattern, true);
        layer->AddSpriteBehind(priority - 1, shadowSprite);
    }
}

void ShadowedPicture::Hide()
{
    DropSprite(shadowSprite);
    DropSprite(sprite);
    // Cleared before Close, so the picture no longer points to the shadow pattern.
    picture.shadow = nullptr;
    picture.Close();
}
