// Integer geometry on the 256-step angle circle: the cosine, sine and
// arctangent tables, the direction of a vector, 16.16 rotations, the
// side-of-line test, the overlap of two rotated rectangles and the per-angle
// tables of the rotated view. Everything is computed in integers from the
// tables, so it is the same on every machine.
#pragma once

#include "common/fixed.h"

#include <cstdint>

// Cosine (0 to 255) and, directly behind it, sine (256 to 511), in 16.16.
// The values are not exactly symmetric: cosine[128] is -65535, sine[1] 1608
// and sine[255] -1607.
extern const int32_t kTrigTable[512];
// arctangent[i]: the angle of the slope i / 256, 0 to 32.
extern const uint8_t kArctanTable[256];

inline const int32_t* CosineTable() { return kTrigTable; }
inline const int32_t* SineTable() { return kTrigTable + 256; }
inline int32_t Cosine(int32_t angle) { return kTrigTable[WrapAngle256(angle)]; }
inline int32_t Sine(int32_t angle) { return kTrigTable[256 + WrapAngle256(angle)]; }

// The tables are constants; the start-up call is kept for the order of the
// game's start and does nothing.
void InitTrigTables();

// Direction 0 to 255 of the vector from (x1, y1) to (x2, y2); 0 for a zero
// vector. Worked in 64 bits, so any two points give their true octant.
int32_t DirectionAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// out x = (x c >> 16) - (y s >> 16), out y = (x s >> 16) + (y c >> 16), each
// product in 64 bits; (c, s) a cosine and sine pair in 16.16.
void RotateFixed(int32_t x, int32_t y, int32_t* outX, int32_t* outY, int32_t c, int32_t s);
// By minus the angle, unshifted 32-bit products: out x = x c + y s,
// out y = y c - x s (whole-number inputs give 16.16 results).
void RotateByAngle(int32_t x, int32_t y, int32_t angle, int32_t* outX, int32_t* outY);

// With p = point - line point and k = dy px - dx py: -1 when k squared is
// below squaredDistance x (dx squared + dy squared), that is when the point
// lies nearer the line than the square root of squaredDistance; otherwise 0
// for k above 0 and 1 for k of 0 or below. A point with |k| above 0xB500
// counts as off the line and only its side is returned.
int32_t SideOfLine(int32_t pointX, int32_t pointY, int32_t lineX, int32_t lineY, int32_t dirX, int32_t dirY,
                   int32_t squaredDistance);

// The data of a rotated-rectangle shape.
struct RotatedRect {
    int32_t x = 0; // centre
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t angle = 0; // 0 to 255
};

// 1 when a corner of one rectangle lies inside the other, else 0. Two thin
// rectangles that cross without either holding a corner of the other are
// not found.
int32_t RotRectsOverlap(const RotatedRect& a, const RotatedRect& b);

// The eight per-angle tables T0 to T7 of the rotated view.
struct RotationTables {
    int32_t t[8][256];
};
// scaleX and scaleY are 16.16 and must not be 0 (a zero scale leaves
// tables 4 to 7 at 0).
void BuildRotationTables(RotationTables* tables, int32_t scaleX, int32_t scaleY, int32_t baseAngle,
                         int32_t mirrorX, int32_t mirrorY);

// Library functions the game itself does not call.
// 0 for den 0; else arctangent of ((num << 16) / den) >> 8, 32 above 255.
int32_t AtanRatio(int32_t den, int32_t num);
// 1 when b lies in the half turn from a - 128 to a (both ends included).
int32_t AngleInHalfTurnBelow(int32_t a, int32_t b);
// |a - b| when at most a half turn, else a full turn minus it.
int32_t AngleDistance(int32_t a, int32_t b);
int32_t AngleInHalfTurnBelow24(int32_t a, int32_t b);
int32_t AngleDistance24(int32_t a, int32_t b);
