// The mission trigger spot of map kind 9: once the mission state holds its
// required bits it waits for an object of its class to enter its rectangle
// (or, as a timer spot, for its delay to run out), then reports its state
// bits and shows a mission message. It may show a picture, follow a map
// object and be one of several alternatives of which one survives.
#pragma once

#include "engine/vos/vos_system.h"
#include "world/core/vobject_l.h"
#include "world/painters/overlay_painters.h"

#include <cstdint>

class ObjectSensor;
class Soul;
class VStatusBar;
struct ObjectPars;

enum SpotFlags : uint32_t {
    SPOT_PICTURE = 0x01,
    SPOT_MARKER = 0x02,
    SPOT_SHADOW = 0x04,
    SPOT_KEEP_PICTURE = 0x08,
    SPOT_TIMER = 0x10,
};

// The required state once a device is active: its activation does not
// repeat unless the mission state holds bits 0 to 27.
constexpr uint32_t kActivatedSentinel = 0x0FFFFFFF;
constexpr int32_t kCountdownIdle = -100;

// Whether alternative `index` of n survives the draw made at insertion: 0
// keep, 1 remove (n 0: keep).
int32_t DrawAlternative(int32_t index, int32_t n);
// Whether a countdown lies in its firing window, -99 to 0.
inline bool CountdownFires(int32_t countdown) { return countdown >= -99 && countdown <= 0; }

class VSpot : public VOSObject {
public:
    VSpot(VOS_System* system, const uint8_t* record);

    void PreStep() override;
    void Step() override;
    void OnInsert() override;
    void OnRemove() override;

    BonusPainter* picture = nullptr;
    ObjectSensor* sensor = nullptr;
    int32_t triggerClass = 0;
    uint32_t requiredState = 0;
    int32_t stateBits = 0;
    uint32_t flags = 0;
    int32_t delayOrPicture = 0;
    int32_t alternativeIndex = 0;
    int32_t alternativeResult = 0;
    BonusPlace display;
    int32_t width = 0;
    int32_t height = 0;
    int32_t timerCountdown = kCountdownIdle;
    int32_t entryCountdown = kCountdownIdle;
    int32_t triggerDelay = 0;
    int32_t messageNumber = 0;
    int32_t messageKind = 0;
    int32_t messageDuration = 0;
    int32_t messageFlags = 0;
    int32_t messageObjectId = 0;
    int32_t followId = 0;
    ObjectLink followed;
    VStatusBar* recordedBar = nullptr;

private:
    void Activate();
    void Report(VStatusBar* bar);
    void RemovePicture();
    bool activated_ = false;
};

// Asks the system for the object of that id (OM_FIND_ID to all); null for
// none.
VOSObject* FindObjectById(VOS_System* system, int32_t id);

VOSObject* BuildSpot(VOS_System* system, uint8_t* record, const ObjectPars* pars, Soul* soul);
