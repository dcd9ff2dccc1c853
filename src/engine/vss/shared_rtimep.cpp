/*
 * Keeps a list of the loaded picture records so that a zoom change can rescale them in place;
 * patterns showing them must refresh afterwards to measure new boxes.
 */
#include "engine/vss/shared_rtimep.h"

#include <algorithm>
#include <new>

// Done here because virtual calls made from a base destructor no longer reach this class's
// FreeData.
SharedRTimeP::~SharedRTimeP() { FreeEveryItemData(); }

uint32_t SharedRTimeP::Load(const char* name, void* record, uint32_t resolutionFlag)
{
    auto* picture = new (record) RuntimePicture{};
    uint32_t charged = LoadRuntimePicture(name, picture, scaleX, scaleY, resolutionFlag);
    pictures_.push_back(picture);
    return charged;
}

void SharedRTimeP::FreeData(void* record)
{
    auto* picture = static_cast<RuntimePicture*>(record);
    pictures_.erase(std::remove(pictures_.begin(), pictures_.end(), picture), pictures_.end());
    FreeRuntimePicture(picture);
}

void SharedRTimeP::SetScale(Fixed x, Fixed y)
{
    scaleX = x;
    scaleY = y;
    for (RuntimePicture* p : pictures_) {
        if (p->fixedScale) continue;
        p->scaleX = EffectiveScale(p->baseScaleX, x);
        p->scaleY = EffectiveScale(p->baseScaleY, y);
        BuildPictureTables(p, p->scaleX, p->scaleY);
    }
}
