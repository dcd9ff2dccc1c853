// What controls an object: the Soul base every soul derives from, the
// controls record a soul hands its object (SM_CONTROLS), the ThinkBlock an
// armed unit gives its soul every step, and the soul message codes. The
// units call Think each step; the game flow reaches the players' craft only
// through these messages.
#pragma once

#include <cstdint>

class ObjectSensor;
class ObjectBody;
class PhysBody;
class VOSObject;
class VStatusBar;
struct FrameMatrix;
struct ObjectPars;
struct OWPPars;

enum SoulMessage : int32_t {
    SM_COMMAND = 1,          // a GameCommand code
    SM_GET_CAMERA = 2,       // int32_t[3]: x, y (16.16), heading 0-255
    SM_CONTROLS = 3,         // answer: SoulControls*
    SM_GET_TARGET = 4,       // answer: VOSObject* or null
    SM_GET_SCORE = 5,        // int32_t[2]: kills, score
    SM_GET_STATUS = 6,       // HudStatus*
    SM_NOTIFY = 7,           // the attacker; answer 1 when the hit is taken
    SM_SET_VIEW_LINK = 8,    // 0 or 1
    SM_GET_POSITION = 9,     // int32_t[2]
    SM_SET_BEHAVIOR = 10,    // a BehaviorA
    SM_GET_CONTROL_WORD = 11,
    SM_GET_COMMANDS = 12,
    SM_IS_HOSTILE = 13,      // an object
    SM_FLAGS = 14,
    SM_OBJECT = 15,
};

constexpr int kSoulNameSize = 33;

// The controls a soul gives its object; the object keeps a pointer to it.
struct SoulControls {
    int32_t playerIndex = -1;         // -1: no player's soul
    char name[kSoulNameSize] = {};    // the player's name; empty for an AI soul
    int32_t* controlWord = nullptr;   // the ControlBits word the object reads each step
    VStatusBar* statusBar = nullptr;  // the local player's bar, else null
};

constexpr int kMaxCollisionParts = 4;

// The block of an armed unit that its soul reads and writes (layout of the
// unit; souls use the fields named in their comments).
struct ThinkBlock {
    ObjectPars* parameters = nullptr; // the working ORP block
    OWPPars* weapons = nullptr;
    FrameMatrix* frameMatrix = nullptr;
    PhysBody* motion = nullptr;       // x, y 16.16, heading 8.16
    PhysBody* altitude = nullptr;     // x is the altitude, 16.16
    int32_t health = 0;               // 16.16
    int32_t maxHealth = 0;
    int32_t scoreValue = 0;
    uint32_t hostileMask = 0;
    uint32_t sideBits = 0;
    int32_t soulParams[8] = {};       // record +0xA8 to +0xC4
    // The collision part table: a part whose flag is 0 has its sensor's new
    // contacts read (or dropped) by the soul every step.
    int32_t partCount = 0;
    int32_t partKinds[kMaxCollisionParts] = {};
    int32_t partFlags[kMaxCollisionParts] = {};
    ObjectSensor* partSensors[kMaxCollisionParts] = {};
    ObjectBody* partBodies[kMaxCollisionParts] = {};
    // Weapon state.
    int32_t gunSlot = 0;
    int32_t rocketSlot = 0;
    int32_t rocketFireMode = 0;
    int32_t rocketCounter = 0;
    int32_t rocketInterval = 0;
    int32_t launcherSide = 0;
    int32_t gunCounter = 0;
    int32_t gunInterval = 0;
    int32_t muzzleSide = 0;
};

class Soul {
public:
    Soul() = default;
    Soul(const Soul&) = delete;
    Soul& operator=(const Soul&) = delete;
    virtual ~Soul() = default;

    // Takes the object; a non-null one is sent OM_SET_SOUL with this soul.
    // Overrides do their own work first and then call this one.
    virtual void Attach(VOSObject* target);
    // Deletes the soul; overrides free what they own first, then call this.
    virtual void Release();
    // One step of control: drains the new contacts of the parts whose flag
    // is 0, then answers 0 while health is above 0; otherwise releases
    // itself and answers 1 (the soul is gone then). A null block: 0.
    virtual int32_t Think(ThinkBlock* block);
    // Soul messages: SM_SET_VIEW_LINK is passed to the object as
    // OM_SET_VIEW_LINK; every code answers 0.
    virtual intptr_t HandleMessage(int32_t code, intptr_t argument);

    VOSObject* object = nullptr; // null before the first attach
};

// Soul::Release of a soul that may be null.
inline void ReleaseSoul(Soul* soul)
{
    if (soul) soul->Release();
}
