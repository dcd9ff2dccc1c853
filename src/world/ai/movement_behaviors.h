// The movement behaviours a unit gets from its map record: standing still
// (NullBehaviorA), flying a path of waypoints with actions at the points
// (PathBehaviorA) and diving to a low altitude and climbing back
// (DiveBehaviorA), each with its stored form. The AI soul stores its
// movement while it fights and resumes it afterwards.
#pragma once

#include "world/ai/behavior.h"

#include <cstdint>
#include <vector>

constexpr int32_t kWaypointRecSize = 64;

// Action codes of a waypoint (any other code turns left on the spot).
enum WaypointAction : int32_t {
    WA_TURN_RIGHT = -1,
    WA_WAIT = -3,
    WA_ALTITUDE = -4,
    WA_WAIT_MISSION = -5,
    WA_WAIT_JUMP = -6,
    WA_GO_TO = -7,
    WA_STOP = -8,
};

// One point's record, 64 bytes in the map record after the points.
struct WaypointRec {
    int32_t word00 = 0;
    int32_t legSpeed = 0;       // +0x04 16.16, the leg that starts here
    int32_t word08 = 0;
    int32_t actionParameter = 0; // +0x0C 0: no action
    int32_t actionTarget = 0;   // +0x10 heading, altitude or jump flags
    int32_t actionCode = 0;     // +0x14
    int32_t cruiseAltitude = 0; // +0x18 whole units, 0: keep
    int32_t climbRate = 0;      // +0x1C 16.16
    int32_t rest[8] = {};       // +0x20 to +0x3F
};

// Reads one record from 64 little-endian bytes.
WaypointRec ReadWaypointRec(const uint8_t* bytes);

// Bits of a jump's action target.
constexpr int32_t kJumpFlashLeaving = 0x1;
constexpr int32_t kJumpFlashArrival = 0x2;
constexpr int32_t kJumpLeavingFlashed = 0x80000;

class NullBehaviorA : public BehaviorA {
public:
    BehaviorS* ToStored() override;
    int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) override;
    int32_t Kind() const override { return BK_NONE; }
};

class NullBehaviorS : public BehaviorS {
public:
    BehaviorA* ToActive() override { return new NullBehaviorA; }
    int32_t Kind() const override { return BK_NONE; }
};

class PathBehaviorA : public BehaviorA {
public:
    enum State : int32_t {
        FLY = 1,
        TURN = 2,
        WAIT = 7,
        ALTITUDE = 9,
        FINISHED = 10,
        WAIT_MISSION = 11,
        WAIT_JUMP = 12,
        GO_TO = 13,
    };

    // points: n pairs x, y (16.16); records: n waypoint records; both are
    // copied. startIndex null starts at point 0. A path without points, or
    // a start index outside it, finishes (n <= 0) or starts at 0.
    PathBehaviorA(const int32_t* points, const WaypointRec* records, int32_t n, int32_t loop,
                  const int32_t* startIndex);
    BehaviorS* ToStored() override;
    int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) override;
    int32_t Kind() const override { return BK_MOVEMENT; }

    void Start(ThinkBlock* block);
    void NextPoint(ThinkBlock* block);
    void StartAction(ThinkBlock* block, Soul* soul);

    int32_t n = 0;
    std::vector<int32_t> points;
    std::vector<WaypointRec> records;
    int32_t loop = 0;
    int32_t current = 0;
    int32_t turnState = 0; // 0 none, 1 right, 2 left
    int32_t moving = 0;
    int32_t unused = 0;
    int32_t climbState = 0; // 0 level, 1 climbing, 2 descending
    int32_t counter = 0;
    int32_t started = 0;
    int32_t state = 0;
    int32_t* controlWord = nullptr;

private:
    void Fly(ThinkBlock* block, Soul* soul);
    void Wait(ThinkBlock* block, Soul* soul);
    int32_t spare_ = 0;
};

class PathBehaviorS : public BehaviorS {
public:
    PathBehaviorS(const int32_t* points, const WaypointRec* records, int32_t n, int32_t loop, int32_t current);
    BehaviorA* ToActive() override;
    int32_t Kind() const override { return BK_MOVEMENT; }

    int32_t n = 0;
    std::vector<int32_t> points;
    std::vector<WaypointRec> records;
    int32_t loop = 0;
    int32_t current = 0;
};

class DiveBehaviorA : public BehaviorA {
public:
    // Altitudes in whole units, the hold in steps.
    DiveBehaviorA(int32_t low, int32_t high, int32_t hold) : low(low), high(high), hold(hold) {}
    BehaviorS* ToStored() override;
    int32_t Act(ThinkBlock* block, Soul* soul, QueueD** output) override;
    int32_t Kind() const override { return BK_MOVEMENT; }

    int32_t low = 0;
    int32_t high = 0;
    int32_t hold = 0;
    int32_t state = -1; // 0 down, 1 hold, 2 up, 3 done
    int32_t counter = 0;

private:
    int32_t spare_ = 0;
};

class DiveBehaviorS : public BehaviorS {
public:
    DiveBehaviorS(int32_t low, int32_t high, int32_t hold) : low(low), high(high), hold(hold) {}
    BehaviorA* ToActive() override { return new DiveBehaviorA(low, high, hold); }
    int32_t Kind() const override { return BK_MOVEMENT; }

    int32_t low = 0;
    int32_t high = 0;
    int32_t hold = 0;
};
