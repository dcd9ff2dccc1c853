/*
 * Integer geometry built on table lookups, with angles of 256 steps to a turn and fractions in
 * 16.16. Directions are folded into one octant, looked up and unfolded by sign. The overlap test
 * first rejects distant pairs by their bounding squares, then looks for corners of each rectangle
 * inside the other. Wider integers are used where products or differences could leave 32 bits.
 */
#include "engine/vos/geometry.h"

namespace {

__extension__ using Int128 = __int128;

// The angle within the octant of the slope num / den, 0 <= num <= den.
int32_t Octant(int64_t num, int64_t den)
{
    // Slope in 1/256 steps: 1 / 2 gives index 128. Equal sides give 256, one past the table, hence
    // the fixed 32. The caller must keep den above 0.
    int64_t q = ((num << 16) / den) >> 8;
    return q > 255 ? 32 : kArctanTable[q];
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

int32_t Shr16(int64_t product) { return static_cast<int32_t>(product >> 16); }

// Whether a corner of b lies inside a, worked in a's own frame.
bool CornerOfBInA(const RotatedRect& a, const RotatedRect& b)
{
    // A shift by 15 is half the size in 16.16: width 10 gives -5.0 on the left and 5.0 on the
    // right.
    const int64_t left = -static_cast<int64_t>(WrapShl(a.width, 15));
    const int64_t top = -static_cast<int64_t>(WrapShl(a.height, 15));
    const int64_t right = left + WrapShl(a.width, 16);
    const int64_t bottom = top + WrapShl(a.height, 16);

    // Turning the offset between the centres back by a's angle makes a's sides parallel to the
    // axes, so plain range checks suffice.
    const int32_t back = WrapAngle256(256 - a.angle);
    int32_t px, py;
    RotateFixed(WrapShl(WrapSub(b.x, a.x), 16), WrapShl(WrapSub(b.y, a.y), 16), &px, &py, Cosine(back), Sine(back));

    const int32_t d = WrapAngle256(b.angle - a.angle);
    const int32_t halfW = WrapShl(b.width, 15);
    const int32_t halfH = WrapShl(b.height, 15);
    int32_t ux, uy, vx, vy;
    // Two rotated half-diagonals are enough, since the opposite corners are their negatives.
    RotateFixed(halfW, halfH, &ux, &uy, Cosine(d), Sine(d));
    RotateFixed(halfW, WrapNeg(halfH), &vx, &vy, Cosine(d), Sine(d));

    const int32_t corners[4][2] = {
        {WrapAdd(px, ux), WrapAdd(py, uy)},
        {WrapSub(px, ux), WrapSub(py, uy)},
        {WrapAdd(px, vx), WrapAdd(py, vy)},
        {WrapSub(px, vx), WrapSub(py, vy)},
    };
    for (const auto& c : corners) {
        // The right and bottom edges are excluded, so a corner exactly on them is outside.
        if (c[0] >= left && c[0] < right && c[1] >= top && c[1] < bottom) return true;
    }
    return false;
}

bool BoundingSquaresApart(const RotatedRect& a, const RotatedRect& b)
{
    // Uses the whole longer side as the reach. A corner is at most about 0.71 of that from the
    // centre, so no overlapping pair is rejected at any angle.
    const int64_t ra = a.width > a.height ? a.width : a.height;
    const int64_t rb = b.width > b.height ? b.width : b.height;
    if (static_cast<int64_t>(a.x) + ra < static_cast<int64_t>(b.x) - rb) return true;
    if (static_cast<int64_t>(b.x) + rb < static_cast<int64_t>(a.x) - ra) return true;
    if (static_cast<int64_t>(a.y) + ra < static_cast<int64_t>(b.y) - rb) return true;
    if (static_cast<int64_t>(b.y) + rb < static_cast<int64_t>(a.y) - ra) return true;
    return false;
}

} // namespace

void InitTrigTables() {}

int32_t DirectionAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int64_t dx = static_cast<int64_t>(x2) - x1;
    const int64_t dy = static_cast<int64_t>(y2) - y1;
    const int64_t ax = Abs64(dx);
    const int64_t ay = Abs64(dy);
    if (ax == 0 && ay == 0) return 0;
    // Above 45 degrees the sides are swapped and the angle is taken from 64, which keeps the slope
    // at 1 or below.
    const int32_t a = ay > ax ? 64 - Octant(ax, ay) : Octant(ay, ax);
    if (dx > 0 && dy < 0) return a;
    if (dx <= 0 && dy <= 0) return 128 - a;
    if (dx <= 0 && dy > 0) return 128 + a;
    // Angles grow from right (0) through negative y (64) to left (128). Due right ends here with a
    // of 0, and the wrap turns 256 into 0.
    return WrapAngle256(256 - a);
}

void RotateFixed(int32_t x, int32_t y, int32_t* outX, int32_t* outY, int32_t c, int32_t s)
{
    *outX = WrapSub(Shr16(static_cast<int64_t>(x) * c), Shr16(static_cast<int64_t>(y) * s));
    *outY = WrapAdd(Shr16(static_cast<int64_t>(x) * s), Shr16(static_cast<int64_t>(y) * c));
}

void RotateByAngle(int32_t x, int32_t y, int32_t angle, int32_t* outX, int32_t* outY)
{
    const int32_t c = Cosine(angle);
    const int32_t s = Sine(angle);
    *outX = WrapAdd(WrapMul(x, c), WrapMul(y, s));
    *outY = WrapSub(WrapMul(y, c), WrapMul(x, s));
}

