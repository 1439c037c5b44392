// The on-screen chopstick pointer of the flat game. With a mouse or a touch it follows the pointer and the
// ordinary pointer module (on another object) drives the interface. With a pad the sticks or the d-pad
// move it, it glides towards the button or the piece of meat it comes near, and pressing A, ZL or ZR over
// a button submits that button, so that menus and grilling can be played without a mouse.
//
// It is the input module of the event system on its own object, which lives across scenes; the scenes'
// own event systems serve the mouse and rest while a pad plays. Positions are screen pixels, except the
// cursor's anchored position, which is in units of its canvas.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace qz::input {

class VirtualMouse : public engine::InputModule {
public:
    enum class InputState { MouseKeyboard = 0, Pad = 1 };

    static constexpr float SnapSeconds = 0.2f;
    static constexpr float SnapStepPixels = 10.0f;  // a step of the glide, each fixed step
    static constexpr float SnapStopPixels = 5.0f;
    static constexpr const char* SnapTag = "ui_button";
    static constexpr uint32_t TableLayerMask = 256;
    static constexpr uint32_t MeatLayerMask = 128;
    static constexpr float MeatSearchRadius = 0.04f;  // metres around the ray's hit on the table
    static constexpr float FastFactor = 2.0f;         // while B, L or R is held

    float horizontalSpeed = 1000;  // canvas units a second at full deflection
    float verticalSpeed = 1000;
    engine::Ref<engine::RectTransform> cursorRect;
    engine::Ref<engine::RectTransform> boundaries;  // the cursor stays inside it
    engine::Ref<engine::Object> mouseInputModule;   // the event system of mouse mode
    engine::Ref<engine::Object> cursorObject;
    engine::Ref<engine::Image> imageCursor;

    // The chopstick's sprite, pressed or not. The application sets it; without it the image stays as it is.
    static inline std::function<const engine::Sprite*(bool isPress)> CursorSprite;

    // The cursor's screen position (after following the pointer in mouse mode).
    engine::Vec3 Position();
    void SyncPointerPosition();
    void SetVisibleCursor(bool isVisible);
    void UpdateCursor(bool isPress);
    bool IsPad() const { return mInputState == InputState::Pad; }
    void SetAllowChange(bool isAllow) { isAllowChange = isAllow; }
    void UpdateCursorBounds();
    void ClampCursorPositionToBounds();
    void SwitchToMouse();
    void SwitchToController();

    bool IsPressing() const { return isPressing; }
    bool IsPressNow() const { return isPressNow; }
    engine::Object* SnapTarget() const { return snapTarget.Get(); }

    void Process(engine::EventSystem& events) override;
    // Before the event system reads the press of this frame.
    int ExecutionOrder() const override { return -100; }

protected:
    void OnStart() override;
    void OnStep() override;
    void OnFixedStep() override;

private:
    void SetScreenPosition(engine::Vec2 screen);
    engine::Vec2 ScreenPosition() const;
    void UpdateMode();
    void Snap(engine::Vec2 q);
    // The scenes' event systems: at rest in pad mode, so that a press reaches the interface once.
    void RestSceneEventSystems();
    void WakeSceneEventSystems();

    engine::Vec2 mMinPos{0, 0}, mMaxPos{0, 0};
    float mMovementX = 0, mMovementY = 0;
    bool started = false;
    bool isPressing = false;
    bool isPressNow = false;
    InputState mInputState = InputState::MouseKeyboard;
    bool isAllowChange = true;
    engine::Ref<engine::Object> snapTarget;
    float snapTimer = 0;
    engine::Vec2 snapPoint{0, 0};
    std::vector<engine::Ref<engine::EventSystem>> restedEventSystems;
    static inline std::array<engine::Ref<engine::Collider>, 16> colliders;
};

}  // namespace qz::input
