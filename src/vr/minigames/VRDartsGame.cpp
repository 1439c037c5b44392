/*
 * Runs a series of meat throws on one board, from the hit to the recorded score. TryCapture places
 * a flat copy of the piece, scores its outline and either refuses the hit or ends the flight and
 * passes the result to Record, which updates sheet, highlight, label and scoreboard before raising
 * Scored. EnsureSetUp builds scoreboard and light once, and StartRound clears the last series. The
 * result layout works apart from this: SetResultLayout starts a slide and OnStep moves it along
 * until it arrives.
 */
#include "vr/minigames/VRDartsGame.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "shell/sound/SoundManager.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/hands/throwing/ThrowTuning.h"
#include "vr/minigames/MeatVisualCopy.h"
#include "vr/minigames/ThrowGameFeedback.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/scene/wall/VRGuideContent.h"

namespace qz::vr {

using namespace engine;

namespace {

float WorldScaleX(const Transform& t) {
    // The floor lets callers divide by the scale even when the board is scaled to nothing.
    return std::max(t.LossyScale().x, 0.0001f);
}

}  // namespace

Event<VRDartsGame*, const VRDartsGame::AreaResult&, Meat*>& VRDartsGame::Scored() {
    // One event serves all games, so a handler tells them apart by the first argument. It is built
    // on first use, which spares it any trouble with the order of static initialization.
    static Event<VRDartsGame*, const AreaResult&, Meat*> event;
    return event;
}

Event<VRDartsGame*, Meat*>& VRDartsGame::Missed() {
    static Event<VRDartsGame*, Meat*> event;
    return event;
}

void VRDartsGame::ResetEvents() {
    Scored().Clear();
    Missed().Clear();
}

void VRDartsGame::OnCreated() {
    if (VRDartBoard* own = GetObject().GetComponent<VRDartBoard>()) board = Ref<VRDartBoard>(*own);
}

void VRDartsGame::OnStart() {
    EnsureSetUp();
}

void VRDartsGame::EnsureSetUp() {
    // The flag is set before the work, so an early call and the later OnStart don't build things
    // twice.
    if (setUp) return;
    setUp = true;
    // A second try, for a board that was not yet on the object when the game was created.
    if (!board)
        if (VRDartBoard* own = GetObject().GetComponent<VRDartBoard>()) board = Ref<VRDartBoard>(*own);
    CreateScoreboard();
    CreateLight();
    // Scoreboard and light must exist by now. Power stays off in free play until a round starts,
    // but a challenge begun earlier lights up here.
    ApplyPower(false);
    Refresh();
}

void VRDartsGame::CreateScoreboard() {
    if (scoreboard || !board) return;
    const std::string heading = VRGuideContent::MeatDartsLabel();
    VRWallScoreboard* made = nullptr;
    if (Transform* mount = scoreboardMount.Get()) {
        made = VRWallScoreboard::CreateOn(*mount, scoreboardMountPosition, scoreboardMountScale, heading,
                                          sheet->MaxThrows());
    } else {
        Transform& t = board->GetTransform();
        const float s = WorldScaleX(t);
        // The measures are in board units and are scaled to the world: at scale 2 the radius 0.345
        // becomes 0.69.
        made = VRWallScoreboard::CreateBeside(t, BoardRadius * s, -0.13f * s, heading, sheet->MaxThrows(),
                                              scoreboardSide, Vec3(0.0f));
    }
    if (made) scoreboard = Ref<VRWallScoreboard>(*made);
}

void VRDartsGame::CreateLight() {
    if (!board) return;
    static constexpr ThrowGameFeedback::SpotLightSpec Spot{"DartBoardLight", 0.35f, 1.1f, 3, 80, 50};
    if (Light* light = ThrowGameFeedback::FindOrAddLight(*this, board->GetTransform(), Spot))
        spotLight = Ref<Light>(*light);
}

void VRDartsGame::ApplyPower(bool playSound) {
    ThrowGameFeedback::ApplyPower(scoreboard.Get(), spotLight.Get(), active || challenge, playSound);
}

void VRDartsGame::Refresh() {
    if (VRWallScoreboard* s = scoreboard.Get()) s->Refresh(sheet.get(), active, !challenge, -1, challenge);
}

void VRDartsGame::MountScoreboard(Transform& mount, Vec3 localPosition, float scale) {
    // Only stored here. CreateScoreboard reads it during set-up, so a mount given later no longer
    // moves the scoreboard.
    scoreboardMount = Ref<Transform>(mount);
    scoreboardMountPosition = localPosition;
    scoreboardMountScale = scale;
}

// ---- Series ----

void VRDartsGame::BeginChallenge(int throws) {
    challenge = true;
    // A new sheet takes the new limit and starts without a best; references obtained from Sheet()
    // before this call are no longer valid.
    sheet = std::make_unique<ThrowScoreSheet>(throws);
    StartRound(nullptr);
}

void VRDartsGame::StartRound(Transform* keep) {
    sheet->Reset();
    std::vector<Ref<Transform>> kept;
    for (Ref<Transform>& stuck : stuckMeats) {
        Transform* t = stuck.Get();
        // Copies destroyed elsewhere leave an empty reference, which is dropped here.
        if (!t) continue;
        if (t == keep)
            kept.push_back(stuck);
        else
            t->GetObject().Destroy();
    }
    // Holds at most the copy in `keep`; with null every stuck piece goes.
    stuckMeats = std::move(kept);
    if (VRDartBoardHighlight* h = highlight.Get()) h->Clear();
    active = true;
    ApplyPower(true);
    Refresh();
}

// ---- Throws ----

bool VRDartsGame::TryCapture(Meat* meat, const RaycastHit& hit) {
    VRDartBoard* b = board.Get();
    if (!meat || !b) return false;
    lastCaptureGlanced = false;
    const bool counts = active && !sheet->IsComplete();
    // After the last throw a challenge takes no more, whereas free play accepts the piece and
    // opens a new series further down.
    if (!counts && challenge) return false;

    Transform& face = b->GetTransform();
    const float s = WorldScaleX(face);
    Transform* copy =
        MeatVisualCopy::Create(*meat, face, [s](const Bounds&) { return 1.0f / s; }, "StuckMeat");
    const Vec2 p = b->ToBoardPoint(hit.point);
    // ToBoardPoint mirrored x, so it is turned back for the local position. Dividing by the scale
    // keeps the lift at 0.006 in the world: 0.003 local at scale 2.
    copy->SetLocalPosition({-p.x, p.y, StickLift / s});
    // The random roll must come before the projection, so that the outline scored is the one the
    // player sees.
    copy->SetLocalRotation(Math::AngleAxis(Random::Shared().Range(0.0f, 360.0f), Math::Forward));
    stuckMeats.emplace_back(*copy);

    std::vector<Vec2> points = MeatVisualCopy::ProjectVertices(*copy, face);
    // From the face's local axes to board coordinates, as in ToBoardPoint.
    for (Vec2& point : points) point.x = -point.x;
    const std::vector<Vec2> hull = MeatDartsAreaScoring::ConvexHull(points);
    AreaResult area =
        MeatDartsAreaScoring::Evaluate(hull, MeatDartsScoring::VR, MeatDartsAreaScoring::CellSize);

    // Glancing off means that under 60 % of the outline lies on the face or that no area is
    // scored. The copy is removed again, and the piece's flight has not been detached yet, so the
    // caller still has it to deal with.
    if (FaceCoverage(hull, BoardRadius) < MinFaceCoverage || !area.IsHit()) {
        stuckMeats.pop_back();
        copy->GetObject().SetActive(false);
        copy->GetObject().Destroy();
        lastCaptureGlanced = true;
        return false;
    }

    if (auto* flight = meat->GetComponent<MeatThrowController>()) flight->Detach("dart board");
    Tween::Cancel(meat->GetObject());
    // Set here because Evaluate is given nothing but the outline.
    area.IsLemon = meat->IsLemon();
    MeatVisualCopy::Hide(meat);
    meat->Done();
    PlayStickEffects(*copy, hit.point);

    // Waits until the hit is accepted, so a glancing piece can't wipe a finished series. It must
    // precede Record: with 11 throws, the twelfth hit becomes the first entry of the new sheet.
    // The copy is already among the stuck pieces and is kept.
    if (!counts) StartRound(copy);
    const Vec3 labelAt = hit.point + face.Forward() * LabelLift + Math::Up * 0.1f;
    Record(area, meat, labelAt);
    return true;
}

void VRDartsGame::PlayStickEffects(Transform& copy, Vec3 point) {
    try {
        MeatThrowSettings& settings = MeatThrowSettings::FindOrDefault(this);
        // The full scale is noted before the squash, as the tween has to spring back to it.
        const Vec3 scale = copy.LocalScale();
        copy.SetLocalScale({scale.x, scale.y, scale.z * settings.splatSquashScale});
        Tween::Scale(copy, scale, 0.15f, Ease::OutBack).Clock(TweenClock::Pausable);
        if (settings.playHitSE)
            if (SoundManager* sound = SoundManager::Instance())
                sound->PlaySE(settings.hitSE, settings.RandomHitPitch(), 0, false);
        if (settings.playHitSmoke)
            if (GameManager* manager = GameManager::Instance()) manager->PlaySmokeOneShot(point);
    } catch (const std::exception& e) {
        Log::Warning("[VRDartsGame] stick effects failed: {}", e.what());
    }
}

void VRDartsGame::Record(AreaResult& area, Meat* meat, Vec3 labelPosition) {
    // Comes first, so that the scoreboard and the handlers of Scored find the throw on the sheet.
    sheet->Add(MeatDartsAreaScoring::Breakdown(area, "×", true), area.Points, area.Miracle);
    VRDartBoard* b = board.Get();
    // Made at the first scored throw that finds a material; without one the board simply doesn't
    // flash.
    if (!highlight && b && b->highlightMaterial)
        if (VRDartBoardHighlight* made = VRDartBoardHighlight::Create(*b))
            highlight = Ref<VRDartBoardHighlight>(*made);
    if (VRDartBoardHighlight* h = highlight.Get()) h->Flash(area.Regions, area.Miracle);

    ThrowGameFeedback::ShowLabel(MeatDartsAreaScoring::Label(area), labelPosition, this);
    Refresh();
    Scored().Raise(this, area, meat);  // a handler that fails is logged; the throw stays recorded
}

bool VRDartsGame::TryRecordMiss(Meat* meat) {
    if (!active || sheet->IsComplete()) return false;
    // A miss writes nothing on the sheet here; using up a throw for it is left to the handlers.
    Missed().Raise(this, meat);
    return true;
}

float VRDartsGame::FaceCoverage(std::span<const Vec2> hull, float radius) {
    // Two points or fewer enclose no area, so they count as not covering the face.
    if (hull.size() <= 2) return 0;
    Vec2 low = hull[0], high = hull[0];
    for (Vec2 p : hull) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    const Vec2 size = high - low;
    int inside = 0, covered = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            // Samples sit at the centres of a 16 by 16 grid over the hull's bounding box. If 200
            // fall inside the hull and 130 of them on the face, the share is 0.65 and the piece
            // sticks; 110 give 0.55 and it glances off.
            const Vec2 p{low.x + size.x * (static_cast<float>(i) + 0.5f) / 16,
                         low.y + size.y * (static_cast<float>(j) + 0.5f) / 16};
            if (!InsideConvex(hull, p)) continue;
            ++inside;
            if (p.x * p.x + p.y * p.y <= radius * radius) ++covered;
        }
    return inside == 0 ? 0.0f : static_cast<float>(covered) / static_cast<float>(inside);
}

