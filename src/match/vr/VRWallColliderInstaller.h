// Gives the restaurant's walls, wainscots, floor and ceiling box colliders on the room's layer, with thin
// boxes for the trim rails and the skirting battens, so that thrown meat hits and slides down them and
// the bin stands on the floor. The room's meshes are drawn without colliders and lie along the world's
// axes; the controllers' rays pass through this layer.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace qz::engine {
class Object;
class Renderer;
}  // namespace qz::engine

namespace qz::vr {

class VRWallColliderInstaller {
public:
    static constexpr const char* InteriorRootName = "BrasolinShopInterior";
    static constexpr const char* ContainerName = "[VRWallColliders]";
    static constexpr int Layer = 10;
    static constexpr float RailHeight = 0.075f;    // m
    static constexpr float RailDepth = 0.0775f;    // m into the room
    static constexpr float BattenDepth = 0.0725f;  // m into the room
    static constexpr float BattenTop = 0.175f;     // m above the room's root
    static constexpr float Embed = 0.01f;          // m into the wall
    static constexpr std::array<const char*, 10> TargetNames{
        "Wall_N",     "Wall_S",     "Wall_E",     "Wall_W", "Wainscot_N",
        "Wainscot_S", "Wainscot_E", "Wainscot_W", "Floor",  "Ceiling"};
    static constexpr std::array<float, 3> RailHeights{0.2f, 1.48f, 2.12f};

    // Builds the colliders of the current scene, once.
    static void Install();

    // Helpers, public for tests. `thin` and `along` are axes: 0 for x, 2 for z.
    static void InstallTrim(engine::Object& container, engine::Object& interior);
    static void AddTrimBox(engine::Object& container, const std::string& name, int thin, int along,
                           float inward, float face, float alongCenter, float alongSize, float bottom,
                           float top, float depth);
    static engine::Renderer* FindRenderer(engine::Object& root, std::string_view childName);
};

}  // namespace qz::vr
