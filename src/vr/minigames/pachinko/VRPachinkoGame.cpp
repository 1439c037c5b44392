/*
 * Runs a series of throws on one board. TryCapture starts a series when it may, counts the piece
 * as entered and hands it to the board; the outcome comes back later through the board's events to
 * OnScored or OnStuck. The entered count includes pucks still falling, while the sheet holds only
 * scored ones, and the two together decide whether another throw is accepted. Changes to either
 * are followed by Refresh, which brings the scoreboard up to date.
 */
#include "vr/minigames/pachinko/VRPachinkoGame.h"

#include <algorithm>

#include "engine/scene/Object.h"
#include "shell/sound/SoundManager.h"
#include "vr/hands/throwing/ThrowTuning.h"
#include "vr/minigames/ThrowGameFeedback.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/scene/wall/VRGuideContent.h"

namespace qz::vr {

using namespace engine;

Event<VRPachinkoGame*, const MeatPachinkoScoring::Result&, Meat*>& VRPachinkoGame::Scored() {
    static Event<VRPachinkoGame*, const MeatPachinkoScoring::Result&, Meat*> event;
    return event;
}

void VRPachinkoGame::ResetEvents() {
    Scored().Clear();
}

int VRPachinkoGame::MaxBasePoints() {
    return *std::max_element(MeatPachinkoScoring::BasePoints.begin(), MeatPachinkoScoring::BasePoints.end());
}

void VRPachinkoGame::OnCreated() {
    if (auto* own = GetObject().GetComponent<VRPachinkoBoard>()) board = Ref<VRPachinkoBoard>(*own);
}

// The board's events are class-wide, so these handlers hear every board and compare the sender
// with their own before acting.
void VRPachinkoGame::OnEnabled() {
    scoredSubscription = VRPachinkoBoard::Scored().Subscribe(
        this, [this](VRPachinkoBoard* from, Meat* meat, const MeatPachinkoScoring::Result& r, Vec3 at) {
            OnScored(from, meat, r, at);
        });
    stuckSubscription = VRPachinkoBoard::StuckOnBoard().Subscribe(
        this, [this](VRPachinkoBoard* from, Meat*) { OnStuck(from); });
}

void VRPachinkoGame::OnDisabled() {
    VRPachinkoBoard::Scored().Unsubscribe(scoredSubscription);
    VRPachinkoBoard::StuckOnBoard().Unsubscribe(stuckSubscription);
}

void VRPachinkoGame::OnStart() {
    EnsureSetUp();
}

void VRPachinkoGame::EnsureSetUp() {
    if (setUp) return;
    // Set before the work, so any further call returns at once, including one made while the
    // set-up is still running.
    setUp = true;
    if (!board)
        if (auto* own = GetObject().GetComponent<VRPachinkoBoard>()) board = Ref<VRPachinkoBoard>(*own);
    // A layout that exists already is kept, so a board built earlier with a chosen seed is not
    // replaced by one seeded from the clock.
    if (VRPachinkoBoard* b = board.Get(); b && !b->Layout()) b->Build(VRPachinkoBoard::TickCount());
    CreateScoreboard();
    CreateLight();
    ApplyPower(false);
    Refresh();
}

void VRPachinkoGame::CreateScoreboard() {
    if (scoreboard || !board) return;
    Transform& t = board->GetTransform();
    // The distances below are in the board's own units and are multiplied into world size: at
    // scale 2 the offset of 0.49 becomes 0.98. The floor keeps the factor above zero.
    const float s = std::max(t.LossyScale().x, 0.0001f);
    VRWallScoreboard* made = VRWallScoreboard::CreateBeside(
        t, 0.49f * s, -ScoreboardWallDepth * s, VRGuideContent::MeatPachinkoLabel(), sheet->MaxThrows(),
        scoreboardSide, scoreboardFacing);
    if (made) scoreboard = Ref<VRWallScoreboard>(*made);
}

void VRPachinkoGame::CreateLight() {
    if (!board) return;
    static constexpr ThrowGameFeedback::SpotLightSpec Spot{"PachinkoBoardLight", 0.45f, 1.2f, 3.5f, 90, 60};
    if (Light* light = ThrowGameFeedback::FindOrAddLight(*this, board->GetTransform(), Spot))
        spotLight = Ref<Light>(*light);
}

void VRPachinkoGame::ApplyPower(bool playSound) {
    ThrowGameFeedback::ApplyPower(scoreboard.Get(), spotLight.Get(), active || challenge, playSound);
}

void VRPachinkoGame::Refresh() {
    if (VRWallScoreboard* s = scoreboard.Get()) s->Refresh(sheet.get(), active, !challenge, entered, false);
}

// The new sheet must be in place before StartRound, which resets it and shows it on the
// scoreboard. From here on a finished series is not restarted by a throw.
void VRPachinkoGame::BeginChallenge(int throws) {
    challenge = true;
    sheet = std::make_unique<ThrowScoreSheet>(throws);
    StartRound();
}

void VRPachinkoGame::StartRound() {
    if (VRPachinkoBoard* b = board.Get()) {
        b->ClearAll();
        b->ResetFeatures();
    }
    sheet->Reset();
    entered = 0;
    active = true;
    ApplyPower(true);
    Refresh();
}

bool VRPachinkoGame::TryCapture(Meat* meat, Vec3 hitPoint, Vec3 velocity, const MeatThrowSettings* settings) {
    VRPachinkoBoard* b = board.Get();
    if (!meat || !b) return false;
    if (!active || sheet->IsComplete()) {
        if (challenge) return false;
        StartRound();
    }
    // Pucks still falling count too: with 15 entered and 12 scored, a sixteenth throw is refused
    // until a puck sticks and gives its place back.
    if (entered >= sheet->MaxThrows()) return false;
    // Counted before the board takes the piece, so an outcome raised during Enter already finds it
    // in the count.
    ++entered;
    b->Enter(meat, hitPoint, velocity, settings);
    Refresh();
    return true;
}

void VRPachinkoGame::OnStuck(VRPachinkoBoard* from) {
    if (from != board.Get() || !active || sheet->IsComplete()) return;
    // A stuck puck gives its throw back. With 5 entered and 4 scored the count returns to 4, and
    // it never falls below the number already on the sheet.
    entered = std::max(sheet->Count(), entered - 1);
    Refresh();
}

void VRPachinkoGame::OnScored(VRPachinkoBoard* from, Meat* meat, const MeatPachinkoScoring::Result& result,
                              Vec3 at) {
    if (from != board.Get() || !active || sheet->IsComplete()) return;
    std::string label = PocketName;
    if (result.IsHole()) {
        // The sheet shows the tag without its closing exclamation marks, so "BONUS!!" is written
        // as "BONUS".
        label = result.Tag;
        while (!label.empty() && label.back() == '!') label.pop_back();
    }
    const bool top = result.BasePoints >= MaxBasePoints();
    sheet->Add(label, result.Points, result.IsHole() || top);
    const Vec3 position = at + LabelLift * from->FrontNormal() + 0.06f * Math::Up;
    ThrowGameFeedback::ShowLabel(MeatPachinkoScoring::Label(result), position, this);
    // The plain click is for ordinary pockets only; holes and pockets worth the highest base
    // points get none here.
    if (!result.IsHole() && !top)
        if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SE_ID::Click, 1.0f, 0, false);
    Refresh();
    // Raised last, so a handler that reads the sheet or the scoreboard finds this score already
    // entered.
    Scored().Raise(this, result, meat);  // a handler that fails is logged; the score stays recorded
}

}  // namespace qz::vr
