// A horizontal rail on the wall that carries the controls poster aside while the darts hanger is down in
// front of it, and back when the hanger has nearly gone up again. Built from the rail model, long enough
// to hold the poster with room to spare in both of its places, with brackets at most 0.9 m apart.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace qz::vr {

class IVRWallHanger;
class VRWallGuidePoster;

class VRPosterRail : public engine::Component {
public:
    static constexpr const char* TemplatePath = "VR/PosterRail";
    static constexpr float PosterOffset = 0.085f;  // m in front of the wall
    static constexpr float RailHeight = 0.72f;     // m above the poster's centre
    static constexpr float RailDepth = 0.011f;     // m toward the room
    static constexpr float RailMargin = 0.12f;     // m beyond the poster's edge at each end
    static constexpr float BracketSpacing = 0.9f, BracketInset = 0.08f;
    static constexpr float SlideDuration = 1.4f;  // s for the whole way
    static constexpr float ReturnBelowProgress = 0.3f;

    // For a poster already at its resting place: `wallRight` is the viewer's right along the wall and
    // `slideDistance` the signed way to its place while the hanger is down.
    static VRPosterRail* Create(VRWallGuidePoster* poster, IVRWallHanger* hanger, engine::Vec3 wallRight,
                                float slideDistance);
    static float EvaluateSlide(float progress);

    float Progress() const { return progress; }
    float SlideDistance() const { return slideDistance; }
    void FinishMotionForTests();

protected:
    void OnStep() override;
    void OnDestroyed() override;

private:
    void Build();
    float Target() const;
    void MovePoster();
    IVRWallHanger* LiveHanger() const;

    engine::Ref<VRWallGuidePoster> poster;
    IVRWallHanger* hanger = nullptr;
    engine::Vec3 restPosition{0.0f};
    engine::Vec3 slideDirection{0.0f};
    float slideDistance = 0;
    float progress = 0;
};

}  // namespace qz::vr
