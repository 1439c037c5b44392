// Meat darts on one dart board, in free play and in the challenge. A thrown piece that hits the board
// is replaced by a flat copy stuck on the face; the copy's outline is scored by every area it covers,
// written on the score sheet, shown as a floating label, flashed on the board and drawn on the LED
// scoreboard beside it. A piece that glances off is refused; a throw that misses is reported. The game
// powers the scoreboard and a spot light, and can slide board and scoreboard aside for a result.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/scene/Component.h"
#include "vr/minigames/MeatDartsScoring.h"
#include "vr/minigames/ThrowGameFeedback.h"
#include "vr/minigames/ThrowScoreSheet.h"
#include "vr/scene/wall/VRWallScoreboard.h"

namespace qz {
class Meat;
}

namespace qz::vr {

class VRDartBoard;
class VRDartBoardHighlight;

class VRDartsGame : public engine::Component {
public:
    static constexpr int DefaultThrows = 11;
    static constexpr float LabelScale = ThrowGameFeedback::LabelScale, LabelLift = 0.15f, StickLift = 0.006f;
    static constexpr float BoardRadius = 0.345f, MinFaceCoverage = 0.6f;
    static constexpr float LightIntensity = ThrowGameFeedback::LightIntensity,
                           UnpoweredLightRatio = ThrowGameFeedback::UnpoweredLightRatio;

    using AreaResult = MeatDartsAreaScoring::AreaResult;

    VRWallScoreboard::Side scoreboardSide = VRWallScoreboard::Side::Auto;

    static engine::Event<VRDartsGame*, const AreaResult&, Meat*>& Scored();
    static engine::Event<VRDartsGame*, Meat*>& Missed();
    static void ResetEvents();

    const ThrowScoreSheet& Sheet() const { return *sheet; }
    bool IsActive() const { return active; }
    bool IsChallenge() const { return challenge; }
    VRDartBoard* Board() const { return board.Get(); }
    VRWallScoreboard* Scoreboard() const { return scoreboard.Get(); }
    VRDartBoardHighlight* Highlight() const { return highlight.Get(); }
    engine::Light* SpotLight() const { return spotLight.Get(); }
    int StuckCount() const { return static_cast<int>(stuckMeats.size()); }
    bool LastCaptureGlanced() const { return lastCaptureGlanced; }
    engine::Vec3 BoardOffset() const { return asideBoardCurrent; }
    engine::Vec3 ScoreboardOffset() const { return asideScoreboardCurrent; }
    bool BoardHidden() const { return boardHidden; }

    void BeginChallenge(int throws);
    void StartRound(engine::Transform* keep);
    bool TryCapture(Meat* meat, const engine::RaycastHit& hit);
    bool TryRecordMiss(Meat* meat);
    void MountScoreboard(engine::Transform& mount, engine::Vec3 localPosition, float scale);
    void SetResultLayout(engine::Vec3 boardOffset, engine::Vec3 scoreboardOffset, bool hideBoardAtEnd,
                         float seconds);
    void SetBoardVisible(bool visible);
    std::optional<engine::Bounds> TryGetBoardBounds() const;
    std::optional<engine::Bounds> TryGetScoreboardBounds() const;

    // The share of the hull's samples, of those inside it, that lie within `radius` of the centre.
    static float FaceCoverage(std::span<const engine::Vec2> hull, float radius);
    static bool InsideConvex(std::span<const engine::Vec2> polygon, engine::Vec2 p);
    // The first-frame set-up: scoreboard, light and power. Runs once; callers may run it early.
    void EnsureSetUp();

protected:
    void OnCreated() override;
    void OnStart() override;
    void OnStep() override;

private:
    void CreateScoreboard();
    void CreateLight();
    void ApplyPower(bool playSound);
    void Refresh();
    void Record(AreaResult& area, Meat* meat, engine::Vec3 labelPosition);
    void PlayStickEffects(engine::Transform& copy, engine::Vec3 point);
    void ApplyAside();

    engine::Ref<VRDartBoard> board;
    engine::Ref<VRDartBoardHighlight> highlight;
    engine::Ref<VRWallScoreboard> scoreboard;
    std::unique_ptr<ThrowScoreSheet> sheet = std::make_unique<ThrowScoreSheet>(DefaultThrows);
    std::vector<engine::Ref<engine::Transform>> stuckMeats;
    bool active = false, challenge = false, lastCaptureGlanced = false, setUp = false;
    engine::Ref<engine::Light> spotLight;
    engine::Ref<engine::Transform> scoreboardMount;
    engine::Vec3 scoreboardMountPosition{0.0f};
    float scoreboardMountScale = 1;
    engine::Vec3 asideBoardHome{0.0f}, asideScoreboardHome{0.0f};
    bool asideHomeSaved = false;
    engine::Vec3 asideBoardFrom{0.0f}, asideBoardTo{0.0f}, asideBoardCurrent{0.0f};
    engine::Vec3 asideScoreboardFrom{0.0f}, asideScoreboardTo{0.0f}, asideScoreboardCurrent{0.0f};
    bool asideHideBoard = false;
    double asideStartedAt = -1;
    float asideDuration = 0;
    bool boardHidden = false;
};

}  // namespace qz::vr
