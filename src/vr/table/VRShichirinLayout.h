// The grill and the table of one headset scene, as the hands and throws ask about them: where the pan is,
// which colliders are surfaces that meat may rest on, which belong to the logical table that the drawn
// table hides, and where the tabletop box is. Rest points, support probes and the throw's filtered
// sphere sweep are answered here.
#pragma once

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace qz::vr {

class VRShichirinLayout : public engine::Component {
public:
    static constexpr int SurfaceLayer = 2;
    static constexpr float CookingY = -0.035f;
    static constexpr const char* TabletopName = "TabletopSupport";
    static constexpr float TabletopEdgeInset = 0.09f;  // m kept from the tabletop's edges
    static constexpr float SupportRayLength = 5.0f;
    static constexpr float ProbeLift = 2.0f;

    engine::Ref<engine::CapsuleCollider> panArea;
    std::vector<engine::Ref<engine::Collider>> logicalTables;
    std::vector<engine::Ref<engine::Collider>> supportSurfaces;
    engine::Ref<engine::BoxCollider> tabletop;
    engine::Ref<engine::Transform> heaterAnchor;
    std::vector<engine::Ref<engine::Renderer>> visibleRenderers;

    static VRShichirinLayout* ForScene(const engine::Scene* scene);
    static void ResetLayouts() { activeLayouts.clear(); }

    void Configure(engine::CapsuleCollider* pan, std::vector<engine::Collider*> logical,
                   std::vector<engine::Collider*> supports, engine::BoxCollider* top,
                   engine::Transform* heater, std::vector<engine::Renderer*> renderers);

    engine::CapsuleCollider* PanArea() const { return panArea.Get(); }
    const std::vector<engine::Ref<engine::Collider>>& SupportSurfaces() const { return supportSurfaces; }
    engine::Transform* HeaterAnchor() const { return heaterAnchor.Get(); }
    engine::BoxCollider* Tabletop();

    static engine::Vec3 GrateCenterOf(const engine::CapsuleCollider& capsule);
    engine::Vec3 GrateCenter() const;
    bool IsLogicalTable(const engine::Collider* collider) const;
    bool IsSupport(const engine::Collider* collider) const;

    bool RaycastSupports(const engine::Ray& ray, engine::Vec3& point) const;
    // The support under a point, probed from 2 m above it (so one just above the point counts too).
    bool TrySupportBelow(engine::Vec3 point, engine::Vec3& surfacePoint) const;
    bool IsAboveSupport(engine::Vec3 point) const;
    // The support under a point, probed from the point itself.
    bool TrySupportDirectlyBelow(engine::Vec3 point, engine::Vec3& surfacePoint) const;
    // Where a piece let go at `point` comes to rest: the support below, else clamped onto the tabletop.
    bool TryResolveRestSurface(engine::Vec3 point, engine::Vec3& surfacePoint);
    // The throw's sweep: supports and the given layers, never the logical table, never layer-2 colliders
    // that are not supports, never what the sphere overlaps where it starts.
    bool SphereCast(engine::Vec3 origin, float radius, engine::Vec3 direction, float distance, uint32_t mask,
                    engine::RaycastHit& nearestHit) const;
    float HighestSurfaceY() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static inline std::vector<VRShichirinLayout*> activeLayouts;
    static inline std::vector<engine::RaycastHit> sweepBuffer = std::vector<engine::RaycastHit>(16);
};

}  // namespace qz::vr
