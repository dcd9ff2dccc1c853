#include "world/painters/painter_patterns.h"

#include "engine/vss/blitters.h"
#include "engine/vss/spr_pattern_part.h"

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
    level = 0x80;
}

void Runtime_PA_Pattern::Draw(const RectXYWH& part, uint8_t* dst, int32_t pitch)
{
    RectXYWH inside;
    if (!picture || !CutPatternPart(part, box.width, box.height, &dst, pitch, &inside)) return;
    if (!rendered) Render();
    BlitTranslucent(buffer_.get() + static_cast<size_t>(inside.y) * box.width + inside.x, box.width, dst, pitch,
                    inside.w, inside.h, level);
}

void Runtime_PA_Pattern::SetLevel(uint8_t newLevel)
{
    level = newLevel;
    UpdateSprites();
}
