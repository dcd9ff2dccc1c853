// A soul the object factory attached to a device that has no use for it
// (a record of kind 7 or 19 to 21 asking for an AI soul): the device keeps
// it from OM_SET_SOUL and releases it when it goes.
#pragma once

#include "world/ai/soul.h"

#include <cstdint>

class KeptSoul {
public:
    KeptSoul() = default;
    KeptSoul(const KeptSoul&) = delete;
    KeptSoul& operator=(const KeptSoul&) = delete;
    ~KeptSoul() { Release(); }

    // A new soul replaces (and releases) the one kept.
    void Take(intptr_t argument)
    {
        auto* next = reinterpret_cast<Soul*>(argument);
        if (next == soul_) return;
        Release();
        soul_ = next;
    }
    void Release()
    {
        Soul* s = soul_;
        soul_ = nullptr;
        ReleaseSoul(s);
    }

private:
    Soul* soul_ = nullptr;
};
