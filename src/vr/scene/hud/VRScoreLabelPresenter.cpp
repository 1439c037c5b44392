/*
 * Moves the flat score labels onto world canvases of their own and takes over their show calls. A
 * show through the hook places a label near the gaze and notes its slot for the frame; if the
 * eaten event follows before the late step with a positive position id, the noted slots move to
 * the meat. ShowAt bypasses the hook and places a label at a given point, optionally tied to an
 * owner. The late step ends the frame's list and turns active labels toward the eyes. Slots and
 * labels are parallel lists, matched by index.
 */
#include "vr/scene/hud/VRScoreLabelPresenter.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "match/meat/Meat.h"
#include "vr/scene/hud/VRHeadPose.h"
#include "vr/scene/hud/VRHud.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"

namespace qz::vr {

using namespace engine;

namespace {

// A plain pointer, so OnDestroyed has to clear it; a later Create takes it over.
VRScoreLabelPresenter* current = nullptr;
// The presenter whose show hook is installed.
const VRScoreLabelPresenter* hookOwner = nullptr;

// A dark rim and a soft drop shadow keep the label readable over the bright grill and the wall.
void ApplyOutline(ScoreLabel& label) {
    Label* text = label.textLabel.Get();
    if (!text) return;
    text->effects.faceDilate = 0.01f;
    text->effects.outlineWidth = 0.09f;
    text->effects.outlineColor = {0, 0, 0, 1};
    text->effects.underlay = true;
    text->effects.underlayColor = {0, 0, 0, 0.8f};
    text->effects.underlayOffset = {0.04f, -0.04f};
    text->effects.underlaySoftness = 0.06f;
}

}  // namespace

VRScoreLabelPresenter* VRScoreLabelPresenter::Current() {
    return current;
}

VRScoreLabelPresenter* VRScoreLabelPresenter::Create(ScoreLabelManager* manager) {
    if (!manager) return nullptr;
    auto& presenter = Object::Create("VRScoreLabelPresenter").AddComponent<VRScoreLabelPresenter>();
    std::vector<ScoreLabel*> pool;
    for (const auto& label : manager->labels)
        if (label) pool.push_back(label.Get());
    // Falls back to the labels below the manager, inactive ones included, since an idle label is
    // an inactive one.
    if (pool.empty()) pool = manager->GetObject().GetComponentsInChildren<ScoreLabel>(true);
    for (ScoreLabel* label : pool) {
        Object& slot = Object::Create("VRScoreLabelSlot");
        Canvas& canvas = MakeHudCanvas(slot, SortingOrder);
        canvas.SetWorldSize(CanvasSize);
        slot.GetTransform().SetLocalScale(Vec3(CanvasScale));
        Object& object = label->GetObject();
        object.SetParent(&slot, false);
        RectTransform& rect = AddRect(object);
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect.SetPivot({0.5f, 0.5f});
        object.GetTransform().SetLocalRotation(Math::Identity);
        rect.SetAnchoredPosition({0, 0});
        VRUIAlwaysOnTop::Attach(&slot);
        // Both lists grow together here, one entry each per label; the other methods use one index
        // for both.
        presenter.slots.emplace_back(slot.GetTransform());
        presenter.labels.emplace_back(label);
        label->PopOvershoot = true;
        label->HoldSeconds = VRHoldSeconds;
        label->FadeSeconds = FadeSeconds;
        label->PopSeconds = PopSeconds;
        label->PopFrom = PopFrom;
        ApplyOutline(*label);
    }
    current = &presenter;
    hookOwner = &presenter;
    // The hook and the event can outlast the presenter, so they hold a reference that turns empty,
    // not a pointer. With the presenter gone the hook returns false.
    Ref<VRScoreLabelPresenter> self(presenter);
    ScoreLabelManager::ShowOverride = [self](const std::string& text, ScorePos pos, ScoreType type) {
        VRScoreLabelPresenter* p = self.Get();
        return p && p->OnShow(text, pos, type);
    };
    presenter.eatenSubscription = Meat::Eaten().Subscribe([self](Meat* meat, int eatPosId) {
        if (VRScoreLabelPresenter* p = self.Get()) p->OnEaten(meat, eatPosId);
    });
    return &presenter;
}

void VRScoreLabelPresenter::OnDestroyed() {
    if (current == this) current = nullptr;
    // A hook installed by a later presenter stays.
    if (hookOwner == this) {
        ScoreLabelManager::ShowOverride = nullptr;
        hookOwner = nullptr;
    }
    Meat::Eaten().Unsubscribe(eatenSubscription);
}

// A label is free while its object is inactive. One that is still fading out stays active and
// cannot be reused yet.
int VRScoreLabelPresenter::FirstFree() const {
    for (size_t i = 0; i < labels.size(); ++i)
        if (ScoreLabel* label = labels[i].Get(); label && !label->GetObject().ActiveSelf())
            return static_cast<int>(i);
    return -1;
}

void VRScoreLabelPresenter::ForgetOwnersOf(const ScoreLabel* label) {
    std::erase_if(ownerLabels, [label](const auto& entry) { return entry.second.Get() == label; });
}

Transform* VRScoreLabelPresenter::Head() {
    if (!head) head = Ref<Transform>(VRHeadPose::FindHead());
    return head.Get();
}

// Splits the gaze into a level heading and a pitch, limits the pitch, lowers it by a fixed angle
// and rebuilds the direction. The heading is a unit vector at right angles to up, so the result is
// exactly FixedDistance from the eye. A gaze of (0, 0.5, 0.866) has a pitch of 30 degrees before
// the limits.
Vec3 VRScoreLabelPresenter::GazePosition(Vec3 eye, Vec3 g) {
    Vec3 h{g.x, 0, g.z};
    // Looking almost straight up or down leaves no heading to normalise, so the world's forward
    // stands in.
    if (g.x * g.x + g.z * g.z < 0.000001f)
        h = Math::Forward;
    else
        h = Math::Normalized(h);
    const float length = glm::length(g);
    float pitch = length > 0.00001f ? std::asin(std::clamp(g.y / length, -1.0f, 1.0f)) * Math::Rad2Deg : 0.0f;
    pitch = std::clamp(pitch, GazePitchMin, GazePitchMax) - FixedPitchBelowGazeDeg;
    const float p = pitch * Math::Deg2Rad;
    return eye + (h * std::cos(p) + Math::Up * std::sin(p)) * FixedDistance;
}

// Keeps the direction to the point unless it is too steep downward, and keeps the distance unless
// it is too short. A point level with the eye and closer than MinHeadDistance is pushed straight
// out to that distance.
Vec3 VRScoreLabelPresenter::PlaceWorldPoint(Vec3 eye, Vec3 headForward, Vec3 w) {
    const Vec3 v = w - eye;
    const float d = glm::length(v);
    // A point at the eye itself has no direction, and dividing by its length would give no usable
    // result.
    if (d < 0.0001f) return w;
    Vec3 u = v / d;
    if (std::asin(std::clamp(u.y, -1.0f, 1.0f)) * Math::Rad2Deg < -MaxPitchDownDeg) {
        Vec3 flat{u.x, 0, u.z};
        // A point almost directly below has no heading of its own and takes that of the head.
        if (glm::length(flat) < 0.01f) flat = {headForward.x, 0, headForward.z};
        flat = Math::Normalized(flat);
        const float a = MaxPitchDownDeg * Math::Deg2Rad;
        // Raises the direction to the steepest angle allowed on the same heading. A point 1 m
        // ahead and 2 m down lies about 63 degrees down and 2.24 m away; if that is past the
        // limit, it moves up but stays 2.24 m away.
        u = flat * std::cos(a) - Math::Up * std::sin(a);
    }
    return eye + u * std::max(d, MinHeadDistance);
}

Vec3 VRScoreLabelPresenter::Gaze() {
    Transform* h = Head();
    return h ? GazePosition(h->Position(), h->Forward()) : Vec3(0.0f);
}

Vec3 VRScoreLabelPresenter::Place(Vec3 w) {
    Transform* h = Head();
    return h ? PlaceWorldPoint(h->Position(), h->Forward(), w) : w;
}

// Returns true even when no label was shown, so that the manager treats the call as dealt with.
bool VRScoreLabelPresenter::OnShow(const std::string& text, ScorePos pos, ScoreType type) {
    const int i = FirstFree();
    if (i < 0) return true;  // dropped: the flat pool does not show it either
    ScoreLabel* label = labels[static_cast<size_t>(i)].Get();
    Transform* slot = slots[static_cast<size_t>(i)].Get();
    if (!slot) return true;
    // Older gaze labels make way; those of this frame and those a throw still holds stay.
    for (size_t k = 0; k < labels.size(); ++k) {
        ScoreLabel* other = labels[k].Get();
        if (!other || other == label || !other->GetObject().ActiveSelf()) continue;
        Transform* otherSlot = slots[k].Get();
        bool placedNow =
            std::ranges::any_of(placedThisFrame, [&](const auto& s) { return s.Get() == otherSlot; });
        bool owned = std::ranges::any_of(ownerLabels, [&](const auto& e) { return e.second.Get() == other; });
        if (!placedNow && !owned) other->FadeOutQuick(ReplaceFadeSeconds);
    }
    // The label is about to carry another text. If its former owner stayed linked, that owner's
    // next ShowAt would hide this one.
    ForgetOwnersOf(label);
    label->Show(text, pos, type);
    AddRect(label->GetObject()).SetAnchoredPosition({0, 0});
    // ShowAt may have left the slot at another scale.
    slot->SetLocalScale(Vec3(CanvasScale));
    // Labels of one frame stack upward: the first is at the gaze point, the second one StackStep
    // higher, the third two. The slot joins the list afterwards, so it does not count itself.
    slot->SetPosition(Gaze() + Math::Up * (static_cast<float>(placedThisFrame.size()) * StackStep));
    placedThisFrame.emplace_back(*slot);
    return true;
}

bool VRScoreLabelPresenter::ShowAt(const std::string& text, ScoreType type, Vec3 worldPosition, float scale,
                                   float holdSeconds, std::optional<Color> color, const void* owner) {
    // An owner has one label at a time. The old one is hidden before the search for a free label,
    // which goes by the active state.
    if (owner)
        if (auto it = ownerLabels.find(owner); it != ownerLabels.end())
            if (ScoreLabel* old = it->second.Get(); old && old->GetObject().ActiveSelf()) old->Hide();
    const int i = FirstFree();
    // Unlike OnShow, this tells the caller that nothing was shown.
    if (i < 0) return false;
    ScoreLabel* label = labels[static_cast<size_t>(i)].Get();
    Transform* slot = slots[static_cast<size_t>(i)].Get();
    if (!slot) return false;
    ForgetOwnersOf(label);
    label->HoldSeconds = holdSeconds > 0 ? holdSeconds : VRHoldSeconds;
    label->Show(text, ScorePos::Solo, type);
    label->HoldSeconds = VRHoldSeconds;  // the show has taken its hold already
    // Set after Show, so that the caller's colour has the last word over the label's own.
    if (color && label->textLabel) label->textLabel->color = *color;
    AddRect(label->GetObject()).SetAnchoredPosition({0, 0});
    // The lower limit keeps a zero or negative scale from making the label vanish or mirroring it.
    slot->SetLocalScale(Vec3(CanvasScale * std::max(scale, 0.1f)));
    slot->SetPosition(Place(worldPosition));
    if (owner) ownerLabels[owner] = Ref<ScoreLabel>(label);
    return true;
}

void VRScoreLabelPresenter::HideAll() {
    for (const auto& ref : labels)
        if (ScoreLabel* label = ref.Get(); label && label->GetObject().ActiveSelf()) label->Hide();
    ownerLabels.clear();
}

void VRScoreLabelPresenter::OnEaten(Meat* meat, int eatPosId) {
    if (!meat || eatPosId <= 0) return;  // the player's own mouth keeps the gaze place
    const Vec3 at = meat->GetTransform().Position();
    // The stacking is kept at the new place: the third label (k = 2) aims LiftFromMeat plus two
    // steps above the meat. Each height goes through Place separately, so the limits for steepness
    // and distance apply to each label.
    for (size_t k = 0; k < placedThisFrame.size(); ++k)
        if (Transform* slot = placedThisFrame[k].Get())
            slot->SetPosition(Place(at + Math::Up * (static_cast<float>(k) * StackStep + LiftFromMeat)));
}

void VRScoreLabelPresenter::OnLateStep() {
    // Cleared before the head is looked up, so the list also ends with the frame when there is no
    // head; otherwise stacks would climb and a later eaten event would move old labels.
    placedThisFrame.clear();
    Transform* h = Head();
    if (!h) return;
    const Vec3 eye = h->Position();
    for (size_t i = 0; i < slots.size(); ++i) {
        Transform* slot = slots[i].Get();
        ScoreLabel* label = labels[i].Get();
        if (!slot || !label || !label->GetObject().ActiveSelf()) continue;
        // The rotation looks from the eye toward the label, with height left out so that the label
        // stays upright. Within 1 cm of straight above or below there is no direction to turn to,
        // and the last rotation stays.
        Vec3 offset = slot->Position() - eye;
        offset.y = 0;
        if (glm::dot(offset, offset) > 0.0001f) slot->SetRotation(Math::LookRotation(offset, Math::Up));
    }
}

}  // namespace qz::vr
