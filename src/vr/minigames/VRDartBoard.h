// A dart board on the wall: the throw target that the hands aim at and thrown meat sticks to. It finds
// the boards of a scene, turns world points into board coordinates (+x to the thrower's right, +y up,
// origin at the bull), owns the darts game played on it and knows where a board hangs before a seat.
// The highlight is the overlay that flashes the areas a throw scored and then stays faintly lit.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "vr/hands/throwing/ThrowTuning.h"
#include "vr/minigames/MeatDartsScoring.h"

namespace qz::engine {
class Collider;
}

namespace qz::vr {

class VRDartsGame;

class VRDartBoard : public engine::Component, public IVRThrowTarget {
public:
    static constexpr float ColliderSize = 0.72f, ColliderDepth = 0.04f;
    static constexpr float WallScale = 2.0f, WallCenterY = 0.8f, MountDepth = 0.14f, WallGap = 0.005f;
    static constexpr float MaxFaceDistance = 2.7412f;

    VRThrowProfile throwProfile = VRThrowProfile::Default();
    std::shared_ptr<engine::Material> highlightMaterial;

    // IVRThrowTarget
    engine::Vec3 AimPoint() const override;
    VRThrowProfile Profile() const override;
    bool IsAvailable() const override;
    const engine::Scene* TargetScene() const override;

    VRDartsGame* Game() const { return game.Get(); }
    const engine::Material* HighlightMaterial() const { return highlightMaterial.get(); }

    static VRDartBoard* ForScene(const engine::Scene* scene);
    static VRDartBoard* FromCollider(const engine::Collider* collider);
    engine::Vec2 ToBoardPoint(engine::Vec3 world) const;
    // Where a board's centre hangs on the wall `wallFaceDistance` ahead of a seat; 0.8 m high.
    static engine::Vec3 WallMountPoint(engine::Vec3 seat, engine::Vec3 forward, float wallFaceDistance);
    // Adds the board's box behind its face on the wall layer.
    void AddCollider();
    static const std::vector<VRDartBoard*>& Boards() { return boards; }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Ref<VRDartsGame> game;
    static inline std::vector<VRDartBoard*> boards;
};

class VRDartBoardHighlight : public engine::Component {
public:
    static constexpr float FlashDuration = 1.2f;
    static constexpr int FlashCount = 3;
    static constexpr float FlashAlpha = 0.7f, RestAlpha = 0.22f, SurfaceLift = 0.008f;
    static constexpr int ArcSteps = 6;
    static inline const engine::Vec4 ColorNormal{1, 0.85f, 0.25f, 1};
    static inline const engine::Vec4 ColorMiracle{1, 0.35f, 0.9f, 1};

    static VRDartBoardHighlight* Create(VRDartBoard& board);
    void Flash(std::span<const MeatDartsAreaScoring::Region> regions, bool miracle);
    void Clear();
    static float AlphaAt(float t);
    static void BuildMesh(engine::Mesh& mesh, std::span<const MeatDartsAreaScoring::Region> regions,
                          const MeatDartsScoring::BoardSpec& spec);

    float Time() const { return time; }
    engine::MeshRenderer* Renderer() const { return meshRenderer.Get(); }
    float CurrentAlpha() const { return alpha; }

protected:
    void OnStep() override;

private:
    void ApplyAlpha(float value);

    engine::Ref<VRDartBoard> board;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    std::shared_ptr<engine::Mesh> mesh;
    float time = -1;
    float alpha = 0;
    engine::Vec4 color = ColorNormal;
};

}  // namespace qz::vr
