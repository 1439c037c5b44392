// Conversions between the eight-way directions, angles in degrees (0 to the right, counter-clockwise)
// and vectors.
#pragma once

#include "engine/core/Math.h"
#include "foundation/input/InputTypes.h"

namespace qz::input {

class DirUtil {
public:
    enum class RotateType { Right = 0, Left = 1 };  // clockwise, counter-clockwise

    static engine::Vec2 DirToVector(Dir8 dir);
    static engine::Vec2 DegToVector(float deg);
    static Dir4 Dir8ToDir4(Dir8 dir);
    static Dir8 Dir4ToDir8(Dir4 dir);
    static float DirToDeg(Dir8 dir);
    // Sectors of 45 degrees around each direction, upper bounds included; None beyond +-180 or for NaN.
    static Dir8 DegToDir(float deg);
    static Dir4 DegToDir4(float deg);
    static Dir8 Reverse(Dir8 dir);
    static Dir8 Rotate(Dir8 dir, RotateType type);
};

}  // namespace qz::input
