// The invisible placeholder a player's soul moves into when its ship is
// destroyed: it keeps the soul thinking every step until the soul has a new
// ship, then removes itself.
#pragma once

#include "engine/vos/vos_system.h"

class Soul;

class VDummy : public VOSObject {
public:
    VDummy(VOS_System* system, Soul* soul);

    void PreStep() override {}
    // The soul thinks without a block; once it answers 1 it has moved on.
    void Step() override;
    void OnInsert() override {}
    // Releases a soul still held.
    void OnRemove() override;
    ~VDummy() override;

    Soul* soul = nullptr;
};