int32_t SideOfLine(int32_t pointX, int32_t pointY, int32_t lineX, int32_t lineY, int32_t dirX, int32_t dirY,
                   int32_t squaredDistance)
{
    const int64_t px = static_cast<int64_t>(pointX) - lineX;
    const int64_t py = static_cast<int64_t>(pointY) - lineY;
    // The cross product needs 128 bits because a 32-bit by 33-bit product can pass 64. For
    // direction (1, 0) and a point at (3, -5) from the line point, k is 5 and the side is 0.
    const Int128 k = static_cast<Int128>(dirY) * px - static_cast<Int128>(dirX) * py;
    const int32_t side = k > 0 ? 0 : 1;
    if (k > 0xB500 || k < -0xB500) return side;
    const Int128 reach = static_cast<Int128>(squaredDistance) *
                         (static_cast<Int128>(dirX) * dirX + static_cast<Int128>(dirY) * dirY);
    // Compares squares to avoid a root: with k of 5 and direction (1, 0), a squaredDistance of 36
    // gives -1 and 16 gives the side.
    return k * k < reach ? -1 : side;
}

int32_t RotRectsOverlap(const RotatedRect& a, const RotatedRect& b)
{
    if (BoundingSquaresApart(a, b)) return 0;
    // Both directions are needed: a small rectangle within a large one holds none of the large
    // one's corners.
    if (CornerOfBInA(a, b)) return 1;
    if (CornerOfBInA(b, a)) return 1;
    return 0;
}

void BuildRotationTables(RotationTables* tables, int32_t scaleX, int32_t scaleY, int32_t baseAngle,
                         int32_t mirrorX, int32_t mirrorY)
{
    // a1 and a2 drive tables 0 to 3, which multiply by the scale; a3 and a4 start from the negated
    // angle and drive tables 4 to 7, which divide by it. A scaleX of 2.0 doubles tables 0 and 1
    // and halves 4 and 5.
    int32_t a1 = baseAngle;
    int32_t a2 = mirrorY ? WrapAdd(baseAngle, 64) : WrapSub(baseAngle, 64);
    int32_t a3 = WrapNeg(baseAngle);
    int32_t a4 = mirrorY ? WrapSub(64, baseAngle) : WrapSub(-64, baseAngle);
    // Mirroring on just one axis makes the first four tables run backwards; the last four follow
    // mirrorX alone.
    const int32_t step1 = (mirrorX != 0) == (mirrorY != 0) ? 1 : -1;
    const int32_t step2 = mirrorX ? -1 : 1;
    auto divide = [](int32_t value, int32_t scale) {
        return scale ? static_cast<int32_t>(static_cast<int64_t>(value) * kFixedOne / scale) : 0;
    };
    for (int i = 0; i < 256; ++i) {
        a1 = WrapAngle256(a1);
        a2 = WrapAngle256(a2);
        a3 = WrapAngle256(a3);
        a4 = WrapAngle256(a4);
        tables->t[0][i] = Shr16(static_cast<int64_t>(Cosine(a1)) * scaleX);
        tables->t[1][i] = Shr16(static_cast<int64_t>(Sine(a1)) * scaleX);
        tables->t[2][i] = Shr16(static_cast<int64_t>(Cosine(a2)) * scaleY);
        tables->t[3][i] = Shr16(static_cast<int64_t>(Sine(a2)) * scaleY);
        tables->t[4][i] = divide(Cosine(a3), scaleX);
        tables->t[5][i] = divide(Sine(a3), scaleX);
        tables->t[6][i] = divide(Cosine(a4), scaleY);
        tables->t[7][i] = divide(Sine(a4), scaleY);
        a1 += step1;
        a2 += step1;
        a3 += step2;
        a4 += step2;
    }
}

int32_t AtanRatio(int32_t den, int32_t num)
{
    if (den == 0) return 0;
    // On magnitudes: a negative ratio would index before the table.
    const int64_t q = ((Abs64(num) << 16) / Abs64(den)) >> 8;
    return q > 255 ? 32 : kArctanTable[q];
}

int32_t AngleInHalfTurnBelow(int32_t a, int32_t b)
{
    // The wrap carries the difference across 0: a 10 and b 250 give -240, which becomes 16, so the
    // result is 1.
    return WrapAngle256(WrapSub(a, b)) <= 128 ? 1 : 0;
}

int32_t AngleDistance(int32_t a, int32_t b)
{
    // Expects both angles within one turn: 250 and 10 differ by 240, which becomes 16.
    const int64_t d = Abs64(static_cast<int64_t>(a) - b);
    return static_cast<int32_t>(d <= 128 ? d : 256 - d);
}

int32_t AngleInHalfTurnBelow24(int32_t a, int32_t b)
{
    // Same test with 0x1000000 steps to a turn, so 0x800000 is the half turn.
    return WrapAngle24(WrapSub(a, b)) <= 0x800000 ? 1 : 0;
}

int32_t AngleDistance24(int32_t a, int32_t b)
{
    // Angles 0x10000 and 0xFF0000 differ by 0xFE0000, more than half a turn, so the distance is
    // 0x20000.
    const int64_t d = Abs64(static_cast<int64_t>(a) - b);
    return static_cast<int32_t>(d <= 0x800000 ? d : 0x1000000 - d);
}
