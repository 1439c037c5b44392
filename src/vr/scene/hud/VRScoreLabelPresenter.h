// The floating score labels of a headset scene. Each pooled label of the flat game moves into a small
// world canvas of its own (a slot) that draws over the table and faces the player; the presenter takes
// over the pool's show hook and puts each label in front of the gaze, beside a piece that a guest just
// ate, or, for the throwing games, at the point a throw hit.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "match/hud/ScoreLabelManager.h"

namespace qz {
class Meat;
}

namespace qz::vr {

class VRScoreLabelPresenter : public engine::Component {
public:
    static constexpr float CanvasScale = 0.0009f;    // slot scale at label scale 1
    static constexpr float MinHeadDistance = 0.45f;  // metres: a world-placed label is never nearer
    static constexpr float MaxPitchDownDeg = 25;     // nor seen further below the horizon
    static constexpr float LiftFromMeat = 0.04f;     // metres above an eaten piece
    static constexpr float StackStep = 0.09f;        // metres between labels of one frame
    static constexpr float FixedDistance = 0.7f;     // metres from the eyes to a gaze label
    static constexpr float FixedPitchBelowGazeDeg = 12;
    static constexpr float GazePitchMin = -40, GazePitchMax = 15;
    static constexpr int SortingOrder = 95;
    static constexpr float VRHoldSeconds = 1.6f, ThrowLabelHoldSeconds = 2.0f, FadeSeconds = 0.5f;
    static constexpr float PopSeconds = 0.25f, PopFrom = 0.5f, ReplaceFadeSeconds = 0.12f;
    static constexpr float OutlineWidth = 0.22f;
    static inline const engine::Vec2 CanvasSize{900, 400};
    static inline const engine::Color ThrowLabelColor{1.0f, 0.92f, 0.3f, 1.0f};

    // Takes over the labels of `manager`; null without one.
    static VRScoreLabelPresenter* Create(ScoreLabelManager* manager);
    static VRScoreLabelPresenter* Current();
    const std::vector<engine::Ref<engine::Transform>>& Slots() const { return slots; }
    const std::vector<engine::Ref<ScoreLabel>>& Labels() const { return labels; }

    // A label at a world point, `scale` times the usual size; an owner's earlier label goes at once.
    // False when every label is busy.
    bool ShowAt(const std::string& text, ScoreType type, engine::Vec3 worldPosition, float scale,
                float holdSeconds, std::optional<engine::Color> color = std::nullopt,
                const void* owner = nullptr);
    void HideAll();
    // The show hook of the pool.
    bool OnShow(const std::string& text, ScorePos pos, ScoreType type);

    // Where a gaze label goes for eyes at `eye` looking along `forward`.
    static engine::Vec3 GazePosition(engine::Vec3 eye, engine::Vec3 forward);
    // Where a label for the world point `w` goes: along the line of sight, at most 25 degrees below the
    // horizon and at least 0.45 m away.
    static engine::Vec3 PlaceWorldPoint(engine::Vec3 eye, engine::Vec3 headForward, engine::Vec3 w);

protected:
    void OnLateStep() override;
    void OnDestroyed() override;
    int ExecutionOrder() const override { return 100; }

private:
    int FirstFree() const;
    void ForgetOwnersOf(const ScoreLabel* label);
    engine::Vec3 Gaze();
    engine::Vec3 Place(engine::Vec3 w);
    engine::Transform* Head();
    void OnEaten(Meat* meat, int eatPosId);

    std::vector<engine::Ref<engine::Transform>> slots;
    std::vector<engine::Ref<ScoreLabel>> labels;
    std::vector<engine::Ref<engine::Transform>> placedThisFrame;
    engine::Ref<engine::Transform> head;
    std::map<const void*, engine::Ref<ScoreLabel>> ownerLabels;
    int eatenSubscription = -1;
};

}  // namespace qz::vr
