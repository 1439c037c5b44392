/*
 * Moves an on-screen cursor that stands in for the hidden system pointer, following the mouse or,
 * in pad mode, the sticks and direction buttons. OnStep picks the mode and marks the step in which
 * a press begins, OnFixedStep moves the cursor and clamps it, and Process hovers and submits at
 * its position. A change of mode hands event handling over between the scene's event systems and
 * the one on this object. The systems put to rest are remembered so that exactly those can be
 * woken again.
 */
#include "foundation/input/VirtualMouse.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerInputModule.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"

namespace qz::input {
namespace {

using engine::Vec2;
using engine::Vec3;

// The SL and SR buttons are left out, so pressing one doesn't switch to pad mode.
constexpr ButtonID buttonCheckTable[] = {
    ButtonID::A,    ButtonID::B,  ButtonID::X,     ButtonID::Y,    ButtonID::StickL, ButtonID::StickR,
    ButtonID::L,    ButtonID::R,  ButtonID::ZL,    ButtonID::ZR,   ButtonID::Plus,   ButtonID::Minus,
    ButtonID::Left, ButtonID::Up, ButtonID::Right, ButtonID::Down,
};

InputManager* Manager() {
    return InputManager::Instance();
}
// Without a manager, buttons read as up and sticks as centred, so the callers need no check of
// their own.
bool Held(ButtonID b) {
    InputManager* m = Manager();
    return m && m->GetButton(b, 0);
}
bool Down(ButtonID b) {
    InputManager* m = Manager();
    return m && m->GetButtonDown(b, 0);
}
Vec2 Stick(HandType hand) {
    InputManager* m = Manager();
    return m ? m->GetStickVector(hand, 0) : Vec2{0, 0};
}

// Where an object shows on the screen: overlay canvases draw in screen pixels, world ones through the
// main camera.
Vec2 ScreenPointOf(const engine::Object& object) {
    Vec3 world = object.GetTransform().Position();
    engine::Canvas* canvas = engine::Canvas::Of(object);
    if (canvas && canvas->mode == engine::CanvasMode::Overlay) return {world.x, world.y};
    if (engine::Camera* camera = engine::Camera::Main()) {
        Vec3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    return {world.x, world.y};
}

}  // namespace

void VirtualMouse::OnStart() {
    UpdateCursorBounds();
    Vec2 screen = engine::Canvas::ScreenSize();
    // Halved as whole numbers, so a width of 1365 puts the cursor at 682 and not between two
    // pixels.
    SetScreenPosition({static_cast<float>(static_cast<int>(screen.x) / 2),
                       static_cast<float>(static_cast<int>(screen.y) / 2)});
    mInputState = InputState::MouseKeyboard;
    SwitchToMouse();
    if (auto* cursor = cursorObject.Get()) cursor->SetActive(true);
    // Set last: until then SyncPointerPosition leaves the cursor alone.
    started = true;
}

Vec2 VirtualMouse::ScreenPosition() const {
    if (auto* cursor = cursorObject.Get()) {
        Vec3 p = cursor->GetTransform().Position();
        return {p.x, p.y};
    }
    return {0, 0};
}

void VirtualMouse::SetScreenPosition(Vec2 screen) {
    engine::RectTransform* rect = cursorRect.Get();
    if (!rect) return;
    engine::Object* parent = rect->GetObject().Parent();
    if (!parent) {
        rect->SetAnchoredPosition(screen);
        return;
    }
    // The point in the parent's own space, less where the anchors put the pivot's origin.
    Vec3 local = parent->GetTransform().InverseTransformPoint({screen.x, screen.y, 0});
    engine::Rect area = rect->ParentRect();
    // The pivot matters only where the anchors are apart. With both anchors at (0, 0) in a parent
    // area that starts at (-960, -540), the origin is that corner, and a local point (-860, -440)
    // becomes the anchored position (100, 100).
    Vec2 share = rect->AnchorMin() + (rect->AnchorMax() - rect->AnchorMin()) * rect->Pivot();
    Vec2 anchor = area.Min() + share * area.Size();
    rect->SetAnchoredPosition(Vec2{local.x, local.y} - anchor);
}

// Syncs first, because the cursor otherwise moves only in the fixed step and could lag behind the
// mouse.
Vec3 VirtualMouse::Position() {
    SyncPointerPosition();
    Vec2 p = ScreenPosition();
    return {p.x, p.y, 0};
}

void VirtualMouse::SyncPointerPosition() {
    // In pad mode the cursor must not jump to where the mouse lies idle.
    if (mInputState != InputState::MouseKeyboard || !started) return;
    Vec3 mouse = InputDeviceState::MousePosition();
    SetScreenPosition({mouse.x, mouse.y});
    ClampCursorPositionToBounds();
}

void VirtualMouse::SetVisibleCursor(bool isVisible) {
    if (auto* cursor = cursorObject.Get()) cursor->SetActive(isVisible);
}

void VirtualMouse::UpdateCursor(bool isPress) {
    if (!CursorSprite) return;
    const engine::Sprite* sprite = CursorSprite(isPress);
    if (sprite && imageCursor) imageCursor->sprite = *sprite;
}

void VirtualMouse::UpdateCursorBounds() {
    engine::RectTransform* bounds = boundaries.Get();
    engine::RectTransform* cursor = cursorRect.Get();
    if (!bounds || !cursor) return;
    engine::Rect b = bounds->GetRect();
    engine::Rect c = cursor->GetRect();
    Vec2 p = cursor->Pivot();
    // The range of the pivot that keeps the whole cursor inside. Bounds from -960 with width 1920
    // and a cursor 40 wide with pivot 0.5 give -940 to 940. The limits are compared with the
    // anchored position, so both must share an origin and a scale.
    mMinPos = {b.x + c.width * p.x, b.y + c.height * p.y};
    mMaxPos = {b.x + b.width - c.width * (1 - p.x), b.y + b.height - c.height * (1 - p.y)};
}

void VirtualMouse::ClampCursorPositionToBounds() {
    UpdateCursorBounds();
    engine::RectTransform* cursor = cursorRect.Get();
    if (!cursor || !boundaries) return;
    Vec2 at = cursor->AnchoredPosition();
    // std::clamp needs its low limit not to exceed the high one; a cursor larger than the bounds
    // is therefore pinned to the minimum.
    cursor->SetAnchoredPosition({std::clamp(at.x, mMinPos.x, std::max(mMinPos.x, mMaxPos.x)),
                                 std::clamp(at.y, mMinPos.y, std::max(mMinPos.y, mMaxPos.y))});
}

void VirtualMouse::SwitchToMouse() {
    // One side goes off before the other comes on, here and in reverse order in
    // SwitchToController, so the two don't handle the same input together.
    if (auto* events = GetObject().GetComponent<engine::EventSystem>()) events->SetEnabled(false);
    if (auto* module = mouseInputModule.Get()) module->SetActive(true);
    WakeSceneEventSystems();
}

void VirtualMouse::SwitchToController() {
    if (auto* module = mouseInputModule.Get()) module->SetActive(false);
    RestSceneEventSystems();
    if (auto* events = GetObject().GetComponent<engine::EventSystem>()) events->SetEnabled(true);
}

void VirtualMouse::RestSceneEventSystems() {
    for (engine::EventSystem* events : engine::World::FindAll<engine::EventSystem>()) {
        // Skipping disabled systems keeps those the scene switched off itself out of the list, and
        // lets this run on each step without adding one twice.
        if (&events->GetObject() == &GetObject() || !events->IsActiveAndEnabled()) continue;
        // Only those of the mouse: an event system fed by a module of its own (a headset's rays) stays.
        std::vector<engine::InputModule*> modules;
        events->GetObject().GetComponents(modules);
        // A system with no modules at all passes this test and is put to rest too.
        if (std::any_of(modules.begin(), modules.end(), [](engine::InputModule* module) {
                return !dynamic_cast<engine::PointerInputModule*>(module);
            }))
            continue;
        events->SetEnabled(false);
        restedEventSystems.emplace_back(*events);
    }
}

void VirtualMouse::WakeSceneEventSystems() {
    // A system destroyed in the meantime yields null and is skipped.
    for (const auto& rested : restedEventSystems)
        if (engine::EventSystem* events = rested.Get()) events->SetEnabled(true);
    restedEventSystems.clear();
    // A scene built while the pad played found this module's event system and made none of its own.
    if (!engine::EventSystem::Current() && !mouseInputModule)
        engine::Object::Create("EventSystem").AddComponent<engine::EventSystem>();
}

void VirtualMouse::UpdateMode() {
    // The switch is uneven: the pad takes over only while neither mouse button is held, but the
    // slightest mouse movement takes control back, even during pad input.
    bool mouseHeld = InputDeviceState::GetMouseButton(0) || InputDeviceState::GetMouseButton(1);
    InputState next = mInputState;
    if (mInputState == InputState::MouseKeyboard) {
        bool padInput = false;
        for (ButtonID b : buttonCheckTable) padInput |= Down(b);
        Vec2 right = Stick(HandType::Right), left = Stick(HandType::Left);
        padInput |= right.x != 0 || right.y != 0 || left.x != 0 || left.y != 0;
        if (!mouseHeld && padInput) next = InputState::Pad;
    } else {
        Vec2 delta = InputDeviceState::MouseDelta();
        if (mouseHeld || glm::dot(delta, delta) > 0) next = InputState::MouseKeyboard;
    }
    if (next == mInputState) return;
    mInputState = next;
    engine::Log::Info("Change To {}", next == InputState::Pad ? "Pad" : "MouseKeyboard");
    // Done before the switch, while the outgoing event system can still drop its selection.
    if (auto* events = engine::EventSystem::Current()) events->SetSelected(nullptr);
    if (next == InputState::Pad)
        SwitchToController();
    else
        SwitchToMouse();
}

void VirtualMouse::OnStep() {
    engine::input::InputSystem::Main().SetPointerVisible(false);
    if (isAllowChange) UpdateMode();
    // A scene loaded in pad mode brings its own event system, which rests too.
    if (mInputState == InputState::Pad) RestSceneEventSystems();
    // True for a single step per press. The three buttons count as one: pressing ZL while A is
    // held starts no new press.
    isPressNow = false;
    if (Held(ButtonID::A) || Held(ButtonID::ZL) || Held(ButtonID::ZR)) {
        if (!isPressing) {
            UpdateCursor(true);
            isPressing = true;
            isPressNow = true;
        }
    } else if (isPressing) {
        UpdateCursor(false);
        isPressing = false;
    }
}

void VirtualMouse::OnFixedStep() {
    if (mInputState == InputState::MouseKeyboard) {
        Vec3 mouse = InputDeviceState::MousePosition();
        SetScreenPosition({mouse.x, mouse.y});
    } else {
        Vec2 stick = Stick(HandType::Right);
        if (stick.x == 0 && stick.y == 0) stick = Stick(HandType::Left);
        // Direction buttons override the stick on their own axis only; Left beats Right and Up
        // beats Down when both are held.
        float x = Held(ButtonID::Left) ? -1.0f : Held(ButtonID::Right) ? 1.0f : stick.x;
        float y = Held(ButtonID::Up) ? 1.0f : Held(ButtonID::Down) ? -1.0f : stick.y;
        float factor = Held(ButtonID::B) || Held(ButtonID::L) || Held(ButtonID::R) ? FastFactor : 1.0f;
        // At a horizontalSpeed of 500 and a fixed step of 0.02 s, a full push would move 10 units,
        // times FastFactor while B, L or R is held.
        float step = engine::Time::FixedDeltaTime() * factor;
        mMovementX = x * horizontalSpeed * step;
        mMovementY = y * verticalSpeed * step;
        // No pull while a press is held, so a drag isn't bent towards a target. The stick's
        // movement is added after the pull, so the player can work against it.
        if (!Held(ButtonID::A) && !Held(ButtonID::ZR) && !Held(ButtonID::ZL)) Snap(ScreenPosition());
        if (auto* cursor = cursorRect.Get())
            cursor->SetAnchoredPosition(cursor->AnchoredPosition() + Vec2{mMovementX, mMovementY});
    }
    ClampCursorPositionToBounds();
}

// Picks a target near q and pulls the cursor to it for a limited time. With two or more tagged
// objects in the world the search on the table is skipped.
void VirtualMouse::Snap(Vec2 q) {
    size_t buttons = engine::World::FindAllWithTag(SnapTag).size();
    engine::Object* target = nullptr;
    Vec2 targetPoint{0, 0};
    if (buttons >= 1)
        if (auto* events = GetObject().GetComponent<engine::EventSystem>())
            for (const engine::UiHit& hit : events->RaycastAll(q))
                if (hit.graphic->GetObject().CompareTag(SnapTag)) {
                    target = &hit.graphic->GetObject();
                    targetPoint = ScreenPointOf(*target);
                    break;
                }
    engine::Camera* camera = engine::Camera::Main();
    if (buttons <= 1 && camera) {
        // A piece of meat near where the cursor meets the table wins over a lone button.
        engine::Ray ray = camera->ScreenPointToRay(q);
        // If the ray meets no table within 100 units, a button found above stays the target.
        if (auto table = engine::Physics::Raycast(ray, 100, TableLayerMask)) {
            int count =
                engine::Physics::OverlapSphere(table->point, MeatSearchRadius, colliders, MeatLayerMask);
            // Squared distances are enough to find the nearest, and infinity lets the first
            // candidate win.
            float best = std::numeric_limits<float>::infinity();
            engine::Object* meat = nullptr;
            for (int i = 0; i < count; ++i) {
                engine::Collider* c = colliders[i].Get();
                if (!c) continue;
                Vec3 d = c->GetTransform().Position() - table->point;
                if (float dist = glm::dot(d, d); dist < best) {
                    best = dist;
                    meat = &c->GetObject();
                }
            }
            if (meat) {
                target = meat;
                Vec3 p = camera->WorldToScreenPoint(meat->GetTransform().Position());
                targetPoint = {p.x, p.y};
            }
        }
    }
    if (!target) {
        // Forgetting the target lets the cursor snap again when it comes back to the same one.
        snapTarget = nullptr;
        snapTimer = 0;
        return;
    }
    if (snapTarget.Identity() != target || !snapTarget) {
        snapTarget = engine::Ref<engine::Object>(target);
        // Fixed when the target is taken, so the pull doesn't follow a target that moves.
        snapPoint = targetPoint;
        snapTimer = SnapSeconds;
    }
    // Once the time is spent, the same target pulls no more and the cursor can be moved about on
    // it freely.
    if (snapTimer <= 0) return;
    Vec2 toward = snapPoint - q;
    float distance = glm::length(toward);
    // The test avoids a division by zero when the cursor is already on the point.
    if (distance > 0) SetScreenPosition(ScreenPosition() + toward / distance * SnapStepPixels);
    if (distance <= SnapStopPixels)
        snapTimer = 0;
    else
        snapTimer -= GameDeltaTime::DeltaTime();
}

void VirtualMouse::Process(engine::EventSystem& events) {
    Vec2 at = ScreenPosition();
    // Enter and exit as for a moving mouse; no press or click reaches the interface from here.
    events.ProcessPointer({.pointerId = -10, .position = at});
    if (!isPressNow) return;
    // Cast after the hover events, so it meets the interface as their handlers left it. Only the
    // first hit is selected and submitted.
    std::vector<engine::UiHit> hits = events.RaycastAll(at);
    if (hits.empty()) return;
    engine::Object* hit = &hits.front().graphic->GetObject();
    events.SetSelected(hit);
    engine::BaseEventData data;
    engine::Dispatch<engine::SubmitHandler>(hit, data, &engine::SubmitHandler::OnSubmit);
}

}  // namespace qz::input
