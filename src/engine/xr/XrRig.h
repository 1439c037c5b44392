// The player's body in a headset: an origin that the game moves to the seat, with the head camera (the
// main camera) and the two controller objects "Left Controller" and "Right Controller" below it, posed
// from the headset each frame before anything else runs. An untracked head sits at local zero; each eye
// draws through the head camera.
#pragma once

#include "engine/scene/Component.h"
#include "engine/xr/XrDevice.h"

namespace qz::engine {
class Camera;
class Object;
}  // namespace qz::engine

namespace qz::engine::xr {

class XrRig final : public Component {
public:
    Ref<Transform> head, leftController, rightController;
    Ref<Camera> camera;

    // Builds the rig: origin, "Main Camera" (tagged MainCamera), "Left Controller", "Right Controller".
    static XrRig& Create(Object* parent = nullptr);
    // The world pose of a hand: its controller object.
    Transform* Controller(Hand hand) const;

    // Poses the head, hands and eyes from this frame of the headset.
    void Apply();
    static XrRig* Current();

protected:
    int ExecutionOrder() const override { return -30000; }
    void OnEnabled() override;
    void OnDisabled() override;
    void OnBeforeRender() override;
};

}  // namespace qz::engine::xr
