// A developer's view of a hand's grab search, drawn as coloured lines over everything: the sweep
// capsule, the grab sphere and ellipsoid, the tool's axis, every piece examined with its verdict, and
// the pointing ray's reach.
// Off unless `Enabled` is set; nothing in the game sets it.
#pragma once

#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "vr/hands/interaction/VRMeatInteractor.h"

namespace qz::vr {

class VRGrabDebugVisualizer : public engine::Component {
public:
    static inline bool Enabled = false;
    static inline const engine::Vec4 BroadphaseColor{1, 1, 1, 0.25f};
    static inline const engine::Vec4 SurfaceGateColor{1, 0.55f, 0.1f, 0.85f};
    static inline const engine::Vec4 AxisColor{1, 0.2f, 0.9f, 1};
    static inline const engine::Vec4 HoverColor{0.2f, 1, 0.2f, 1};
    static inline const engine::Vec4 InRangeColor{1, 0.9f, 0.1f, 1};
    static inline const engine::Vec4 OutOfRangeColor{0.6f, 0.6f, 0.6f, 0.6f};
    static inline const engine::Vec4 ExcludedColor{1, 0.2f, 0.2f, 1};
    static inline const engine::Vec4 RayColor{0.2f, 0.8f, 1, 1};
    static inline const engine::Vec4 RayMissColor{0.2f, 0.8f, 1, 0.35f};
    static constexpr int SphereSegments = 24;
    static constexpr float AxisForwardLength = 0.12f;
    static constexpr float LineWidth = 0.0015f;  // m

    static VRGrabDebugVisualizer& Install(VRMeatInteractor& interactor);
    // Draws the online hand's entries instead of the interactor's.
    void SetOnlineSource(engine::Component* driver,
                         const std::vector<VRMeatInteractor::MeatHoverDebugEntry>* entries);
    struct Line {
        engine::Vec3 a, b;
        engine::Vec4 color;
    };
    const std::vector<Line>& Lines() const { return lines; }

    int ExecutionOrder() const override { return 200; }

protected:
    void OnCreated() override;
    void OnLateStep() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void Collect();
    void Segment(engine::Vec3 a, engine::Vec3 b, engine::Vec4 color) { lines.push_back({a, b, color}); }
    void Circle(engine::Vec3 center, engine::Vec3 u, engine::Vec3 v, float ru, float rv, engine::Vec4 color,
                int segments = SphereSegments, float fromAngle = 0, float span = 360);
    void Upload();

    engine::Ref<VRMeatInteractor> interactor;
    engine::Ref<engine::Component> onlineDriver;
    const std::vector<VRMeatInteractor::MeatHoverDebugEntry>* onlineEntries = nullptr;
    engine::Ref<engine::Object> lineObject;
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;
    std::vector<Line> lines;
};

}  // namespace qz::vr
