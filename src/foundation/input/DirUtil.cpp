/*
 * Pure conversions with no shared state: directions map to vectors and degrees by fixed tables,
 * and degrees map back by sectors. Angles are not wrapped, so callers pass them within half a turn
 * either way, as DirToDeg returns them.
 */
#include "foundation/input/DirUtil.h"

#include <array>
#include <cmath>

namespace qz::input {
namespace {

// Clockwise from up.
constexpr std::array<Dir8, 8> rotateTable = {Dir8::Up,   Dir8::UpRight,  Dir8::Right, Dir8::DownRight,
                                             Dir8::Down, Dir8::DownLeft, Dir8::Left,  Dir8::UpLeft};

bool In(float deg, float above, float upTo) {
    return deg > above && deg <= upTo;
}

}  // namespace

engine::Vec2 DirUtil::DirToVector(Dir8 dir) {
    switch (dir) {
        case Dir8::Up: return {0, 1};
        case Dir8::Down: return {0, -1};
        case Dir8::Left: return {-1, 0};
        case Dir8::Right: return {1, 0};
        // Diagonals are rounded to 0.7, giving a length of about 0.99 rather than exactly 1.
        case Dir8::UpLeft: return {-0.7f, 0.7f};
        case Dir8::UpRight: return {0.7f, 0.7f};
        case Dir8::DownLeft: return {-0.7f, -0.7f};
        case Dir8::DownRight: return {0.7f, -0.7f};
        // Values outside the eight directions give up here, whereas DirToDeg gives them 0, the
        // angle of Right.
        default: return {0, 1};
    }
}

engine::Vec2 DirUtil::DegToVector(float deg) {
    float rad = deg * engine::Math::Deg2Rad;
    return engine::Math::Normalized(engine::Vec2{std::cos(rad), std::sin(rad)});
}

// The cast relies on both enums numbering the four straight directions alike, from 0 to 3.
// Diagonals have no four-way counterpart and become None.
Dir4 DirUtil::Dir8ToDir4(Dir8 dir) {
    int v = static_cast<int>(dir);
    return v >= 0 && v <= 3 ? static_cast<Dir4>(v) : Dir4::None;
}

Dir8 DirUtil::Dir4ToDir8(Dir4 dir) {
    int v = static_cast<int>(dir);
    return v >= 0 && v <= 3 ? static_cast<Dir8>(v) : Dir8::None;
}

float DirUtil::DirToDeg(Dir8 dir) {
    switch (dir) {
        case Dir8::Up: return 90;
        case Dir8::Down: return -90;
        case Dir8::Left: return 180;
        case Dir8::Right: return 0;
        case Dir8::UpLeft: return 135;
        case Dir8::UpRight: return 45;
        case Dir8::DownLeft: return -135;
        case Dir8::DownRight: return -45;
        default: return 0;
    }
}

Dir8 DirUtil::DegToDir(float deg) {
    if (In(deg, -22.5f, 22.5f)) return Dir8::Right;
    if (In(deg, 22.5f, 67.5f)) return Dir8::UpRight;
    if (In(deg, 67.5f, 112.5f)) return Dir8::Up;
    if (In(deg, 112.5f, 157.5f)) return Dir8::UpLeft;
    // Left lies across the seam where 180 meets -180, so it needs two ranges: 170 and -170 both
    // land here.
    if (In(deg, 157.5f, 180) || In(deg, -180, -157.5f)) return Dir8::Left;
    if (In(deg, -157.5f, -112.5f)) return Dir8::DownLeft;
    if (In(deg, -112.5f, -67.5f)) return Dir8::Down;
    if (In(deg, -67.5f, -22.5f)) return Dir8::DownRight;
    // NaN fails every comparison and ends here, as does an unwrapped angle such as 270.
    return Dir8::None;
}

// The same scheme with sectors of 90 degrees, so 45 is Right and 46 is Up.
Dir4 DirUtil::DegToDir4(float deg) {
    if (In(deg, -45, 45)) return Dir4::Right;
    if (In(deg, 45, 135)) return Dir4::Up;
    if (In(deg, 135, 180) || In(deg, -180, -135)) return Dir4::Left;
    if (In(deg, -135, -45)) return Dir4::Down;
    return Dir4::None;
}

Dir8 DirUtil::Reverse(Dir8 dir) {
    switch (dir) {
        case Dir8::Up: return Dir8::Down;
        case Dir8::Down: return Dir8::Up;
        case Dir8::Left: return Dir8::Right;
        case Dir8::Right: return Dir8::Left;
        case Dir8::UpLeft: return Dir8::DownRight;
        case Dir8::DownRight: return Dir8::UpLeft;
        case Dir8::UpRight: return Dir8::DownLeft;
        case Dir8::DownLeft: return Dir8::UpRight;
        default: return Dir8::None;
    }
}

Dir8 DirUtil::Rotate(Dir8 dir, RotateType type) {
    size_t at = 0;  // a value not in the table counts as up
    for (size_t i = 0; i < rotateTable.size(); ++i)
        if (rotateTable[i] == dir) at = i;
    switch (type) {
        case RotateType::Right: return rotateTable[(at + 1) % rotateTable.size()];
        // The size is added before 1 is taken away, so the unsigned index does not drop below
        // zero: from Up, (0 + 8 - 1) % 8 = 7 is UpLeft. A right turn from UpLeft gives (7 + 1) % 8
        // = 0, which is Up.
        case RotateType::Left: return rotateTable[(at + rotateTable.size() - 1) % rotateTable.size()];
        default: return rotateTable[at];
    }
}

}  // namespace qz::input
