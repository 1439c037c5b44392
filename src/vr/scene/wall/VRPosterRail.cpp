/*
 * Hangs a wall poster on a rail and slides it aside while the ceiling hanger is down. Create
 * places the rail at the poster's pose and fills it from a template, and Build fits the parts to
 * the poster's width and travel. After that OnStep moves `progress` between 0 and 1 towards
 * Target, and MovePoster turns it into a position measured from where the poster stood at
 * creation.
 */
#include "vr/scene/wall/VRPosterRail.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Template.h"
#include "foundation/core/GameDeltaTime.h"
#include "vr/scene/wall/IVRWallHanger.h"
#include "vr/scene/wall/VRWallGuidePoster.h"

namespace qz::vr {

using namespace engine;

// The poster must already hang in its final place, since its position now becomes the rest
// position. A negative slideDistance moves it against wallRight.
VRPosterRail* VRPosterRail::Create(VRWallGuidePoster* poster, IVRWallHanger* hanger, Vec3 wallRight,
                                   float slideDistance) {
    std::shared_ptr<Template> model =
        Assets::IsRegistered(TemplatePath) ? Assets::LoadNow(TemplatePath).Result<Template>() : nullptr;
    if (!poster || !hanger || !model) {
        Log::Warning("[VRPosterRail] 作れません(ポスター={}, 吊り具={}, テンプレート={})",
                     poster ? "True" : "False", hanger ? "True" : "False", model ? "True" : "False");
        return nullptr;
    }
    Object& object = Object::Create("VRPosterRail");
    object.GetTransform().SetPositionAndRotation(poster->GetTransform().Position(),
                                                 poster->GetTransform().Rotation());
    auto& rail = object.AddComponent<VRPosterRail>();
    rail.poster = poster;
    rail.hanger = hanger;
    rail.restPosition = poster->GetTransform().Position();
    // A vector of almost no length cannot be normalised, so it becomes zero and the poster simply
    // stays put.
    rail.slideDirection = glm::length(wallRight) > 1e-5f ? glm::normalize(wallRight) : Vec3(0.0f);
    rail.slideDistance = slideDistance;
    model->Instantiate(&object);
    rail.Build();
    return &rail;
}

void VRPosterRail::Build() {
    // The template's instance is taken to be the last child, so Build has to follow Instantiate
    // directly.
    Object& instance = GetObject().Child(GetObject().ChildCount() - 1);
    Object *bar = nullptr, *cap = nullptr, *bracket = nullptr, *holder = nullptr;
    for (size_t i = 0; i < instance.ChildCount(); ++i) {
        Object& child = instance.Child(i);
        if (child.Name() == "Rail") bar = &child;
        if (child.Name() == "RailCap") cap = &child;
        if (child.Name() == "RailBracket") bracket = &child;
        if (child.Name() == "PosterHanger") holder = &child;
    }
    // The holder goes under the poster and travels with it, while the rail stays. This waits until
    // the loop is over because it changes the children being walked.
    if (holder) holder->SetParent(&poster->GetObject(), false);
    poster->HideWallHanging();

    // Offsets run along the viewer's right; the rail's own x runs the other way.
    const auto at = [](float offset) { return Vec3(-offset, RailHeight, RailDepth); };
    const float w = poster->Width() / 2 + RailMargin;
    // The rail spans the poster at both ends of its travel. With w = 0.5 and a slide of 1.2 it
    // runs from -0.5 to 1.7; with a slide of -1.2, from -1.7 to 0.5.
    const float c = std::max(w, slideDistance + w), s = std::min(-w, slideDistance - w);
    const float length = c - s;
    if (bar) {
        bar->GetTransform().SetLocalPosition(at((s + c) / 2));
        bar->GetTransform().SetLocalScale({length, 1, 1});
    }
    if (cap) {
        cap->GetTransform().SetLocalPosition(at(s - 0.004f));
        Object& other = Object::Clone(*cap, &instance);
        other.SetName("RailCap");
        other.GetTransform().SetLocalPosition(at(c + 0.004f));
        other.GetTransform().SetLocalRotation(Math::AngleAxis(180, Math::Up));
    }
    if (bracket) {
        // At least two brackets, one near each end, which also keeps count - 1 from being zero
        // below. If 2.2 remains between the insets and the spacing is 1, the result is 3 + 1 = 4
        // brackets, about 0.73 apart.
        const int count =
            std::max(2, static_cast<int>(std::ceil((length - 2 * BracketInset) / BracketSpacing)) + 1);
        for (int i = 0; i < count; ++i) {
            Object& piece = i == 0 ? *bracket : Object::Clone(*bracket, &instance);
            piece.SetName("RailBracket");
            const float offset =
                s + BracketInset +
                (length - 2 * BracketInset) * static_cast<float>(i) / static_cast<float>(count - 1);
            piece.GetTransform().SetLocalPosition(at(offset));
        }
    }
}

float VRPosterRail::EvaluateSlide(float p) {
    if (p < 0) return 0;
    if (p > 1) return 1;
    // Eases in and out, with no speed at either end: 0.25 gives about 0.16, 0.5 gives 0.5.
    return p * p * (3 - 2 * p);
}

IVRWallHanger* VRPosterRail::LiveHanger() const {
    // The hanger is gone once it no longer stands as the scene's current one.
    return hanger && IVRWallHanger::Current() == hanger ? hanger : nullptr;
}

float VRPosterRail::Target() const {
    IVRWallHanger* h = LiveHanger();
    if (!h) return 0;
    // While the hanger rises, the poster stays aside until the hanger's progress has dropped to
    // ReturnBelowProgress.
    return h->IsLowered() || h->Progress() > ReturnBelowProgress ? 1.0f : 0.0f;
}

void VRPosterRail::MovePoster() {
    if (VRWallGuidePoster* p = poster.Get())
        p->GetTransform().SetPosition(restPosition +
                                      slideDirection * slideDistance * EvaluateSlide(progress));
}

void VRPosterRail::OnStep() {
    if (!poster || !LiveHanger() || GameDeltaTime::IsPause) return;
    const float target = Target();
    if (progress == target) return;
    const float step = Time::UnscaledDeltaTime() / SlideDuration;
    // Clamping to the target makes progress land on it exactly, which the equality test above
    // relies on to end the motion.
    progress = target > progress ? std::min(target, progress + step) : std::max(target, progress - step);
    MovePoster();
}

void VRPosterRail::FinishMotionForTests() {
    progress = Target();
    MovePoster();
}

void VRPosterRail::OnDestroyed() {
    hanger = nullptr;
}

}  // namespace qz::vr
