// The factories of behaviours: the movement a unit gets from its map record
// (a path of waypoints, a dive or standing still), which the AI soul and the
// trigger zones use, and the attack an AI soul starts on a target, chosen by
// its flags.
#pragma once

#include <cstdint>

class BehaviorA;
class VOSObject;
struct ThinkBlock;

constexpr const char* kSoulModule = "AI\\soul";
// The attack time limit when the record gives none (in effect, none).
constexpr int32_t kNoAttackTimeLimit = 0x10000000;

// By the record's behaviour kind (+0xE4): 0 a looping path, 1 a path run
// once, 2 a dive, 3 standing still; any other kind is the fatal "Unknown
// behavior!". The path's points are made 16.16 in the record itself while
// its first x is below one pixel. The behaviour data (+0x290: n, n points,
// n waypoint records) must lie inside the record's 16,384-byte view: a
// negative n or data past it is the fatal error naming "<map>.MapObjects".
BehaviorA* MakeMovementBehavior(uint8_t* record);

// By the AI flags: 0x40 the pop-up turret, else 0x20 the climbing attack,
// else the plain one; the time limit is the block's attack time limit
// (0x10000000 steps for none), the give-up distance the parameter record's
// +0x58 and the climb altitude its +0x6C.
BehaviorA* MakeAttackBehavior(uint32_t flags, VOSObject* target, ThinkBlock* block);