bool VRDartsGame::InsideConvex(std::span<const Vec2> polygon, Vec2 p) {
    int sign = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        // The sign tells on which side of the edge the point lies. Inside a convex outline it is
        // the same for every edge, whether the corners run clockwise or not.
        const float c = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
        // A point on the line of an edge has no side; skipping it lets border points count as
        // inside.
        if (std::abs(c) < 1e-9f) continue;
        const int s = c > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

// ---- Result layout ----

void VRDartsGame::SetResultLayout(Vec3 boardOffset, Vec3 scoreboardOffset, bool hideBoardAtEnd,
                                  float seconds) {
    VRDartBoard* b = board.Get();
    if (!b) return;
    // The home positions are saved once and both offsets are measured from them, so repeated
    // layouts don't add up and a zero offset leads back home.
    if (!asideHomeSaved) {
        asideHomeSaved = true;
        asideBoardHome = b->GetTransform().Position();
        asideScoreboardHome = scoreboard ? scoreboard->GetTransform().Position() : Vec3(0.0f);
    }
    // A board hidden by the previous layout has to be visible while it slides.
    SetBoardVisible(true);
    // Starting from the present offset lets a new layout take over in mid-slide without a jump.
    asideBoardFrom = asideBoardCurrent;
    asideScoreboardFrom = asideScoreboardCurrent;
    asideBoardTo = boardOffset;
    asideScoreboardTo = scoreboardOffset;
    asideHideBoard = hideBoardAtEnd;
    asideDuration = std::max(seconds, 0.0f);
    // Unscaled time keeps the slide going while game time is slowed or stopped.
    asideStartedAt = Time::UnscaledSinceStart();
    // Applied at once, so a duration of 0 arrives within this call.
    ApplyAside();
}

void VRDartsGame::OnStep() {
    if (asideStartedAt >= 0) ApplyAside();
}

void VRDartsGame::ApplyAside() {
    const float t =
        asideDuration <= 0
            ? 1.0f
            : Math::Clamp01(static_cast<float>(Time::UnscaledSinceStart() - asideStartedAt) / asideDuration);
    // Eases in and out: a quarter of the time covers 0.156 of the way, half the time covers 0.5.
    const float e = t * t * (3 - 2 * t);
    asideBoardCurrent = asideBoardFrom + (asideBoardTo - asideBoardFrom) * e;
    asideScoreboardCurrent = asideScoreboardFrom + (asideScoreboardTo - asideScoreboardFrom) * e;
    if (VRDartBoard* b = board.Get()) b->GetTransform().SetPosition(asideBoardHome + asideBoardCurrent);
    if (VRWallScoreboard* s = scoreboard.Get())
        s->GetTransform().SetPosition(asideScoreboardHome + asideScoreboardCurrent);
    if (t >= 1) {
        // Ends the slide, so OnStep leaves the positions alone from here on.
        asideStartedAt = -1;
        if (asideHideBoard) SetBoardVisible(false);
    }
}

void VRDartsGame::SetBoardVisible(bool visible) {
    VRDartBoard* b = board.Get();
    if (!b || boardHidden == !visible) return;
    boardHidden = !visible;
    for (Renderer* renderer : b->GetObject().GetComponentsInChildren<Renderer>(true))
        renderer->forceRenderingOff = boardHidden;
    if (Light* light = spotLight.Get()) light->SetEnabled(visible);
}

namespace {
std::optional<Bounds> RenderedBounds(const Object* root) {
    if (!root) return std::nullopt;
    // Stays empty when nothing is drawn, so callers can tell that from a box of size zero.
    std::optional<Bounds> bounds;
    for (Renderer* renderer : root->GetComponentsInChildren<Renderer>()) {
        // Smoke and sparks come and go; the board's size is what its meshes and labels cover.
        if (!renderer->Drawing() || dynamic_cast<const ParticleSystem*>(renderer)) continue;
        const Bounds b = renderer->WorldBounds();
        if (!bounds)
            bounds = b;
        else
            bounds->Encapsulate(b);
    }
    return bounds;
}
}  // namespace

std::optional<Bounds> VRDartsGame::TryGetBoardBounds() const {
    return RenderedBounds(board ? &board->GetObject() : nullptr);
}

std::optional<Bounds> VRDartsGame::TryGetScoreboardBounds() const {
    return RenderedBounds(scoreboard ? &scoreboard->GetObject() : nullptr);
}

}  // namespace qz::vr
