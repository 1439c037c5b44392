/*
 * Puts a stand with a replay and a title button on the grill or, without one, on the table, and
 * turns the player's hand movements into a single press. Create places and builds it out of sight
 * or off its rest, and Rise starts the clock that the later steps read. OnLateStep moves the
 * model, raises Landed once, plays the button dips and, when Armed allows it, lets UpdateHands
 * look for a grip or a touch. Press locks the stand before it raises Pressed, so further presses
 * are ignored.
 */
#include "vr/menus/VRResultButtonStand.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/RectTransform.h"
#include "match/vr/VRTabletop.h"
#include "shell/text/TextSetting.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/menus/VRResultBoardLayout.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/wall/VRWorldPanel.h"
#include "vr/table/VRHeatControlBox.h"
#include "vr/table/VRHeaterFixedPanel.h"
#include "vr/table/VRShichirinLayout.h"

namespace qz::vr {

using namespace engine;

namespace {

Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// The fallback covers a vector that is almost vertical, where normalising would divide by nearly
// zero.
Vec3 FlatNormalized(Vec3 v, Vec3 fallback) {
    v = Flat(v);
    return glm::dot(v, v) > 1e-6f ? glm::normalize(v) : fallback;
}

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

VRResultButtonStand* VRResultButtonStand::Create(const std::string& replayLabel,
                                                 const std::string& titleLabel) {
    Scene* scene = &SceneManager::Active();
    VRShichirinLayout* layout = VRShichirinLayout::ForScene(scene);
    const bool grill = layout && layout->PanArea();
    // The table is looked up only when there is no grill, so the warning below reports table=False
    // for a grill stand as well.
    Collider* table = grill ? nullptr : VRHeaterFixedPanel::ResolveTable();
    VRSceneBootstrap* bootstrap = VRSceneBootstrap::Find();
    std::shared_ptr<Template> made =
        Assets::IsRegistered(TemplatePath) ? Assets::LoadNow(TemplatePath).Result<Template>() : nullptr;
    // Checked before the object is created, so a refusal leaves nothing in the scene to remove.
    if ((!grill && !table) || !bootstrap || !made) {
        Log::Warning(
            "[VRResultButtonStand] ボタン台を置けません (grill={}, table={}, bootstrap={}, template={})",
            BoolText(grill), BoolText(table != nullptr), BoolText(bootstrap != nullptr),
            BoolText(made != nullptr));
        return nullptr;
    }
    Object& object = Object::Create("VRResultButtonStand");
    auto& stand = object.AddComponent<VRResultButtonStand>();
    stand.model = Ref<Object>(made->Instantiate(&object));
    const Vec3 seat = bootstrap->SeatPosition(), forward = bootstrap->SeatForward();
    if (grill) {
        stand.PlaceOnGrill(layout->GrateCenter(), seat, forward);
        stand.Build(replayLabel, titleLabel);
        // Until Rise the model would hang in plain view at DropHeight above the grate, so it is
        // switched off. On the table it stays active, sunk by hiddenOffset.
        stand.model->SetActive(false);
    } else {
        stand.Place(*table, seat, forward);
        stand.Build(replayLabel, titleLabel);
    }
    return &stand;
}

// ---- Placing ----

void VRResultButtonStand::PlaceOnGrill(Vec3 grateCenter, Vec3 seat, Vec3 seatForward) {
    onGrill = true;
    Vec3 facing = Flat(seat - grateCenter);
    // A seat straight above the grate centre gives no direction, so the stand then faces against
    // the seat's forward, and failing that along the world's backward axis.
    if (glm::dot(facing, facing) <= 1e-6f) facing = -Flat(seatForward);
    facing = FlatNormalized(facing, -Math::Forward);
    GetTransform().SetPositionAndRotation(grateCenter, Math::LookRotation(facing, Math::Up));
    restLocal = Vec3(0.0f);
    // Matches the first animated step: EvaluatePlace is 1 at time zero, so the fall begins from
    // this height without a jump. The object itself stays on the grate and only the model moves.
    model->GetTransform().SetLocalPosition(restLocal + Math::Up * DropHeight);
    GetObject().SetActive(true);
}

void VRResultButtonStand::Place(const Collider& table, Vec3 seat, Vec3 seatForward) {
    const Vec3 toPlayer = FlatNormalized(-seatForward, -Math::Forward);
    const Vec3 side = glm::normalize(glm::cross(toPlayer, Math::Up));
    const Bounds tb = table.WorldBounds();
    // Clamping the seat into the table's bounds gives the table point nearest the player;
    // FrontOffset then moves it inwards, away from the player.
    const Vec3 near = glm::clamp(Vec3(seat.x, tb.max.y, seat.z), tb.min, tb.max);
    Vec3 base = near - toPlayer * FrontOffset;
    base.y = tb.max.y;
    std::optional<Vec3> chosen;
    // The order of LateralCandidates is the order of preference, as the first free spot ends the
    // search. If none is free, the unshifted spot is used although it is occupied.
    for (float offset : LateralCandidates) {
        const Vec3 candidate = base + side * offset;
        if (IsFree(candidate, toPlayer, &table)) {
            chosen = candidate;
            break;
        }
    }
    if (!chosen) {
        Log::Warning("[VRResultButtonStand] 卓の手前に空きがないので正面に置きます");
        chosen = base;
    }
    // Converted only after the search, since the candidates and the free test work from the table
    // collider's own bounds.
    const Vec3 position = VRTabletopPresentation::ToDisplay(GetObject().GetScene(), *chosen);
    Vec3 facing = toPlayer;
    const Vec3 toSeat = Flat(seat - position);
    // Turns just part of the way, by TurnToSeat, from the straight facing to the seat. Within 0.01
    // of the seat the direction means nothing and the straight facing is kept.
    if (glm::length(toSeat) > 0.01f) facing = Math::Slerp(toPlayer, glm::normalize(toSeat), TurnToSeat);
    GetTransform().SetPositionAndRotation(position, Math::LookRotation(facing, Math::Up));
    for (MeshRenderer* renderer : model->GetComponentsInChildren<MeshRenderer>(true))
        if (std::find(LidParts.begin(), LidParts.end(), renderer->GetObject().Name()) != LidParts.end())
            renderer->SetEnabled(false);
    hiddenOffset = HiddenOffset;
    // The model's origin rests StandBase below the tabletop. It starts hiddenOffset lower still,
    // which is where EvaluateRise, being 0 at time zero, has it begin.
    restLocal = -Math::Up * StandBase;
    model->GetTransform().SetLocalPosition(restLocal - Math::Up * hiddenOffset);
    GetObject().SetActive(true);
}

bool VRResultButtonStand::IsFree(Vec3 position, Vec3 toPlayer, const Collider* table) const {
    return VRHeaterFixedPanel::IsTabletopSpotFree(position, 0.06f, {0.21f, 0.05f, 0.08f}, toPlayer, table);
}

// ---- Building ----

void VRResultButtonStand::Build(const std::string& replayLabel, const std::string& titleLabel) {
    // Fills the name lookup that AddButton and AddLabel depend on, so it has to come first. If two
    // renderers share a name, the later one replaces the earlier.
    for (MeshRenderer* renderer : model->GetComponentsInChildren<MeshRenderer>(true))
        renderers[renderer->GetObject().Name()] = Ref<MeshRenderer>(*renderer);
    AddButton("Button_Replay", Kind::Replay);
    AddButton("Button_Title", Kind::Title);
    const Vec2 size = LabelSize - Vec2(0.008f);
    if (WorldLabel* l = AddLabel("Label_Replay", replayLabel, size, Colors::White))
        replayText = Ref<WorldLabel>(*l);
    if (WorldLabel* l = AddLabel("Label_Title", titleLabel, size, Colors::White))
        titleText = Ref<WorldLabel>(*l);
    AddLabel("Badge_A", "A", {0.02025f, 0.02025f}, Colors::Black);
    AddLabel("Badge_B", "B", {0.02025f, 0.02025f}, Colors::Black);
    // The hands are gathered once, here; one that is created afterwards is not polled.
    for (VRMeatInteractor* hand : World::FindAll<VRMeatInteractor>(true)) hands.emplace_back(*hand);
}

void VRResultButtonStand::AddButton(const std::string& name, Kind kind) {
    auto body = renderers.find(name);
    auto mark = renderers.find(name + "_Mark");
    // A button needs both its body and its mark. Without either it is left out, Find returns null
    // for its kind and ButtonTop falls back to the stand's position.
    if (body == renderers.end() || mark == renderers.end() || !body->second || !mark->second) {
        Log::Warning("[VRResultButtonStand] ボタンが見つかりません: {}", name);
        return;
    }
    Button button;
    button.kind = kind;
    button.Body = body->second;
    Object& top = Object::Create(name + "_Top", model.Get());
    // The point that hands are measured against hangs on the model and is not among Parts, so it
    // follows the rise or fall but does not sink with a pressed button.
    top.GetTransform().SetPosition(mark->second->WorldBounds().Center());
    button.Top = Ref<Transform>(top.GetTransform());
    for (MeshRenderer* part : {body->second.Get(), mark->second.Get()}) {
        button.Parts.emplace_back(part->GetTransform());
        // Dips are applied as an offset from these rest positions, so repeated steps cannot add up
        // to a drift.
        button.RestLocalPositions.push_back(part->GetTransform().LocalPosition());
    }
    if (!body->second->materials.empty() && body->second->materials.front()) {
        const Material& material = *body->second->materials.front();
        button.BaseColor =
            material.HasProperty("_BaseColor") ? material.GetVector("_BaseColor") : material.Color();
    }
    buttons.push_back(std::move(button));
}

WorldLabel* VRResultButtonStand::AddLabel(const std::string& name, const std::string& content, Vec2 size,
                                          Color color) {
    auto plate = renderers.find(name);
    if (plate == renderers.end() || !plate->second) {
        Log::Warning("[VRResultButtonStand] 文字の板が見つかりません: {}", name);
        return nullptr;
    }
    Object& text = Object::Create(name + "_Text", model.Get());
    Transform& t = text.GetTransform();
    t.SetPosition(plate->second->WorldBounds().Center());
    // 1.5 mm off the plate, on a sign tilted back 28 degrees.
    t.SetLocalPosition(t.LocalPosition() + Vec3(0, 0.00070421f, 0.00132442f));
    // The forward axis points into the plate, exactly opposite to the offset above; 0.4694716 and
    // 0.8829476 are the sine and cosine of 28 degrees. A change of tilt has to change both lines.
    t.SetLocalRotation(Math::LookRotation({0, -0.4694716f, -0.8829476f}, {0, 0.8829476f, -0.4694716f}));
    t.SetLocalScale(Vec3(0.001f));
    RectTransform& rect = AddRect(text);
    // Undoes the 0.001 scale: a badge 0.02025 wide becomes 20.25 units, which gives the automatic
    // font size, 1 to 400, a workable range.
    rect.SetSizeDelta(size * 1000.0f);
    auto& label = text.AddComponent<WorldLabel>();
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.SetWrap(false);
    label.SetOverflow(text::TextOverflow::Overflow);
    label.SetAutoSize(true, 1, 400);
    label.EditSettings().bold = false;
    // Label strings are shown as they are, even if they contain something that looks like a tag.
    label.SetRichText(false);
    label.color = color;
    label.EditSettings().margins = Vec4(0.0f);
    label.SetText(content);
    label.castShadows = false;
    TextSetting::ApplyBodyFont(&label, VRWorldPanel::FontSearchRoot());
    return &label;
}

// ---- Running ----

void VRResultButtonStand::Rise() {
    // A negative start time means not yet risen, so a second call neither restarts the movement
    // nor disarms the touch.
    if (riseStartedAt >= 0) return;
    riseStartedAt = Time::UnscaledSinceStart();
    pokeArmed = false;
    if (Object* m = model.Get()) m->SetActive(true);
}

void VRResultButtonStand::Lock() {
    locked = true;
    SetHover(nullptr);
}

bool VRResultButtonStand::Armed() const {
    if (locked || riseStartedAt < 0) return false;
    // Input waits until the whole movement and ArmDelay have passed, which is later than Landed.
    return Time::UnscaledSinceStart() - riseStartedAt >= AppearDuration() + ArmDelay;
}

std::optional<VRResultButtonStand::Kind> VRResultButtonStand::HoveredButton() const {
    for (const Button& b : buttons)
        if (b.Hovered) return b.kind;
    return std::nullopt;
}

VRResultButtonStand::Button* VRResultButtonStand::Find(Kind kind) {
    for (Button& b : buttons)
        if (b.kind == kind) return &b;
    return nullptr;
}

const VRResultButtonStand::Button* VRResultButtonStand::Find(Kind kind) const {
    for (const Button& b : buttons)
        if (b.kind == kind) return &b;
    return nullptr;
}

Vec3 VRResultButtonStand::ButtonTop(Kind kind) const {
    const Button* b = Find(kind);
    return b && b->Top ? b->Top->Position() : GetTransform().Position();
}

// Treats the tool as a line from ToolBack behind the attach point to ToolFront ahead of it, so its
// whole length can touch a button and not just the attach point.
float VRResultButtonStand::ToolDistance(const Transform& attach, Vec3 point) {
    const Vec3 at = attach.Position(), f = attach.Forward();
    return VRHeatControlBox::SegmentDistance(at - f * ToolBack, at + f * ToolFront, point);
}

void VRResultButtonStand::OnLateStep() {
    const double now = Time::UnscaledSinceStart();
    if (riseStartedAt >= 0 && model) {
        const float t = static_cast<float>(now - riseStartedAt) / AppearDuration();
        Vec3 local = restLocal;
        if (onGrill)
            local += Math::Up * (DropHeight * VRResultBoardLayout::EvaluatePlace(t));
        else
            local -= Math::Up * (hiddenOffset * (1 - VRResultBoardLayout::EvaluateRise(t)));
        model->GetTransform().SetLocalPosition(local);
        // On the grill the touchdown comes at 0.72 of the movement, before the small bounce. On
        // the table the curve passes its rest height early and overshoots, so landing waits for
        // the end.
        if (!landed && t >= (onGrill ? VRResultBoardLayout::PlaceTouchdown : 1.0f)) {
            landed = true;
            Landed.Raise();
        }
    }
    for (Button& b : buttons) {
        const float c = Math::Clamp01(static_cast<float>(now - b.PressedAt) / PressDuration);
        // Half a sine wave: no depth at the start, PressDepth halfway through PressDuration, none
        // again at the end, where the clamp holds it. It runs while locked too, as a press locks
        // the stand at once.
        const float depth = std::sin(c * Math::Pi) * PressDepth;
        for (size_t i = 0; i < b.Parts.size(); ++i)
            if (Transform* part = b.Parts[i].Get())
                part->SetLocalPosition(b.RestLocalPositions[i] - PressAxisLocal * depth);
    }
    if (Armed()) {
        UpdateHands();
    } else {
        for (const Ref<VRMeatInteractor>& hand : hands)
            if (VRMeatInteractor* h = hand.Get()) wasGrabbing[h] = h->IsGrabPressed();
    }
}

void VRResultButtonStand::UpdateHands() {
    Button* nearest = nullptr;
    float best = INFINITY;
    Button* gripped = nullptr;
    VRMeatInteractor* grippingHand = nullptr;
    for (const Ref<VRMeatInteractor>& ref : hands) {
        VRMeatInteractor* hand = ref.Get();
        if (!hand) continue;
        Transform* attach = hand->AttachPoint();
        if (!attach || !attach->GetObject().ActiveInHierarchy()) continue;
        const bool grip = hand->IsGrabPressed();
        const bool before = wasGrabbing[hand];
        wasGrabbing[hand] = grip;
        Button* handNearest = nullptr;
        float handBest = INFINITY;
        for (Button& b : buttons) {
            if (!b.Top) continue;
            const float d = ToolDistance(*attach, b.Top->Position());
            if (d < handBest) {
                handBest = d;
                handNearest = &b;
            }
        }
        if (handBest < best) {
            best = handBest;
            nearest = handNearest;
        }
        // A grip counts on the step it begins, against the button nearest to that same hand. If
        // two hands begin together, the first in the list wins, and the other's grip is still
        // recorded above.
        if (grip && !before && !gripped && handNearest && handBest <= HoverRadius) {
            gripped = handNearest;
            grippingHand = hand;
        }
    }
    SetHover(nearest && best <= HoverRadius ? nearest : nullptr);
    if (gripped) {
        Press(*gripped, grippingHand);
        return;
    }
    if (!pokeArmed) {
        // Touching works only after every tool has been farther than ReleaseRadius from the
        // buttons, so a tool that the stand arrives against does not press by itself. With no
        // usable hand, best stays infinite and this arms as well.
        if (best > ReleaseRadius) pokeArmed = true;
        return;
    }
    if (nearest && best <= TouchRadius) {
        VRMeatInteractor* toucher = nullptr;
        float closest = INFINITY;
        // The first loop keeps the best distance but not whose it was, so the hand is found again
        // here, to receive the haptic pulse.
        for (const Ref<VRMeatInteractor>& ref : hands)
            if (VRMeatInteractor* hand = ref.Get(); hand && hand->AttachPoint() && nearest->Top) {
                const float d = ToolDistance(*hand->AttachPoint(), nearest->Top->Position());
                if (d < closest) {
                    closest = d;
                    toucher = hand;
                }
            }
        Press(*nearest, toucher);
    }
}

void VRResultButtonStand::Press(Button& button, VRMeatInteractor* hand) {
    if (locked) return;
    button.PressedAt = Time::UnscaledSinceStart();
    if (hand) hand->SendHaptic(0.35f, 0.05f);
    // Locked before the event is raised, so a handler that leads back into Press finds it refused.
    Lock();
    Pressed.Raise(button.kind);
}

// Plays the dip and locks the stand without raising Pressed or sending a haptic pulse, for a
// choice made other than by hand. It works on a locked stand too.
void VRResultButtonStand::ShowPressed(Kind kind) {
    if (Button* b = Find(kind)) b->PressedAt = Time::UnscaledSinceStart();
    Lock();
}

void VRResultButtonStand::SetHover(Button* hovered) {
    for (Button& b : buttons) {
        const bool on = &b == hovered;
        // Overrides are touched only when the state changes, not on each step.
        if (b.Hovered == on) continue;
        b.Hovered = on;
        MeshRenderer* body = b.Body.Get();
        if (!body) continue;
        if (on) {
            // Moves each channel a quarter of the way to white: 0.4 becomes 0.55.
            const Vec4 lit = glm::mix(b.BaseColor, Vec4(1.0f), 0.25f);
            body->Overrides().Set("_BaseColor", lit);
            body->Overrides().Set(MaterialProperty::Color, lit);
            body->Overrides().Set("_EmissionColor", b.BaseColor * 0.6f);
        } else {
            // Removes whatever overrides the body has, so one set elsewhere on the same renderer
            // would be lost when the hover ends.
            body->ClearOverrides();
        }
    }
}

void VRResultButtonStand::OnDestroyed() {
    hands.clear();
    buttons.clear();
}

}  // namespace qz::vr
