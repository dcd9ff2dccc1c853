// 16.16 fixed-point and angle helpers. Every machine of a lock-step game must
// compute the same bits, so the rules are fixed here once: products go
// through 64 bits and are shifted arithmetically (toward minus infinity),
// divisions truncate toward zero, rounding is (v + 0x8000) >> 16, and sums,
// differences and shifts wrap in 32 bits where the arithmetic is 32-bit.
#pragma once

#include <cstdint>

using Fixed = int32_t;

constexpr Fixed kFixedOne = 0x10000;
constexpr Fixed kFixedHalf = 0x8000;

// ---- Wrapping 32-bit arithmetic ----

constexpr int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// a << n in 32 bits, n from 0 to 31.
constexpr int32_t WrapShl(int32_t a, int n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << n); }

// a / b truncated toward zero; INT32_MIN / -1 wraps to INT32_MIN and a zero
// divisor gives 0 instead of a fault.
constexpr int32_t DivTrunc(int32_t a, int32_t b)
{
    if (b == 0) return 0;
    if (b == -1) return WrapNeg(a);
    return a / b;
}

// ---- 16.16 ----

constexpr Fixed IntToFixed(int32_t v) { return WrapShl(v, 16); }
// The whole part, rounded toward minus infinity.
constexpr int32_t FixedToInt(Fixed v) { return v >> 16; }
// Whole pixels: (v + 0x8000) >> 16, the sum wrapping in 32 bits.
constexpr int32_t FixedRound(Fixed v) { return WrapAdd(v, kFixedHalf) >> 16; }

// (a x b) >> shift with the product in 64 bits; the result keeps its low 32 bits.
constexpr int32_t MulShift(int32_t a, int32_t b, int shift)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> shift);
}
constexpr Fixed FixedMul(Fixed a, Fixed b) { return MulShift(a, b, 16); }
// (a << 16) / b with a 64-bit dividend, truncated toward zero; the result
// keeps its low 32 bits; a zero divisor gives 0.
constexpr Fixed FixedDiv(Fixed a, Fixed b)
{
    if (b == 0) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(a) * kFixedOne) / b);
}

// ---- Angles ----
// 256 steps per turn, counter-clockwise on the screen: 0 is +x, 64 is up
// (-y), 128 is -x, 192 is down. Fine angles use a 24-bit circle: the same 256
// steps in 8.16 fixed point.

constexpr int32_t kAngleSteps = 256;
constexpr int32_t kQuarterTurn = 64;
constexpr int32_t kHalfTurn = 128;
constexpr int32_t kAngle24Circle = 0x1000000;

// value modulo 256, 0 to 255, for any value (-1 gives 255).
constexpr int32_t WrapAngle256(int32_t value) { return value & 0xFF; }
// value modulo 0x1000000, 0 to 0xFFFFFF, for any value.
constexpr int32_t WrapAngle24(int32_t value) { return value & 0xFFFFFF; }
