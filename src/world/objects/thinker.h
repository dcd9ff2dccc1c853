// The controllers that steer a munition toward a target by writing a
// control word: Thinker keeps the target (linked), its last place and the
// radius beyond which it lets go; GRocket_Thinker is the homing rule of the
// guided rocket, turning toward the target in three turn states.
#pragma once

#include "world/core/vobject_l.h"

#include <cstdint>

class PhysBody;

class Thinker {
public:
    Thinker() = default;
    Thinker(const Thinker&) = delete;
    Thinker& operator=(const Thinker&) = delete;
    virtual ~Thinker() { ReleaseTarget(); }

    // Clears the output word, keeps the target and the squared radius
    // (whole pixels), links to the target and reads its place; the word is
    // kept and not read.
    virtual void SetTarget(VOSObject* newTarget, int32_t newRadiusSquared, int32_t word);
    // The same with another target, the radius and word kept.
    virtual void ChangeTarget(VOSObject* newTarget);
    virtual bool IsTarget(const VOSObject* object) const;
    // Withdraws the link when target and link are both present; no target.
    virtual void ReleaseTarget();
    virtual bool IsDone() const = 0;
    // The bytes CopyState writes.
    virtual int32_t StateSize() const;
    virtual void CopyState(void* destination) const;

    uint32_t* output = nullptr;
    VOSObject* target = nullptr;
    ObjectLink targetLink;
    int32_t targetPlace[3] = {}; // x, y (16.16), heading 0-255
    int32_t radiusSquared = 0;
    int32_t keptWord = 0;
};

enum GRocketTurn : uint32_t {
    kTurnStraight = 0,
    kTurnRight = 1,
    kTurnLeft = 2,
};

class GRocket_Thinker : public Thinker {
public:
    // Also starts straight.
    void SetTarget(VOSObject* newTarget, int32_t newRadiusSquared, int32_t word) override;
    // 1 when there is no target.
    bool IsDone() const override { return target == nullptr; }
    int32_t StateSize() const override;
    void CopyState(void* destination) const override;
    // One step of the homing rule for the body it steers.
    void Think(const PhysBody& body);

    uint32_t turnState = kTurnStraight;
};

// The control word and the turn state after one turn decision for the
// relative angle rel (0-255, target direction minus heading).
void HomingTurn(uint32_t rel, uint32_t* controls, uint32_t* turnState);
