// What the wall displays need of a board that hangs down from the ceiling in front of the wall (the
// darts hanger): whether it is down, how far, and which stretches of the wall it hides when down. The
// hanger registers itself while it is enabled.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace qz::vr {

class IVRWallHanger {
public:
    virtual ~IVRWallHanger() = default;
    virtual bool IsLowered() const = 0;
    // 0 up, 1 all the way down.
    virtual float Progress() const = 0;
    virtual void EnsurePlaced() = 0;
    // The stretches the lowered hanger hides, measured along `right` from `eye`, projected onto the wall
    // `wallDistance` ahead.
    virtual std::vector<std::pair<float, float>> OccludedSpansOnWall(engine::Vec3 eye, engine::Vec3 right,
                                                                     float wallDistance) = 0;
    // An object under the hanger: boards and posters there travel with it and do not occupy the wall.
    virtual bool Carries(const engine::Object& object) const = 0;

    static IVRWallHanger* Current() { return current; }
    static void SetCurrent(IVRWallHanger* hanger) { current = hanger; }
    static void ClearCurrent(IVRWallHanger* hanger) {
        if (current == hanger) current = nullptr;
    }

private:
    static inline IVRWallHanger* current = nullptr;
};

}  // namespace qz::vr
