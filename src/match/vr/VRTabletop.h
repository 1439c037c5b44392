// The headset's lowered tabletop: the table around the grill is drawn up to 0.16 m lower than the table
// the game lives on, while the grill itself stays put. A presentation maps points between the two; a
// prop shows a lowered copy of a dish or vegetable and carries the collider the hands touch; an anchor
// keeps a display child of a logical anchor at the displayed height. A prop can also be shown somewhere
// else on the table (a dish served within a headset seat's reach): what the hands touch on the copy maps
// back onto the item through the same move.
#pragma once

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace qz {

class Dish;

class VRTabletopPresentation : public engine::Component {
public:
    static constexpr float TableDrop = 0.16f;
    engine::Vec3 cookingCenter{0.0f};

    static engine::Vec3 ToDisplay(const engine::Scene* scene, engine::Vec3 point);
    static engine::Vec3 ToLogical(const engine::Scene* scene, engine::Vec3 point);
    static VRTabletopPresentation* ForScene(const engine::Scene* scene);

    void Configure(engine::Vec3 center) { cookingCenter = center; }
    float DropAt(engine::Vec3 point) const;
    engine::Vec3 DisplayPoint(engine::Vec3 point) const;
    engine::Vec3 LogicalPoint(engine::Vec3 point) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

class VRTabletopProp : public engine::Component {
public:
    engine::Ref<engine::Renderer> source, display;
    engine::Ref<engine::Collider> sourceCollider, contactCollider;
    engine::Ref<engine::Component> target;  // the item's Dish or Veggy

    void Configure(engine::Renderer* source, engine::Renderer* display, engine::Collider* sourceCollider,
                   engine::Collider* contactCollider, engine::Component* target);
    void Refresh();
    engine::Component* Target() const { return target.Get(); }
    engine::Collider* ContactCollider() const { return contactCollider.Get(); }
    engine::Renderer* DisplayRenderer() const { return display.Get(); }
    engine::Renderer* SourceRenderer() const { return source.Get(); }
    static engine::Vec3 Offset() { return {0.0f, -VRTabletopPresentation::TableDrop, 0.0f}; }

    // Where the copy stands against its item: scaled and turned about the world origin, then moved. By
    // default straight down by `Offset`.
    struct Shift {
        engine::Quat rotation = engine::Math::Identity;
        engine::Vec3 translation = Offset();
        float scale = 1.0f;
        engine::Vec3 Apply(engine::Vec3 point) const { return rotation * (point * scale) + translation; }
        engine::Vec3 Undo(engine::Vec3 point) const;
    };
    const Shift& DisplayShift() const { return shift; }
    void SetDisplayShift(const Shift& value);
    // A shift that shows the item at `position` and `rotation`, `scale` times its size, for an item
    // standing at `from`.
    static Shift ShiftBetween(const engine::Transform& from, engine::Vec3 position, engine::Quat rotation,
                              float scale = 1.0f);

    static engine::Component* Resolve(const engine::Collider* collider);
    static VRTabletopProp* For(const engine::Collider* logicalCollider);
    static engine::Renderer* Visible(engine::Renderer* renderer);
    static engine::Vec3 LogicalContact(const Dish* dish, engine::Vec3 point);
    // A direction on the copy turned back onto the dish; unchanged for a dish without a copy.
    static engine::Vec3 LogicalDirection(const Dish* dish, engine::Vec3 direction);
    static bool RaycastDishContacts(const engine::Ray& ray, float maxDistance, const engine::Scene* scene,
                                    engine::RaycastHit& nearestHit);

    int ExecutionOrder() const override { return 90; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateStep() override { Refresh(); }

private:
    Shift shift;
};

class VRTabletopAnchor : public engine::Component {
public:
    engine::Ref<engine::Transform> logical;

    static engine::Transform* Create(engine::Transform* anchor);
    void Refresh();
    int ExecutionOrder() const override { return -50; }

protected:
    void OnLateStep() override { Refresh(); }
};

}  // namespace qz
