// The behaviours a soul runs once per step to steer its unit: the active
// form (BehaviorA) that runs and the stored form (BehaviorS) that keeps what
// is needed to start it again, the behaviour messages, and the small sums
// every behaviour shares (whole pixels, squared distances, bearings and the
// single-bit writes of the control word). All of it is simulation.
#pragma once

#include "common/fixed.h"

#include <cstdint>

class PhysBody;
class Queue;
class QueueD;
class Soul;
class VOSObject;
struct HudStatus;
struct ThinkBlock;

enum BehaviorMessage : int32_t {
    BM_FILL_HUD = 1,   // BehaviorHudRequest*: the eyes fill their cockpit words
    BM_GET_TARGET = 2, // the behaviour's current target object or null
};

enum BehaviorKind : int32_t {
    BK_MOVEMENT = 1,
    BK_ATTACK = 2,
    BK_EYES = 4,
    BK_NONE = 5,
};

// BM_FILL_HUD's argument.
struct BehaviorHudRequest {
    Soul* soul = nullptr;
    VOSObject* object = nullptr;
    HudStatus* status = nullptr;
};

class BehaviorS;

class BehaviorA {
public:
    BehaviorA() = default;
    BehaviorA(const BehaviorA&) = delete;
    BehaviorA& operator=(const BehaviorA&) = delete;
    virtual ~BehaviorA() = default;
    // A new stored form that resumes this behaviour; the caller then deletes
    // the active form.
    virtual BehaviorS* ToStored() = 0;
    // One step: 0 running, 1 finished, 2 (the eyes) targets seen. The output,
    // when not null, receives the eyes' queue of seen objects, else null.
    virtual int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) = 0;
    virtual int32_t Kind() const = 0;
    virtual intptr_t HandleMessage(int32_t code, intptr_t argument)
    {
        (void)code;
        (void)argument;
        return 0;
    }
};

class BehaviorS {
public:
    BehaviorS() = default;
    BehaviorS(const BehaviorS&) = delete;
    BehaviorS& operator=(const BehaviorS&) = delete;
    virtual ~BehaviorS() = default;
    // A new active form; the caller then deletes the stored form.
    virtual BehaviorA* ToActive() = 0;
    // The kind of the active form.
    virtual int32_t Kind() const = 0;
    virtual int32_t Unused() const { return 0; }
};

// round(x1 - x2)^2 + round(y1 - y2)^2: differences wrap in 32 bits, the
// squares are summed in 64.
int64_t SquaredPixelDistance(Fixed x1, Fixed y1, Fixed x2, Fixed y2);
// The body's heading in 0 to 255.
int32_t WholeHeading(const PhysBody& body);
// The bearing of (px, py) from the body, 0 straight ahead, growing to the
// left: WrapAngle256(DirectionAngle(round x, round y, round px, round py) -
// round heading).
int32_t RelativeBearing(const PhysBody& body, Fixed px, Fixed py);
// The object's OM_GET_TARGET position (16.16); false when it answers 0.
bool TargetPosition(VOSObject* object, Fixed* x, Fixed* y);

// The soul's control word (SM_GET_CONTROL_WORD); a soul without one gives
// the spare word, so that a behaviour never writes through null.
int32_t* SoulControlWord(Soul* soul, int32_t* spare);
VOSObject* SoulObject(Soul* soul);
uint32_t SoulFlags(Soul* soul);

inline void SetBits(int32_t* word, int32_t bits) { *word |= bits; }
inline void ClearBits(int32_t* word, int32_t bits) { *word &= ~bits; }
