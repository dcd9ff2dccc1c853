/*
 * Steers a unit by switching bits in its soul's control word and by writing speeds and rates into
 * its object parameters. A path alternates between flying to a point and running that point's
 * action; Act dispatches on the state, and NextPoint is the common way out that picks the next leg
 * or ends the path. A dive goes through down, hold, up and done. Path and dive answer 0 while work
 * is left and 1 once it is over. Their stored forms keep the course but not the progress of a
 * wait, turn or dive.
 */
#include "world/ai/movement_behaviors.h"

#include "engine/vos/vos_system.h"
#include "world/ai/soul.h"
#include "world/core/mission_world.h"
#include "world/core/phys_body.h"
#include "world/core/think_block.h"
#include "world/core/world_services.h"
#include "world/data/game_tables.h"
#include "world/data/world_resource.h"
#include "world/objects/vbase_object.h"
#include "world/painters/vbirth.h"

#include <string>

namespace {

// Puts the value together byte by byte, so neither the alignment of p nor the byte order of the
// machine matters. The shifts are unsigned because a top byte of 128 or more would not fit a
// signed int. Bytes 00 00 03 00 give 0x30000, which is 3.0 in 16.16.
int32_t Word(const uint8_t* p, int offset)
{
    const uint8_t* b = p + offset;
    return static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) |
                                (uint32_t{b[3]} << 24));
}

// Compared with a squared distance: 6 pixels off gives 36 and counts as arrived, 4 across and 5
// down gives 41 and does not.
constexpr int32_t kArrivalSquared = 36;
// A step count, not a flag: WA_STOP is an ordinary wait of 268,435,456 steps.
constexpr int32_t kStopForGood = 0x10000000;
constexpr int32_t kFlashLead = 50;

} // namespace

WaypointRec ReadWaypointRec(const uint8_t* bytes)
{
    WaypointRec r;
    r.word00 = Word(bytes, 0x00);
    r.legSpeed = Word(bytes, 0x04);
    r.word08 = Word(bytes, 0x08);
    r.actionParameter = Word(bytes, 0x0C);
    r.actionTarget = Word(bytes, 0x10);
    r.actionCode = Word(bytes, 0x14);
    r.cruiseAltitude = Word(bytes, 0x18);
    r.climbRate = Word(bytes, 0x1C);
    for (int i = 0; i < 8; ++i) r.rest[i] = Word(bytes, 0x20 + 4 * i);
    return r;
}

// ---- NullBehaviorA ----

BehaviorS* NullBehaviorA::ToStored() { return new NullBehaviorS; }

int32_t NullBehaviorA::Act(ThinkBlock*, Soul*, QueueD** output)
{
    if (output) *output = nullptr;
    return 0;
}

// ---- PathBehaviorA ----

PathBehaviorA::PathBehaviorA(const int32_t* pointData, const WaypointRec* recordData, int32_t count, int32_t loopFlag,
                             const int32_t* startIndex)
    : n(count > 0 ? count : 0), loop(loopFlag)
{
    if (n > 0) {
        points.assign(pointData, pointData + 2 * static_cast<size_t>(n));
        records.assign(recordData, recordData + n);
    }
    // Checked here so that current can index the records later. An empty path gets 0, and Act
    // returns before it reads a record.
    current = startIndex ? *startIndex : 0;
    if (current < 0 || current >= n) current = 0;
}

// The records go along as they are now, with a jump's flashed bit, but of the progress only the
// index does. The resumed path flies to that point again and restarts its action, a wait with its
// full count.
BehaviorS* PathBehaviorA::ToStored()
{
    return new PathBehaviorS(points.data(), records.data(), n, loop, current);
}

void PathBehaviorA::Start(ThinkBlock* block)
{
    started = 1;
    climbState = 0;
    ObjectPars& p = *block->parameters;
    p.At(0x14) = DivTrunc(p.At(0x1C), 2);
    // Steps back so that NextPoint lands on the wanted point and loads its leg. With current 2 it
    // goes to 1 and back to 2; with 0 it goes to -1, which NextPoint takes as coming from the last
    // point.
    current = WrapSub(current, 1);
    NextPoint(block);
}

