// The lemon of the headset table: the decorative lemon on its plate becomes a dish of lemon pieces. It
// moves to the other side of its plate, gets an invisible trigger box carrying a dish whose one template
// is the lemon piece, and lights up when a hand hovers over it. Solo tables only.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

namespace qz::vr {

class VRLemonDish {
public:
    static constexpr const char* TemplatePath = "VR/Meat_Lemon_Template";
    static constexpr const char* DisplayName = "Display_lemon";
    static constexpr const char* DishName = "LemonDish";
    static constexpr float BoxMargin = 0.02f;  // m added to the lemon's size on each axis
    static constexpr float MinHeight = 0.03f;

    // Builds a dish for every lemon of the loaded scenes that has none yet; how many were built.
    static int Setup();
    static void MoveToOppositeCorner(engine::Renderer& lemon);
    static engine::Renderer* FindPlateRenderer(engine::Transform* from);
    static engine::Vec3 OppositeOnPlate(engine::Vec3 point, engine::Vec3 plateCenter);
    // Whether a dish was already built for this lemon.
    static bool HasDish(const engine::Renderer& lemon);
};

// Whether this table is played online (its props then stay decoration).
bool IsOnlineTable();

}  // namespace qz::vr
