/*
 * Builds the heat box from its template, stands it on the table and turns tool contact into steps
 * of the flat heat dial. TryCreate wires the model's named parts into buttons and lamps; after
 * that the late step places the box once, mirrors the dial's level on the lamps and runs the
 * buttons. Touches are detected here each frame, while grabs arrive through PressButton::Press,
 * and both end in the same static Press. Enabled boxes share the static `active` list, which
 * FindHoverButton searches.
 */
#include "vr/table/VRHeatControlBox.h"

#include <cmath>
#include <map>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/xr/XrRig.h"
#include "match/GameManager.h"
#include "match/table/HeatController.h"
#include "match/vr/VRTabletop.h"
#include "vr/hands/interaction/HoverHighlight.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/table/VRHeaterFixedPanel.h"
#include "vr/table/VRTemplates.h"

namespace qz::vr {

using namespace engine;

bool ResolveSeatForward(Vec3& forward) {
    if (VRSceneBootstrap* bootstrap = VRSceneBootstrap::Find()) {
        forward = bootstrap->SeatForward();
        return true;
    }
    // A table without a bootstrap (a test's) sits the player where the rig stands.
    xr::XrRig* rig = xr::XrRig::Current();
    if (!rig) return false;
    // Flattened so that a tilted rig still gives a level direction. A rig facing straight up or
    // down leaves almost nothing to normalize, and `forward` then stays untouched.
    Vec3 f = rig->GetTransform().Forward();
    f.y = 0;
    if (glm::dot(f, f) < 1e-8f) return false;
    forward = glm::normalize(f);
    return true;
}

void VRHeatControlBox::OnEnabled() {
    if (std::find(active.begin(), active.end(), this) == active.end()) active.push_back(this);
}

void VRHeatControlBox::OnDisabled() {
    // The list holds raw pointers, so a box must leave it when it is disabled.
    std::erase(active, this);
}

// The normal of the sloped top, leaning from straight up toward the box's own forward: about (0,
// 0.96, 0.27) at 15.6 degrees.
Vec3 VRHeatControlBox::PressAxisLocal() {
    const float a = SlopeDegrees * Math::Deg2Rad;
    return {0.0f, std::cos(a), std::sin(a)};
}

// Clamping `t` keeps the nearest point on the segment, and a segment of no length counts as the
// point `a`. From (0, 0, 0) to (0, 0, 0.11), the point (0.03, 0, 0.15) gives t = 1.36, clamped to
// 1, and a distance of 0.05.
float VRHeatControlBox::SegmentDistance(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 <= 1e-8f ? 0.0f : std::clamp(glm::dot(ab, p - a) / len2, 0.0f, 1.0f);
    return glm::length(a + ab * t - p);
}

// Treats the tool as an 11 cm line, 8 cm behind the attach point and 3 cm ahead of it, so its
// shaft can reach a button as well as its tip.
float VRHeatControlBox::ToolDistance(const Transform& attachPoint, Vec3 point) {
    const Vec3 at = attachPoint.Position(), forward = attachPoint.Forward();
    return SegmentDistance(at - forward * ToolBack, at + forward * ToolFront, point);
}

bool VRHeatControlBox::TryCreate(HeatController* heat) {
    // These checks and the template load come before the root is created, so a failure leaves no
    // half-built box and the flat dial still visible.
    if (!heat || !VRHeaterFixedPanel::ResolvePan() || !VRHeaterFixedPanel::ResolveTable()) return false;
    auto model = LoadVRTemplate(TemplatePath);
    if (!model) {
        Log::Warning("[VRHeatControlBox] 火力調整の模型が見つかりません: {}", TemplatePath);
        return false;
    }
    Object& root = Object::Create("VRHeatControlBox");
    auto& box = root.AddComponent<VRHeatControlBox>();
    Object& instance = model->Instantiate(&root);
    box.heat = Ref<HeatController>(heat);
    box.Build(instance);
    // The flat dial keeps running; only its drawing and input are suppressed.
    auto& group = heat->GetObject().GetOrAddComponent<CanvasGroup>();
    group.alpha = 0;
    group.blocksRaycasts = false;
    group.interactable = false;
    return true;
}

void VRHeatControlBox::Build(Object& model) {
    std::map<std::string, MeshRenderer*> byName;
    for (MeshRenderer* r : model.GetComponentsInChildren<MeshRenderer>(true))
        byName[r->GetObject().Name()] = r;
    for (auto [name, direction] : {std::pair<const char*, int>{"Button_Minus", -1}, {"Button_Plus", 1}}) {
        const std::string n = name;
        auto button = byName.find(n), mark = byName.find(n + "_Mark");
        // A button needs both its body and its mark; one that lacks either is skipped and the
        // other still works.
        if (button == byName.end() || mark == byName.end()) {
            Log::Warning("[VRHeatControlBox] ボタンが見つかりません: {}", n);
            continue;
        }
        // The top hangs under the box and not under the moving parts, so touch distances stay the
        // same while the button sinks. It follows the box when that is placed later.
        Object& top = Object::Create(n + "_Top", &GetObject());
        top.GetTransform().SetPosition(mark->second->WorldBounds().Center());
        auto& press = button->second->GetObject().AddComponent<PressButton>();
        press.Box = Ref<VRHeatControlBox>(*this);
        press.Direction = direction;
        for (MeshRenderer* part : {button->second, mark->second}) {
            // Parts and rest positions are matched by index and must grow together.
            press.Parts.emplace_back(part->GetTransform());
            press.RestLocalPositions.push_back(part->GetTransform().LocalPosition());
        }
        press.Top = Ref<Transform>(top.GetTransform());
        VRHoverHighlightSource::Attach(press.GetObject(), false, {button->second, mark->second});
        buttons.emplace_back(press);
    }
    for (int i = 0; i < LampCount; ++i)
        if (auto it = byName.find("Lamp_" + std::to_string(i + 1)); it != byName.end())
            lamps[static_cast<size_t>(i)] = Ref<MeshRenderer>(it->second);
}

VRHeatControlBox::PressButton* VRHeatControlBox::ButtonFor(int direction) const {
    for (const auto& button : buttons)
        if (button && button->Direction == direction) return button.Get();
    return nullptr;
}

VRHeatControlBox::PressButton* VRHeatControlBox::FindHoverButton(const Transform* attachPoint) {
    if (!attachPoint) return nullptr;
    PressButton* best = nullptr;
    // Starting at the hover radius makes it the limit: a button exactly 5 cm away still counts,
    // one farther never does.
    float bestDistance = HoverRadius;
    for (VRHeatControlBox* box : active) {
        if (!box->placed) continue;
        for (const auto& button : box->buttons) {
            if (!button || !button->Top) continue;
            const float d = ToolDistance(*attachPoint, button->Top->Position());
            if (d <= bestDistance) {
                best = button.Get();
                bestDistance = d;
            }
        }
    }
    return best;
}

void VRHeatControlBox::SolvePlacement(Vec3 c, const Bounds& table, Vec3 f, Vec3& position, Quat& rotation) {
    // Aiming far behind the pan, toward the player, and clamping to the table's bounds finds the
    // player's edge. With the pan at z = 0, the edge at z = -0.5 and the seat facing +z, `l` is
    // 0.5 - 0.03 - 0.05 = 0.42; the centre stands at z = -0.42 and the box ends 3 cm from the
    // edge.
    const Vec3 far = c - f * 100.0f;
    const Vec3 e = glm::clamp(far, table.min, table.max);
    const float l = glm::dot(f, c - e) - EdgeMargin - HalfDepth;
    position = {c.x - f.x * l, table.max.y, c.z - f.z * l};
    rotation = Math::LookRotation(-f, Math::Up);
}

bool VRHeatControlBox::TryPlace() {
    CapsuleCollider* pan = VRHeaterFixedPanel::ResolvePan();
    Collider* table = VRHeaterFixedPanel::ResolveTable();
    Vec3 forward;
    if (!pan || !table || !ResolveSeatForward(forward)) return false;
    Vec3 position;
    Quat rotation;
    SolvePlacement(pan->WorldBounds().Center(), table->WorldBounds(), forward, position, rotation);
    GetTransform().SetPositionAndRotation(VRTabletopPresentation::ToDisplay(GetObject().GetScene(), position),
                                          rotation);
    placed = true;
    return true;
}

void VRHeatControlBox::OnLateStep() {
    // Retried each late step until the pan, the table and a seat direction are all there.
    if (!placed) TryPlace();
    UpdateLamps();
    UpdateButtons();
}

void VRHeatControlBox::UpdateLamps() {
    const int level = heat ? heat->HeatLevel() : 0;
    // `shownLevel` starts at -1, so the first pass colours the lamps even at level 0; later passes
    // write only on a change. Level 3 lights the lamps at indices 0 to 2.
    if (level == shownLevel) return;
    shownLevel = level;
    for (int i = 0; i < LampCount; ++i)
        if (MeshRenderer* lamp = lamps[static_cast<size_t>(i)].Get()) {
            // The lamps' surface takes its colour from "_Color"; a lit lamp also glows.
            const bool on = i + 1 <= level;
            const Vec4 colour = on ? LampOn[static_cast<size_t>(i)] : LampOff;
            lamp->SetColorOverride(LampColorProperty, colour);
            lamp->SetColorOverride(LampGlowProperty, on ? Vec4(Vec3(colour) * 0.9f, 1.0f) : Vec4(0, 0, 0, 1));
        }
}

void VRHeatControlBox::UpdateButtons() {
    const double now = Time::UnscaledSinceStart();
    GameManager* manager = GameManager::Instance();
    const bool canPress = heat && placed && manager && manager->CanInput();
    for (const auto& ref : buttons) {
        PressButton* button = ref.Get();
        if (!button) continue;
        // The push follows half a sine wave: 6 mm deep after 0.075 s and back at rest after 0.15
        // s. The initial `PressedAt` of -10 puts an unpressed button past the end of it.
        const float t = std::clamp(static_cast<float>((now - button->PressedAt) / PressDuration), 0.0f, 1.0f);
        const float depth = std::sin(t * Math::Pi) * PressDepth;
        for (size_t i = 0; i < button->Parts.size(); ++i)
            if (Transform* part = button->Parts[i].Get())
                part->SetLocalPosition(button->RestLocalPositions[i] - PressAxisLocal() * depth);
        // The push animation above finishes even when input is closed, but touches are ignored and
        // the armed state is left as it was.
        if (!canPress || !button->Top) continue;
        VRMeatInteractor* nearest = nullptr;
        float nearestDistance = INFINITY;
        for (VRMeatInteractor* hand : VRMeatInteractor::Active()) {
            if (!hand->AttachPoint() || hand->IsHolding()) continue;
            const float d = ToolDistance(*hand->AttachPoint(), button->Top->Position());
            if (d < nearestDistance) {
                nearest = hand;
                nearestDistance = d;
            }
        }
        // One touch gives one step: a press needs a tool within 2.2 cm, and the button arms again
        // only when the nearest free tool is beyond 5 cm. With no free tool the distance stays
        // infinite, which also arms it.
        if (button->Armed) {
            if (nearest && nearestDistance <= TouchRadius) Press(*button, nearest, false);
        } else if (nearestDistance > ReleaseRadius) {
            button->Armed = true;
        }
    }
}

void VRHeatControlBox::PressButton::Press(VRMeatInteractor* hand) {
    VRHeatControlBox::Press(*this, hand, true);
}

void VRHeatControlBox::Press(PressButton& button, VRMeatInteractor* hand, bool byGrab) {
    VRHeatControlBox* box = button.Box.Get();
    if (!box || !box->heat) return;
    // A grab may press a disarmed button, but it disarms it too, so the tool still resting there
    // does not press again by touch.
    if (!byGrab && !button.Armed) return;
    button.Armed = false;
    button.PressedAt = Time::UnscaledSinceStart();
    box->heat->Step(button.Direction);
    if (hand) hand->SendHaptic(HapticAmplitude, HapticDuration);
}

}  // namespace qz::vr
