// The motion model of everything that moves in a mission: a 16.16 position,
// an 8.16 heading and up to four movement and four turn contributions that
// are summed every step. Units, munitions, wrecks and mines each own one (a
// unit a second one whose x is its altitude); painters read the last step.
#pragma once

#include <cstdint>

constexpr int32_t MOVE_DIRECTED = 0;
constexpr int32_t MOVE_XY = 1;
constexpr int kMaxMoveEntries = 4;
constexpr int kMaxTurnEntries = 4;

// Parameter words in the order callers pass them:
//   MOVE_DIRECTED: relative flag, angle (8.16), initial speed, target speed,
//                  speed step, lifetime (-1 for ever)
//   MOVE_XY:       target vx, target vy, initial vx, initial vy, x step,
//                  y step, lifetime
struct MoveEntry {
    int32_t kind = MOVE_DIRECTED;
    int32_t params[7] = {};
    // MOVE_DIRECTED: the current speed; MOVE_XY: the current x velocity.
    int32_t current1 = 0;
    // MOVE_XY: the current y velocity; 0 for MOVE_DIRECTED.
    int32_t current2 = 0;
};

// Parameter words: target rate (8.16 per step), rate step, lifetime.
struct TurnEntry {
    int32_t targetRate = 0;
    int32_t rateStep = 0;
    int32_t lifetime = 0;
    int32_t currentRate = 0;
};

class PhysBody {
public:
    PhysBody() = default;
    PhysBody(const PhysBody& other) { *this = other; }
    // Copies the whole motion state except the changed flag of this body.
    PhysBody& operator=(const PhysBody& source);
    virtual ~PhysBody() = default;

    // The new handle, or -1 when four entries are in use.
    int32_t AddDirMove(const int32_t params[6]);
    int32_t AddXYMove(const int32_t params[7]);
    void SetDirMove(int32_t handle, const int32_t params[6]);
    void SetXYMove(int32_t handle, const int32_t params[7]);
    void GetDirMove(int32_t handle, int32_t params[6]) const;
    void GetXYMove(int32_t handle, int32_t params[7]) const;
    // The entry keeps its present absolute direction and no longer follows
    // the heading.
    void FreezeDirection(int32_t handle);
    void RemoveMove(int32_t handle);
    int32_t AddTurn(const int32_t params[3]);
    void SetTurn(int32_t handle, const int32_t params[3]);
    void GetTurn(int32_t handle, int32_t params[3]) const;
    void RemoveTurn(int32_t handle);

    // One simulation step; 1 when the position or heading changed or the
    // changed flag was set, else 0. Clears the changed flag.
    int32_t Step();
    // The last displacement in the body's own frame: forward along the
    // heading, side negative toward heading + 64.
    void LocalVelocity(int32_t* forward, int32_t* side) const;

    int32_t changed = 1;
    MoveEntry moves[kMaxMoveEntries] = {};
    TurnEntry turns[kMaxTurnEntries] = {};
    int32_t moveHandles[kMaxMoveEntries] = {};
    int32_t turnHandles[kMaxTurnEntries] = {};
    int32_t lastMoveHandle = 0;
    int32_t lastTurnHandle = 0;
    int32_t moveCount = 0;
    int32_t turnCount = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dturn = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t heading = 0; // 0 to 0xFFFFFF

private:
    int FindMove(int32_t handle) const;
    int FindTurn(int32_t handle) const;
    void RemoveMoveAt(int index);
    void RemoveTurnAt(int index);
};
