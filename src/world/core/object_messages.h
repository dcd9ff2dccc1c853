// The codes of the messages that objects send one another through
// VOSObject::HandleMessage, and their argument records. A handler answers 0
// for a code it does not know.
#pragma once

#include <cstdint>

enum ObjectMessage : int32_t {
    OM_GET_TARGET = 3,         // int32_t[3]: x, y (16.16), heading 0-255
    OM_GET_POSITION = 4,       // int32_t[2]: last step's dx, dy (16.16)
    OM_SET_TARGET = 5,         // int32_t[3]: x, y, heading 0-255
    OM_GET_MEDIUM = 6,
    OM_GET_SIDE = 8,
    OM_GET_HOSTILE_MASK = 9,
    OM_GET_ATTACKER = 10,
    OM_ADDLINK = 11,           // int32_t*: the holder's link word
    OM_REMOVELINK = 12,        // int32_t*: the same word
    OM_SET_SOUL = 13,
    OM_SET_INPUT = 14,
    OM_TO_SOUL = 15,
    OM_CHEAT = 16,
    OM_GET_BURST_KIND = 18,
    OM_GET_SCORE_VALUE = 19,
    OM_GET_ORP_PAIR = 20,      // int32_t[2]: body width, height
    OM_GET_TARGET_PICTURE = 21,
    OM_HIT = 22,
    OM_GET_HEALTH = 23,        // int32_t[2]: maximum, health (16.16)
    OM_GET_ALTITUDE = 24,      // answer: the altitude in whole units
    OM_GET_BONUS = 25,
    OM_TAKE_BONUS = 26,
    OM_SHOW_LIFEBAR = 27,
    OM_UPDATE_LABEL = 28,
    OM_KILL_CREDIT = 29,
    OM_GET_SCORE = 30,
    OM_SET_SCORE = 31,
    OM_SELECT_GUN = 32,
    OM_SELECT_ROCKET = 33,
    OM_SET_FIRE_MODE = 34,
    OM_GET_STATUS = 38,
    OM_GET_ORP = 39,
    OM_GET_FRAME_MATRIX = 40,
    OM_GET_THINK_BLOCK = 41,
    OM_GET_RECORD_ID = 42,
    OM_SET_TARGET_IF = 43,
    OM_GET_LOCK_CLASS = 44,
    OM_GET_NAME = 45,
    OM_SET_VIEW_LINK = 46,
    OM_RESTORE_ORP = 47,
    OM_GET_CONTROLS = 48,
    OM_SHRINK_PARTS = 49,
    OM_FIND_ID = 50,
    OM_SET_ID = 51,
    OM_GET_PART_FLAGS = 52,
    OM_GET_HULL = 53,

    // Links held by what one machine alone shows (its status bar): the same
    // records as OM_ADDLINK and OM_REMOVELINK, kept apart from the 64 link
    // words of the simulation so that every machine refuses the same links.
    OM_ADDLINK_LOCAL = 0x10000B,
    OM_REMOVELINK_LOCAL = 0x10000C,
};

// OM_FIND_ID's record: the id asked for and the object that has it.
struct FindIdRecord {
    int32_t id = 0;
    class VOSObject* object = nullptr;
};
