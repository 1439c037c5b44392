// Meat pachinko as a game on one board: series of fifteen throws on a score sheet. The game decides
// whether a thrown piece may enter the board, counts what entered, writes each scored puck on the
// sheet, shows a floating label, drives the LED scoreboard beside the board and a light over it, and
// raises each score again for the challenge. In free play a throw at an idle or finished board starts a
// new series; in the challenge one series is the whole game.
#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/render/Light.h"
#include "engine/scene/Component.h"
#include "match/meat/Meat.h"
#include "vr/minigames/MeatPachinkoScoring.h"
#include "vr/minigames/ThrowGameFeedback.h"
#include "vr/minigames/ThrowScoreSheet.h"
#include "vr/scene/wall/VRWallScoreboard.h"

namespace qz::vr {

class MeatThrowSettings;
class VRPachinkoBoard;

class VRPachinkoGame : public engine::Component {
public:
    static constexpr int DefaultThrows = 15;
    static constexpr float LabelScale = ThrowGameFeedback::LabelScale, LabelLift = 0.15f,
                           ScoreboardWallDepth = 0.12f;
    static constexpr const char* PocketName = "POCKET";
    static constexpr float UnpoweredLightRatio = ThrowGameFeedback::UnpoweredLightRatio,
                           LightIntensity = ThrowGameFeedback::LightIntensity;

    VRWallScoreboard::Side scoreboardSide = VRWallScoreboard::Side::Auto;
    engine::Vec3 scoreboardFacing{0.0f};

    static engine::Event<VRPachinkoGame*, const MeatPachinkoScoring::Result&, Meat*>& Scored();
    static void ResetEvents();

    bool TryCapture(Meat* meat, engine::Vec3 hitPoint, engine::Vec3 velocity,
                    const MeatThrowSettings* settings);
    void BeginChallenge(int throws);
    void StartRound();
    // The first-frame set-up: layout, scoreboard, light and power. Runs once; callers may run it early.
    void EnsureSetUp();

    const ThrowScoreSheet& Sheet() const { return *sheet; }
    bool IsActive() const { return active; }
    bool IsChallenge() const { return challenge; }
    int Entered() const { return entered; }
    VRPachinkoBoard* Board() const { return board.Get(); }
    VRWallScoreboard* Scoreboard() const { return scoreboard.Get(); }
    engine::Light* SpotLight() const { return spotLight.Get(); }
    static int MaxBasePoints();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;

private:
    void CreateScoreboard();
    void CreateLight();
    void ApplyPower(bool playSound);
    void Refresh();
    void OnScored(VRPachinkoBoard* from, Meat* meat, const MeatPachinkoScoring::Result& result,
                  engine::Vec3 at);
    void OnStuck(VRPachinkoBoard* from);

    engine::Ref<VRPachinkoBoard> board;
    engine::Ref<VRWallScoreboard> scoreboard;
    std::unique_ptr<ThrowScoreSheet> sheet = std::make_unique<ThrowScoreSheet>(DefaultThrows);
    bool active = false, challenge = false, setUp = false;
    int entered = 0;
    engine::Ref<engine::Light> spotLight;
    int scoredSubscription = -1, stuckSubscription = -1;
};

}  // namespace qz::vr
