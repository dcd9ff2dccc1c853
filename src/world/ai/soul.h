// The controller of one game object: the base of the player's, the AI's and
// the wreck's souls, the controls record it gives its object and the soul
// message codes. Objects and souls live on the game thread only.
#pragma once

#include <cstdint>

class VOSObject;
class VStatusBar;
struct ThinkBlock;

enum SoulMessage : int32_t {
    SM_COMMAND = 1,
    SM_GET_CAMERA = 2,
    SM_CONTROLS = 3,
    SM_GET_TARGET = 4,
    SM_GET_SCORE = 5,
    SM_GET_STATUS = 6,
    SM_NOTIFY = 7,
    SM_SET_VIEW_LINK = 8,
    SM_GET_POSITION = 9,
    SM_SET_BEHAVIOR = 10,
    SM_GET_CONTROL_WORD = 11,
    SM_GET_COMMANDS = 12,
    SM_IS_HOSTILE = 13,
    SM_FLAGS = 14,
    SM_OBJECT = 15,
};

constexpr int kSoulNameSize = 33;

// What a soul gives its object (SM_CONTROLS).
struct SoulControls {
    int32_t playerIndex = -1; // -1: no player's
    char name[kSoulNameSize] = {};
    int32_t* controlWord = nullptr; // the ControlBits the object reads
    VStatusBar* statusBar = nullptr; // the local player's only
};

class Soul {
public:
    Soul() = default;
    Soul(const Soul&) = delete;
    Soul& operator=(const Soul&) = delete;
    virtual ~Soul() = default;
    // Stores the object; a non-null one is sent OM_SET_SOUL with this soul.
    virtual void Attach(VOSObject* object);
    // Deletes the soul.
    virtual void Release();
    // One step of control: the contacts of the parts whose flag is 0 are
    // drained; with health above 0 the answer is 0, else the soul releases
    // itself and answers 1.
    virtual int32_t Think(ThinkBlock* block);
    // The base answers only SM_SET_VIEW_LINK (passing it on as
    // OM_SET_VIEW_LINK to its object) and gives 0 for every code.
    virtual intptr_t HandleMessage(int32_t code, intptr_t argument);

    VOSObject* object = nullptr;
};

// Release through a possibly null soul.
inline void ReleaseSoul(Soul* soul)
{
    if (soul) soul->Release();
}
