/*
 * Owns a soul and lets it think each step; when it answers 1 the pointer is dropped before
 * Remove(), so OnRemove does not release it.
 */
#include "world/objects/devices/vdummy.h"

#include "world/ai/soul.h"

VDummy::VDummy(VOS_System* system, Soul* newSoul) : VOSObject(system), soul(newSoul) {}

VDummy::~VDummy()
{
    // Deleted before its insertion: the soul still goes.
    ReleaseSoul(soul);
}

void VDummy::Step()
{
    if (!soul) return;
    if (soul->Think(nullptr) == 1) {
        soul = nullptr;
        Remove();
    }
}

void VDummy::OnRemove()
{
    ReleaseSoul(soul);
    soul = nullptr;
}