void PathBehaviorA::NextPoint(ThinkBlock* block)
{
    const int32_t prev = current == -1 ? n - 1 : current;
    current = WrapAdd(current, 1);
    if (current >= n) {
        if (loop) {
            current = 0;
        } else {
            // The index stays on the last point, so it remains valid for ToStored. Act answers 1
            // from the next call on.
            current = n - 1;
            state = FINISHED;
            ClearBits(controlWord, CB_FORWARD | CB_TURN_LEFT | CB_TURN_RIGHT);
            turnState = 0;
            moving = 0;
            climbState = 0;
            return;
        }
    }
    moving = 0;
    turnState = 0;
    ClearBits(controlWord, CB_FORWARD | CB_TURN_LEFT | CB_TURN_RIGHT);
    state = FLY;
    // The speed belongs to the point being left, the climb rates to the point ahead. A leg speed
    // of 0x30000 puts 0x10000 at 0x00. A point without a cruise altitude leaves the climb rates as
    // they were.
    ObjectPars& p = *block->parameters;
    const WaypointRec& left = records[static_cast<size_t>(prev)];
    p.At(0x00) = DivTrunc(left.legSpeed, 3);
    p.At(0x08) = left.legSpeed;
    const WaypointRec& next = records[static_cast<size_t>(current)];
    if (next.cruiseAltitude != 0) {
        p.At(0x2C) = DivTrunc(next.climbRate, 2);
        p.At(0x30) = next.climbRate;
    }
}

void PathBehaviorA::StartAction(ThinkBlock* block, Soul*)
{
    WaypointRec& r = records[static_cast<size_t>(current)];
    const int32_t param = r.actionParameter;
    // How far the heading lies past the target, which is the arc of a left turn; a right turn
    // covers the rest of the circle. Heading 64 and target 32 give 32 to the left and 224 to the
    // right.
    const int32_t d = WrapAngle256(WrapSub(WholeHeading(*block->motion), r.actionTarget));
    ClearBits(controlWord, CB_FORWARD | CB_TURN_LEFT | CB_TURN_RIGHT | CB_UP | CB_DOWN);
    moving = 0;
    turnState = 0;
    climbState = 0;
    ObjectPars& p = *block->parameters;
    int32_t arc = 0;
    switch (r.actionCode) {
    case WA_WAIT_MISSION:
        counter = param;
        state = WAIT_MISSION;
        return;
    case WA_WAIT:
        counter = param;
        state = WAIT;
        return;
    case WA_WAIT_JUMP:
        counter = param;
        state = WAIT_JUMP;
        return;
    case WA_GO_TO:
        // A point the path does not have is broken map data.
        if (param < 1 || param > n)
            BrokenResource(__LINE__, std::string(GetMissionMapName(CurrentMission().missionId)) + ".MapObjects");
        // NextPoint moves on from here in the next step: a parameter of 3 gives index 2, so the
        // unit heads for index 3. A parameter of n gives the last point, after which the path
        // wraps or finishes.
        current = param - 1;
        state = GO_TO;
        return;
    case WA_STOP:
        counter = kStopForGood;
        state = WAIT;
        return;
    case WA_ALTITUDE:
        p.At(0x2C) = DivTrunc(param, 2);
        p.At(0x30) = param;
        state = ALTITUDE;
        return;
    case WA_TURN_RIGHT:
        SetBits(controlWord, CB_TURN_RIGHT);
        turnState = 1;
        arc = 256 - d;
        break;
    default:
        SetBits(controlWord, CB_TURN_LEFT);
        turnState = 2;
        arc = d;
        break;
    }
    // The parameter is the length of the turn in steps, and Fly starts no action when it is 0, so
    // the division holds. An arc of 32 over 16 steps gives a rate of 0x20000.
    const int32_t rate = DivTrunc(WrapShl(arc, 16), param);
    if (rate < 256) {
        p.At(0x1C) = 0;
    } else if (rate == 256) {
        p.At(0x1C) = 256;
    } else {
        p.At(0x14) = DivTrunc(rate, 2);
        p.At(0x1C) = rate;
    }
    state = TURN;
}

