/*
 * Builds the player's rig and moves it with the headset. The rig enabled last is the current one,
 * and a single input hook poses its head and controllers from XrSystem's frame, in the rig's local
 * space. Before rendering, the same frame's eye views are carried into world space and handed to
 * the camera.
 */
#include "engine/xr/XrRig.h"

#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrSystem.h"

namespace qz::engine::xr {
namespace {

XrRig* current = nullptr;
// Zero until the first rig is enabled. The hook is added once and stays, so it looks up `current`
// on each run instead of holding a rig.
int hook = 0;

}  // namespace

XrRig& XrRig::Create(Object* parent) {
    return Build([&]() -> XrRig& {
        Object& origin = Object::Create("XR Origin", parent);
        Object& cameraObject = Object::Create("Main Camera", &origin);
        cameraObject.SetTag("MainCamera");
        auto& camera = cameraObject.AddComponent<Camera>();
        camera.nearClip = 0.02f;
        Object& left = Object::Create("Left Controller", &origin);
        Object& right = Object::Create("Right Controller", &origin);
        auto& rig = origin.AddComponent<XrRig>();
        rig.head = Ref<Transform>(cameraObject.GetTransform());
        rig.leftController = Ref<Transform>(left.GetTransform());
        rig.rightController = Ref<Transform>(right.GetTransform());
        rig.camera = Ref<Camera>(camera);
        return rig;
    });
}

XrRig* XrRig::Current() {
    return current;
}

Transform* XrRig::Controller(Hand hand) const {
    return hand == Hand::Left ? leftController.Get() : rightController.Get();
}

void XrRig::Apply() {
    if (!XrSystem::IsActive()) return;
    const XrFrame& frame = XrSystem::Frame();
    if (Transform* h = head.Get()) {
        // An untracked head goes to local zero only if the frame's position is exactly zero. With
        // any other position it stays where it was last put.
        if (frame.head.tracked)
            h->SetLocalPositionAndRotation(frame.head.pose.position, frame.head.pose.rotation);
        else if (frame.head.pose.position == Vec3(0.0f))
            h->SetLocalPositionAndRotation(Vec3(0.0f), Math::Identity);
    }
    for (Hand hand : {Hand::Left, Hand::Right}) {
        const HandState& state = frame.hands[static_cast<int>(hand)];
        // Tests `valid`, not `tracked`: a hand that lost tracking still takes its last known pose,
        // and one with no pose leaves its controller where it is.
        if (Transform* t = Controller(hand); t && state.valid)
            t->SetLocalPositionAndRotation(state.pose.position, state.pose.rotation);
    }
}

void XrRig::OnBeforeRender() {
    // Eyes: the camera draws one view an eye from the latest poses, in world space.
    Camera* cam = camera.Get();
    if (!cam || !XrSystem::IsActive()) return;
    const XrFrame& frame = XrSystem::Frame();
    // Cleared before the `shouldRender` test, so a frame without images does not draw into the
    // previous frame's targets.
    cam->eyes.clear();
    if (!frame.shouldRender) return;
    const Transform& origin = GetTransform();
    for (const EyeView& eye : frame.eyes) {
        Camera::Eye out;
        // Eye poses are in tracking space, like the head's, so they go through the origin; going
        // through the head's transform would apply the head pose twice.
        out.position = origin.TransformPoint(eye.pose.position);
        Quat rotation = origin.Rotation() * eye.pose.rotation;
        out.view = View::LookFrom(out.position, rotation);
        out.projection =
            View::OffCenter(eye.tanLeft, eye.tanRight, eye.tanDown, eye.tanUp, cam->nearClip, cam->farClip);
        out.target = eye.target;
        cam->eyes.push_back(out);
    }
}

void XrRig::OnEnabled() {
    current = this;
    if (hook == 0)
        hook = FrameLoop::AddHook(
            FrameLoop::Phase::Input,
            [] {
                if (current) current->Apply();
            },
            -1500);
}

void XrRig::OnDisabled() {
    // A newer rig may have taken over already; disabling the older one must not clear it.
    if (current == this) current = nullptr;
}

}  // namespace qz::engine::xr