void PathBehaviorA::Fly(ThinkBlock* block, Soul* soul)
{
    const PhysBody& body = *block->motion;
    const WaypointRec& r = records[static_cast<size_t>(current)];
    if (r.cruiseAltitude != 0) {
        const int32_t a = FixedRound(block->altitude->x);
        if (a < r.cruiseAltitude) {
            SetBits(controlWord, CB_UP);
            ClearBits(controlWord, CB_DOWN);
            climbState = 1;
        } else if (a > r.cruiseAltitude) {
            SetBits(controlWord, CB_DOWN);
            ClearBits(controlWord, CB_UP);
            climbState = 2;
        } else {
            ClearBits(controlWord, CB_UP | CB_DOWN);
            climbState = 0;
        }
    }
    const int32_t px = points[2 * static_cast<size_t>(current)], py = points[2 * static_cast<size_t>(current) + 1];
    if (SquaredPixelDistance(px, py, body.x, body.y) <= kArrivalSquared) {
        if (r.actionParameter == 0) NextPoint(block);
        else StartAction(block, soul);
        return;
    }
    SetBits(controlWord, CB_FORWARD);
    moving = 1;
    const int32_t b = RelativeBearing(body, px, py);
    // Bearings near 0 are ahead. From straight flight a turn begins only outside 248 to 8, so
    // small errors do not make the unit waver.
    switch (turnState) {
    case 0:
        if (b >= 128 && b < 248) {
            SetBits(controlWord, CB_TURN_RIGHT);
            turnState = 1;
        } else if (b > 8 && b < 128) {
            SetBits(controlWord, CB_TURN_LEFT);
            turnState = 2;
        }
        break;
    // A right turn runs on through 248 to 255 and stops just past 0. It reverses only between 8
    // and 112: at 20 the unit has overshot, while at 120 the point is almost behind and swapping
    // sides would gain nothing. The left turn mirrors this.
    case 1:
        if (b < 8) {
            ClearBits(controlWord, CB_TURN_RIGHT);
            turnState = 0;
        } else if (b > 8 && b < 112) {
            SetBits(controlWord, CB_TURN_LEFT);
            ClearBits(controlWord, CB_TURN_RIGHT);
            turnState = 2;
        }
        break;
    case 2:
        if (b > 248) {
            ClearBits(controlWord, CB_TURN_LEFT);
            turnState = 0;
        } else if (b > 144 && b < 248) {
            SetBits(controlWord, CB_TURN_RIGHT);
            ClearBits(controlWord, CB_TURN_LEFT);
            turnState = 1;
        }
        break;
    default:
        break;
    }
}

void PathBehaviorA::Wait(ThinkBlock* block, Soul* soul)
{
    counter = WrapSub(counter, 1);
    const bool jump = state == WAIT_JUMP;
    PhysBody& body = *block->motion;
    if (jump) {
        WaypointRec& r = records[static_cast<size_t>(current)];
        // The flashed bit makes this happen once per wait, although the counter stays below the
        // lead for many steps.
        if (counter < kFlashLead && (r.actionTarget & kJumpFlashLeaving) && !(r.actionTarget & kJumpLeavingFlashed)) {
            if (VOSObject* self = SoulObject(soul)) new VBirth(self->GetSystem(), body.x, body.y, 1);
            r.actionTarget |= kJumpFlashLeaving | kJumpLeavingFlashed;
        }
    }
    if (counter > 0) return;
    // NextPoint changes current, but the arrival flag belongs to the jump's own record. The mask
    // drops the flashed bit, so a looping path flashes again, and keeps the two flash requests.
    const int32_t left = current;
    if (jump) records[static_cast<size_t>(left)].actionTarget &= 0xFFFF;
    turnState = 0;
    NextPoint(block);
    // If the path ended at this point, the state is FINISHED and the unit stays where it is.
    if (jump && state == FLY) {
        body.x = points[2 * static_cast<size_t>(current)];
        body.y = points[2 * static_cast<size_t>(current) + 1];
        body.changed = 1;
        if (records[static_cast<size_t>(left)].actionTarget & kJumpFlashArrival) {
            if (VOSObject* self = SoulObject(soul)) new VBirth(self->GetSystem(), body.x, body.y, 0);
        }
    }
}

int32_t PathBehaviorA::Act(ThinkBlock* block, Soul* soul, QueueD** output)
{
    // Fetched again in each step because a soul can switch words, as PlayerSoul does when it
    // installs a behaviour.
    controlWord = SoulControlWord(soul, &spare_);
    if (output) *output = nullptr;
    if (n <= 0) return 1;
    if (!started) {
        *controlWord = 0;
        Start(block);
    }
    switch (state) {
    case FLY:
        Fly(block, soul);
        break;
    case TURN: {
        const int32_t d =
            WrapAngle256(WrapSub(WholeHeading(*block->motion), records[static_cast<size_t>(current)].actionTarget));
        // The window of 8 either side of the target keeps a fast turn from stepping over it: at 16
        // per step an exact match could be missed.
        if (d < 8 || d > 248) {
            ClearBits(controlWord, CB_TURN_LEFT | CB_TURN_RIGHT);
            turnState = 0;
            NextPoint(block);
        }
        break;
    }
    case WAIT:
    case WAIT_JUMP:
        Wait(block, soul);
        break;
    case ALTITUDE: {
        const int32_t t = records[static_cast<size_t>(current)].actionTarget;
        const int32_t a = FixedRound(block->altitude->x);
        if (t > a) {
            SetBits(controlWord, CB_UP);
            ClearBits(controlWord, CB_DOWN);
            climbState = 1;
        } else if (t < a) {
            SetBits(controlWord, CB_DOWN);
            ClearBits(controlWord, CB_UP);
            climbState = 2;
        } else {
            ClearBits(controlWord, CB_UP | CB_DOWN);
            climbState = 0;
            NextPoint(block);
        }
        break;
    }
    case FINISHED:
        return 1;
    case WAIT_MISSION: {
        // Here the counter holds a mask, not a countdown. With mask 6, mission state 7 lets the
        // unit go on and 4 does not.
        const auto mask = static_cast<uint32_t>(counter);
        if ((MissionState() & mask) == mask) {
            turnState = 0;
            NextPoint(block);
        }
        break;
    }
    case GO_TO:
        turnState = 0;
        NextPoint(block);
        break;
    default:
        break;
    }
    return 0;
}

PathBehaviorS::PathBehaviorS(const int32_t* pointData, const WaypointRec* recordData, int32_t count, int32_t loopFlag,
                             int32_t index)
    : n(count > 0 ? count : 0), loop(loopFlag), current(index)
{
    if (n > 0) {
        points.assign(pointData, pointData + 2 * static_cast<size_t>(n));
        records.assign(recordData, recordData + n);
    }
}

// The saved index passes through the constructor's range check, as the stored form takes it
// unchecked.
BehaviorA* PathBehaviorS::ToActive()
{
    return new PathBehaviorA(points.data(), records.data(), n, loop, &current);
}

// ---- DiveBehaviorA ----

BehaviorS* DiveBehaviorA::ToStored() { return new DiveBehaviorS(low, high, hold); }

// States 0 and 2 share the code that seeks an altitude, and adding 1 leads to the hold or to the
// end. The first call clears the control word, so no turn or thrust from before carries over.
int32_t DiveBehaviorA::Act(ThinkBlock* block, Soul* soul, QueueD** output)
{
    int32_t* word = SoulControlWord(soul, &spare_);
    if (output) *output = nullptr;
    if (state < 0) {
        *word = 0;
        state = 0;
    }
    const int32_t a = FixedRound(block->altitude->x);
    switch (state) {
    case 0:
    case 2: {
        const int32_t t = state == 0 ? low : high;
        ClearBits(word, CB_UP | CB_DOWN);
        const int32_t gap = WrapSub(a, t);
        // With a target of 10, altitude 13 still descends and 12 counts as reached. The climb bits
        // are already cleared, so the unit is left level.
        if (gap >= -2 && gap <= 2) {
            counter = hold;
            ++state;
        } else {
            SetBits(word, a > t ? CB_DOWN : CB_UP);
        }
        return 0;
    }
    case 1:
        counter = WrapSub(counter, 1);
        if (counter <= 0) state = 2;
        return 0;
    case 3:
        return 1;
    default:
        return 0;
    }
}
