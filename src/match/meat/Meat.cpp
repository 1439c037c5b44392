/*
 * Runs one piece from creation to removal: it heats both sides while the piece lies in the pan,
 * and a release leads to eating, a snap onto the pan, a drop in place or a way back. Side, burn,
 * level and move changes go through setters that need authority. In single play these call the
 * change handlers directly; a networked piece reaches the same handlers through the subscriptions
 * of OnStartClient. The two sides must be filled, by the server start or the single-play set-up,
 * before cooking can raise a level. A tween id of -1 means that none is running.
 */
#include "match/meat/Meat.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/replication/NetworkObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "match/GameManager.h"
#include "match/MatchServices.h"
#include "match/cursor/NetProjection.h"
#include "match/table/EatAreaCollider.h"
#include "match/table/HeatController.h"

namespace qz {

using namespace engine;

namespace {

Quat TurnedOver(const Quat& base) {
    // Multiplying on the right makes this a half turn about the piece's own forward axis.
    return base * Math::AngleAxis(180.0f, Math::Forward);
}

}  // namespace

QZ_NET_RECORD(GrillSideState, &GrillSideState::Grill, &GrillSideState::GrillLevel, &GrillSideState::GrillNext)

// ---- Events ----

Event<>& Meat::OnCreate() {
    // One event shared by all pieces, built on first use, so static initialisation order doesn't
    // matter.
    static Event<> event;
    return event;
}

Event<>& Meat::OnDone() {
    static Event<> event;
    return event;
}

Event<Meat*, int>& Meat::Eaten() {
    static Event<Meat*, int> event;
    return event;
}

// ---- Properties ----

bool Meat::IsStandalone() const {
    return !IsNetworkSpawned() && GameManager::IsStandaloneSession();
}

bool Meat::IsTimeManagerPaused() {
    return MatchServices::IsTimeManagerPaused();
}

Meat::Grade Meat::CurrentGrade() const {
    // Sides that haven't arrived yet count as level 0.
    const int a = grillSides.Count() > 0 ? grillSides[0].GrillLevel : 0;
    const int b = grillSides.Count() > 1 ? grillSides[1].GrillLevel : 0;
    return EvaluateGrade(a, b, isBurn.Get());
}

// The order of the tests matters. Burnt wins over everything, and one side at 3 or more is enough
// to leave Rare: levels 2 and 2 give Rare, 3 and 0 give OK. Perfect needs both sides exactly at
// perfect_level.
Meat::Grade Meat::EvaluateGrade(int levelA, int levelB, bool burnt) {
    if (burnt) return Grade::Grade_Burn;
    if (levelA == 0 && levelB == 0) return Grade::Grade_Raw;
    if (levelA >= 3 || levelB >= 3)
        return levelA == perfect_level && levelB == perfect_level ? Grade::Grade_Perfect : Grade::Grade_OK;
    return Grade::Grade_Rare;
}

// ---- Set-up ----

void Meat::OnCreated() {
    // Flip targets are worked out from this stored pose and not from the current one, so repeated
    // or interrupted flips don't drift.
    baseLocalRotation = GetTransform().LocalRotation();
}

void Meat::Setup(bool isEndress, bool allowReturnToDish) {
    allow_return_to_dish = allowReturnToDish;
    // Comes before the endless branch, which reads the canControl value set in here.
    if (IsStandalone()) InitializeStandalone();
    if (isEndress) {
        grill_step = grill_step_endless;
        if (canControl.Get()) is_burn_resist = MatchServices::FreeModeNoBurn();
    }
    // A new piece counts as held, so it doesn't cook until a release.
    if (HasAuthority()) SetMoveState(MoveState::MoveStart);
    OnCreate().Raise();
}

void Meat::InitializeStandalone() {
    // Setup and OnStep both call this; a second run would wipe the cooking progress.
    if (isStandaloneInitialized) return;
    isStandaloneInitialized = true;
    InitializeSides();
    // Both sides are presented as newly added, because no replication brings the first looks in
    // single play.
    for (int i = 0; i < 2; ++i) OnGrillSideChanged(i, true, nullptr, grillSides[static_cast<size_t>(i)]);
}

void Meat::InitializeSides() {
    canControl.Set(can_control_default);
    hasStartedGrilling = false;
    grillProgress = {0.0f, 0.0f};
    grillSides.Clear();
    const float first = grill_step.empty() ? 0.0f : grill_step[0];
    for (int i = 0; i < 2; ++i) grillSides.Add({0.0f, 0, first});
    Vec3 origin = GetTransform().Position();
    // The way back ends at this fixed height, whatever height the piece was created at.
    origin.y = 0.01f;
    orgPosition.Set(origin);
}

void Meat::OnStartServer() {
    // Observers show the looks when the two sides arrive.
    InitializeSides();
}

void Meat::OnStartClient() {
    // Callbacks raised for the server side are skipped, so a peer that is both server and client
    // doesn't present a change twice. The ids are stored in subscription order, which OnStopClient
    // relies on.
    handlerIds.push_back(grillSides.OnChange().Subscribe([this](net::SyncListOperation op, int index,
                                                                const GrillSideState& previous,
                                                                const GrillSideState& next, bool asServer) {
        if (asServer) return;
        const bool added = op == net::SyncListOperation::Add || op == net::SyncListOperation::Insert;
        OnGrillSideChanged(index, added, added ? nullptr : &previous, next);
    }));
    handlerIds.push_back(isBurn.OnChange().Subscribe([this](bool, bool next, bool asServer) {
        if (!asServer) OnBurnChanged(next);
    }));
    handlerIds.push_back(side.OnChange().Subscribe([this](int32_t, int32_t next, bool asServer) {
        if (!asServer) OnSideChanged(static_cast<Side>(next));
    }));
    handlerIds.push_back(moveState.OnChange().Subscribe([this](int32_t, int32_t next, bool asServer) {
        if (!asServer) OnMoveStateChanged(static_cast<MoveState>(next));
    }));
}

void Meat::OnStopClient() {
    // Each index belongs to the subscription made at that position in OnStartClient; a
    // subscription added there needs this count and the list below changed too.
    if (handlerIds.size() == 4) {
        grillSides.OnChange().Unsubscribe(handlerIds[0]);
        isBurn.OnChange().Unsubscribe(handlerIds[1]);
        side.OnChange().Unsubscribe(handlerIds[2]);
        moveState.OnChange().Unsubscribe(handlerIds[3]);
    }
    handlerIds.clear();
}

void Meat::burn() {
    if (!is_burn_resist) SetBurn(true);
}

// ---- Shared state ----

void Meat::SetGrillSide(int index, GrillSideState state) {
    if (!HasAuthority() || index < 0) return;
    // Read before the padding below, after which the index exists in any case.
    const bool added = static_cast<size_t>(index) >= grillSides.Count();
    while (static_cast<size_t>(index) >= grillSides.Count()) grillSides.Add({});
    // A copy, because Set overwrites the entry that the handler compares against.
    const GrillSideState previous = grillSides[static_cast<size_t>(index)];
    grillSides.Set(index, state);
    // Single play presents at once; a networked piece's observers see the change arrive.
    if (!IsNetworkSpawned()) OnGrillSideChanged(index, added, added ? nullptr : &previous, state);
}

void Meat::SetBurn(bool value) {
    // The handler runs only if Set answers true; the setters for side and move state work the same
    // way.
    if (!HasAuthority() || !isBurn.Set(value)) return;
    if (!IsNetworkSpawned()) OnBurnChanged(value);
}

void Meat::SetSide(Side value) {
    if (!HasAuthority() || !side.Set(static_cast<int32_t>(value))) return;
    if (!IsNetworkSpawned()) OnSideChanged(value);
}

void Meat::SetMoveState(MoveState value) {
    if (!HasAuthority() || !moveState.Set(static_cast<int32_t>(value))) return;
    if (!IsNetworkSpawned()) OnMoveStateChanged(value);
}

void Meat::SetArea(Area value) {
    // On a peer without authority this leaves the replicated area in place, so ExecuteArea there
    // acts on the authority's value and not on the peer's own probe.
    if (!HasAuthority()) return;
    area.Set(static_cast<int32_t>(value));
}

void Meat::Done() {
    tweenId_Done = -1;
    // Raised before the authority check, so a peer without authority that ends its own tween
    // raises it too, but leaves the removal to the authority.
    OnDone().Raise();
    if (!HasAuthority()) return;
    if (net::NetworkObject* networked = IsNetworkSpawned() ? GetNetworkObject() : nullptr)
        networked->Despawn();
    else
        GetObject().Destroy();
}

// ---- Presentation ----

void Meat::OnGrillSideChanged(int index, bool added, const GrillSideState* previous,
                              const GrillSideState& next) {
    if (index != 0 && index != 1) return;
    // Progress may change without a new look; a material is swapped only for a new side or a new
    // level.
    if (added || !previous || previous->GrillLevel != next.GrillLevel)
        ShowMaterial(static_cast<Side>(index), next.GrillLevel);
}

void Meat::OnBurnChanged(bool next) {
    // Burning goes one way: a change back to false presents nothing.
    if (!next) return;
    if (GameManager* manager = GameManager::Instance()) manager->AddBurn(*this);
    ShowMaterial(Side::A, 5);
    ShowMaterial(Side::B, 5);
}

void Meat::ShowMaterial(Side which, int level) {
    if (isLemon || !meshRenderer || materials.empty()) return;
    // Levels past the end use the last look: with five materials, level 5 shows index 4.
    const auto look = static_cast<size_t>(std::clamp(level, 0, static_cast<int>(materials.size()) - 1));
    if (!materials[look]) return;
    // Side A is drawn by material slot 1 and side B by slot 0.
    const size_t slot = which == Side::A ? 1 : 0;
    auto& slots = meshRenderer->materials;
    if (slots.size() <= slot) slots.resize(slot + 1);
    slots[slot] = materials[look]->Copy();
}

// ---- Cooking ----

void Meat::OnStep() {
    // Catches a single-play piece that Setup hasn't initialised.
    if (!isStandaloneInitialized && !IsNetworkSpawned() && GameManager::IsStandaloneSession())
        InitializeStandalone();
    if (!HasSimulationAuthority() || !canControl.Get() || IsTimeManagerPaused()) return;
    const float dt = MatchServices::DeltaTime();
    // A held, burnt or turning piece takes no heat but keeps the progress it has.
    if (isLemon || CurrentArea() != Area::Pan || MoveStateValue() == static_cast<int>(MoveState::MoveStart) ||
        isBurn.Get() || tweenId_Flip != -1)
        return;
    // The shared side names the face on the pan, which cooks at the full rate; the other face
    // cooks at a rate picked by its own level.
    const auto down = static_cast<Side>(side.Get());
    if (down != Side::A && down != Side::B) return;
    const Side up = down == Side::A ? Side::B : Side::A;
    CookSide(down, 1.0f, dt);
    const size_t upIndex = static_cast<size_t>(up);
    const int upLevel = upIndex < grillSides.Count() ? grillSides[upIndex].GrillLevel : 0;
    const float backRate = grill_back_side[static_cast<size_t>(std::clamp(upLevel, 0, 4))];
    CookSide(up, backRate, dt);
}

// Adds rate times time times heat to the side's total and raises the level by at most one per
// call. The total is never reset between levels, so the steps are cumulative: with steps 5, 10 and
// 15, passing 10 gives level 2, and passing 15 gives level 3, which equals the step count and
// burns the piece.
void Meat::CookSide(Side which, float rate, float dt) {
    float amount = rate * dt;
    if (HeatController* heat = HeatController::Instance()) amount *= heat->HeatMultiplier();
    const auto index = static_cast<size_t>(which);
    grillProgress[index] += amount;
    // Set on the first heat, before any level is gained; from then on ReturnToOrigin no longer
    // sends the piece back to its starting place.
    hasStartedGrilling = true;
    if (index >= grillSides.Count() || grill_step.empty()) return;

    const GrillSideState current = grillSides[index];
    const int level = current.GrillLevel;
    const int steps = static_cast<int>(grill_step.size());
    const float threshold = grill_step[static_cast<size_t>(std::min(level, steps - 1))];
    // A resistant piece stops one level short of burning: with three steps it stays at level 2
    // while its progress goes on growing.
    if (grillProgress[index] > threshold && !(is_burn_resist && level == steps - 1)) {
        const int next = level + 1;
        const float nextStep = next < steps ? grill_step[static_cast<size_t>(next)] : current.GrillNext;
        SetGrillSide(static_cast<int>(index), {grillProgress[index], next, nextStep});
        if (next >= steps && !is_burn_resist) SetBurn(true);
    }
}

// ---- Handling ----

void Meat::StartMove() {
    if (HasAuthority()) SetMoveState(MoveState::MoveStart);
}

void Meat::EndMove() {
    if (HasAuthority()) SetMoveState(MoveState::MoveEnd);
}

void Meat::UpdatePosition(Vec3 screenPosition, bool isHoldMeatMoved) {
    if (!HasAuthority() || !canControl.Get() || IsTimeManagerPaused()) return;
    const Ray ray = NetProjection::ScreenPointToRay(screenPosition);
    // A ray that misses the table leaves the piece where it is; the area is still refreshed.
    if (auto hit = Physics::Raycast(ray, 100.0f, Physics::LayerBit(TableLayers::Table))) {
        Vec3 at = hit->point;
        // Moving back along the ray lifts the piece off the table while keeping it under the
        // pointer.
        if (isHoldMeatMoved) at -= ray.direction * DRAG_Y;
        GetTransform().SetPosition(at);
    }
    UpdateArea();
}

void Meat::UpdateArea() {
    // An eating place requested for this release wins over whatever lies beneath the piece.
    if (eatOnReleasePosId) {
        current_eat_pos_id = *eatOnReleasePosId;
        SetArea(Area::Eat);
        return;
    }
    // True for a vanishing piece let go under this height. It then can't land in the pan, and
    // eating place 0 accepts it only within 0.1 of the area's collider.
    const bool below = ShouldVanishWhenDropped() && releaseSurfacePoint && releaseSurfacePoint->y < -0.036f;
    const Vec3 position = GetTransform().Position();
    // Probes straight down from above the piece, with triggers included.
    const Ray ray(position + Vec3(0, AreaRayHeight, 0), -Math::Up);
    Area result = Area::None;
    auto hit = Physics::Raycast(ray, 100.0f, Physics::LayerBit(TableLayers::Area), TriggerQuery::Include);
    if (hit && hit->collider) {
        Collider& collider = *hit->collider;
        if (collider.CompareTag("pan_area")) {
            result = below ? Area::None : Area::Pan;
        } else if (collider.CompareTag("eat_area")) {
            auto* eat = collider.GetComponent<EatAreaCollider>();
            const int id = eat ? eat->id : 0;
            bool counts = true;
            if (below && id == 0) {
                const Vec3 closest = collider.ClosestPoint(position);
                const Vec3 d = closest - position;
                counts = glm::dot(d, d) <= 0.1f * 0.1f;
            }
            if (counts) {
                current_eat_pos_id = id;
                result = Area::Eat;
            }
        }
    }
    SetArea(result);
}

void Meat::OnMoveStateChanged(MoveState next) {
    if (next == MoveState::MoveStart) {
        // A pick-up clears the requests of the last handling, so RequestStayPutOnRelease and
        // RequestEatOnRelease must be called between pick-up and release. It also stops the tweens
        // that would pull the held piece's position; a turn in progress goes on.
        stayPutOnNextNoneArea = false;
        releaseSurfacePoint.reset();
        eatOnReleasePosId.reset();
        CancelTween(tweenId_Drop);
        CancelTween(tweenId_PanSnap);
        CancelTween(tweenId_FlipY);
        if (GameManager* manager = GameManager::Instance()) manager->SubMeat(*this);
    } else if (next == MoveState::MoveEnd) {
        // ExecuteArea acts on the stored area, so it is first worked out from the release
        // position.
        UpdateArea();
        ExecuteArea();
    }
}

void Meat::ExecuteArea() {
    // A release during a pause takes the None branch, so the piece is neither cooked nor eaten.
    if (IsTimeManagerPaused() && HasAuthority()) SetArea(Area::None);
    switch (CurrentArea()) {
        case Area::Eat: OnEat(); break;
        case Area::Pan: {
            if (GameManager* manager = GameManager::Instance()) manager->AddMeat(*this);
            PlaySizzleOnce();
            // A random lift of up to 0.015 makes it unlikely that overlapping pieces lie in one
            // plane; VR placement uses the exact height.
            panSnapY = vrPlacement ? PAN_Y : PAN_Y + Random::Shared().Range(0.0f, 0.015f);
            hasPanSnapY = true;
            CancelTween(tweenId_PanSnap);
            Vec3 target = GetTransform().Position();
            target.y = panSnapY;
            tweenId_PanSnap = Tween::Move(GetTransform(), target, PanSnapDuration(), Ease::OutQuart)
                                  .Clock(TweenClock::Pausable)
                                  .OnComplete([this] { tweenId_PanSnap = -1; });
            break;
        }
        case Area::None: ReturnToOrigin(); break;
    }
}

void Meat::ReturnToOrigin() {
    // A piece asked to stay put settles on the table, and shrinks away if it is the vanishing
    // kind. Only when no surface is found does it take the way back below.
    if (stayPutOnNextNoneArea) {
        if (TryDropInPlace()) {
            if (ShouldVanishWhenDropped()) BeginDroppedVanish(0.4f);
            return;
        }
        const Vec3 p = GetTransform().Position();
        Log::Warning(
            "Meat: stay-put drop failed, falling back to dish/trash. pos=({:.2f}, {:.2f}, {:.2f}) "
            "vrPlacement={}",
            p.x, p.y, p.z, vrPlacement);
    }
    Vec3 target = orgPosition.Get();
    // Only an unheated piece that may return goes to its starting place; others go to the trash
    // marker if the scene has one.
    if (!allow_return_to_dish || hasStartedGrilling) {
        if (Object* trash = World::FindWithTag("trash_pos"))
            target = trash->GetTransform().Position();
        else
            Log::Warning("Meat: trash_pos が見つからないため元の位置へ戻します");
    }
    // Stops dragging, flipping and cooking while the piece travels, since those check canControl.
    if (HasAuthority()) canControl.Set(false);
    Tween::Move(GetTransform(), target, 0.4f, Ease::OutQuart).Clock(TweenClock::Pausable).OnComplete([this] {
        Done();
    });
}

// How far the lowest renderer reaches below the pivot, never negative: a pivot at 0.10 with a
// lowest bound at 0.07 gives 0.03. DropTo adds it so that the piece rests on the surface instead
// of sinking in.
float Meat::GetBottomOffset() const {
    if (!vrPlacement) return 0.0f;
    const float y = GetTransform().Position().y;
    float bottom = 0.0f;
    for (Renderer* renderer : GetObject().GetComponentsInChildren<Renderer>(true))
        bottom = std::max(bottom, y - renderer->WorldBounds().min.y);
    return bottom;
}

// The highest hit tagged as table wins, whatever order the hits come in; other colliders on the
// layer are ignored. At most 16 hits are looked at.
std::optional<float> Meat::TryGetTableSurface(Vec3 origin) {
    std::array<RaycastHit, 16> hits;
    const int count =
        Physics::RaycastAll(Ray(origin, -Math::Up), hits, 100.0f, Physics::LayerBit(TableLayers::Table));
    std::optional<float> top;
    for (int i = 0; i < count; ++i)
        if (hits[i].collider && hits[i].collider->CompareTag("table"))
            top = std::max(top.value_or(-INFINITY), hits[i].point.y);
    return top;
}

std::optional<std::pair<Vec3, float>> Meat::TryClampToTable(Vec3 position) {
    Object* table = World::FindWithTag("table");
    Collider* collider = table ? table->GetComponentInChildren<Collider>() : nullptr;
    if (!collider) return std::nullopt;
    const Bounds bounds = collider->WorldBounds();
    const Vec3 c = bounds.Center(), e = bounds.Extents();
    // On a narrow table the inset shrinks to the half width, so a clamp's lower limit can't pass
    // its upper one. Half widths of 0.5 and 0.03 with an inset of 0.05 give 0.03, which pins the
    // piece to the centre of the narrow axis.
    const float inset = std::min({e.x, e.z, TableEdgeInset});
    position.x = std::clamp(position.x, c.x - e.x + inset, c.x + e.x - inset);
    position.z = std::clamp(position.z, c.z - e.z + inset, c.z + e.z - inset);
    return std::pair{position, c.y + e.y};
}

bool Meat::IsAboveTable(Vec3 position) {
    return TryGetTableSurface(position + Vec3(0, AreaRayHeight, 0)).has_value();
}

// Tries the recorded release point, then the surface under the piece, then, for VR placement, the
// nearest place within the table's bounds. Answers false, with the piece unmoved, when none
// applies.
bool Meat::TryDropInPlace() {
    const float bottom = GetBottomOffset();
    const Vec3 position = GetTransform().Position();
    if (ShouldVanishWhenDropped() && releaseSurfacePoint) {
        DropTo({releaseSurfacePoint->x, position.y, releaseSurfacePoint->z}, releaseSurfacePoint->y, bottom);
        return true;
    }
    if (auto surface = TryGetTableSurface(position + Vec3(0, AreaRayHeight, 0))) {
        DropTo(position, *surface, bottom);
        return true;
    }
    if (vrPlacement)
        if (auto clamped = TryClampToTable(position)) {
            DropTo(clamped->first, clamped->second, bottom);
            return true;
        }
    return false;
}

// The fall lasts as long as free fall from that height, kept within 0.08 to 0.4 s: 0.2 m takes
// about 0.2 s. A piece below its target rises in 0.08 s, and one within 0.001 is placed at once.
void Meat::DropTo(Vec3 from, float surfaceY, float bottom) {
    const float targetY = surfaceY + bottom;
    float duration = 0.0f;
    if (std::fabs(from.y - targetY) > 0.001f)
        duration =
            from.y < targetY ? 0.08f : std::clamp(std::sqrt(2.0f * (from.y - targetY) / 9.81f), 0.08f, 0.4f);
    CancelTween(tweenId_Drop);
    CancelTween(tweenId_FlipY);
    const Vec3 target{from.x, targetY, from.z};
    // Comparing with exact zero works, as the other cases give at least 0.08.
    if (duration == 0.0f) {
        GetTransform().SetPosition(target);
        return;
    }
    // The start may differ from the present position when a release point or a clamped position
    // was chosen.
    GetTransform().SetPosition(from);
    tweenId_Drop = Tween::Move(GetTransform(), target, duration, Ease::InQuad)
                       .Clock(TweenClock::Pausable)
                       .OnComplete([this] { tweenId_Drop = -1; });
}

void Meat::BeginDroppedVanish(float dropDuration) {
    if (HasAuthority()) canControl.Set(false);
    if (GameManager* manager = GameManager::Instance()) manager->NotifyMeatDropped(this);
    // The shrink waits out the fall first: ReturnToOrigin passes 0.4 s, the longest that DropTo
    // takes.
    Tween::Scale(GetTransform(), Vec3(0.0f), DroppedVanishDuration, Ease::InBack)
        .Clock(TweenClock::Pausable)
        .Delay(std::max(dropDuration, 0.0f) + DroppedVanishDelay)
        .OnComplete([this] { Done(); });
}

void Meat::RequestStayPutOnRelease(Vec3 surfacePoint) {
    stayPutOnNextNoneArea = true;
    if (ShouldVanishWhenDropped()) releaseSurfacePoint = surfacePoint;
}

bool Meat::RequestEatOnRelease(int eatPosId) {
    // Other pieces refuse the request, and their release is judged by the area beneath them.
    if (!ShouldVanishWhenDropped()) return false;
    eatOnReleasePosId = eatPosId;
    return true;
}

// ---- Eating ----

void Meat::ScoreAndReport() {
    // Read before the burnt branch rewrites the levels, so AddScore gets the sum of those reached
    // by cooking.
    const int levelA = grillSides.Count() > 0 ? grillSides[0].GrillLevel : 0;
    const int levelB = grillSides.Count() > 1 ? grillSides[1].GrillLevel : 0;
    int score = 0;
    Grade grade;
    if (isBurn.Get()) {
        score = score_burn;
        grade = Grade::Grade_Burn;
        if (HasAuthority()) {
            const int steps = static_cast<int>(grill_step.size());
            for (int i = 0; i < 2 && static_cast<size_t>(i) < grillSides.Count(); ++i) {
                GrillSideState burnt = grillSides[static_cast<size_t>(i)];
                // Both sides end at the step count, even if only one of them burnt through.
                burnt.GrillLevel = steps;
                SetGrillSide(i, burnt);
            }
        }
    } else {
        // Points are looked up per side and added: if levels 1 and 2 were worth 10 and 20, the
        // piece would score 30 before any bonus.
        auto points = [this](int level) { return score_lv[static_cast<size_t>(std::clamp(level, 0, 4))]; };
        score = points(levelA) + points(levelB);
        grade = EvaluateGrade(levelA, levelB, false);
        if (grade == Grade::Grade_Perfect) score += perfect_bonus;
    }
    // Only the authority reports, so a networked piece isn't counted once per peer.
    if (HasAuthority() && !isLemon)
        if (GameManager* manager = GameManager::Instance())
            manager->AddScore(type, grade, score, current_eat_pos_id, levelA + levelB);
}

void Meat::OnEat() {
    // A second release while the piece flies to its marker must not score again.
    if (eaten || tweenId_Done != -1) return;
    eaten = true;
    ScoreAndReport();
    static constexpr SE_ID bites[] = {SE_ID::Eat1, SE_ID::Eat2, SE_ID::Eat3, SE_ID::Eat4};
    MatchServices::PlayEatSE(bites[Random::Shared().Range(0, 4)]);
    if (HasAuthority()) canControl.Set(false);

    const int id = current_eat_pos_id;
    Object* marker = nullptr;
    // Place 2 looks for eat_pos_f1. Place 0, or a missing marker, falls back to eat_pos, and
    // without that the piece ends where it is.
    if (id >= 1 && id <= 4) marker = World::FindWithTag("eat_pos_f" + std::to_string(id - 1));
    if (!marker) marker = World::FindWithTag("eat_pos");
    const Vec3 from = GetTransform().Position();
    const Vec3 to = marker ? marker->GetTransform().Position() : from;
    if (id < 1) {
        tweenId_Done = Tween::Move(GetTransform(), to, 0.2f, Ease::OutQuart)
                           .Clock(TweenClock::Pausable)
                           .OnComplete([this] { Done(); });
    } else {
        // The raised midpoint makes an arc. The end points are doubled because a Catmull-Rom curve
        // uses its outermost points only to shape the ends.
        const Vec3 mid = (from + to) * 0.5f + Vec3(0, EatArcHeight, 0);
        tweenId_Done =
            Tween::MovePath(GetTransform(), CatmullRomPath{from, from, mid, to, to}, 0.45f, Ease::OutQuart)
                .Clock(TweenClock::Pausable)
                .OnComplete([this] { Done(); });
    }
    // A listener that throws is logged here; the tween above has already started, so Done still
    // follows.
    try {
        Eaten().Raise(this, current_eat_pos_id);
    } catch (const std::exception& error) {
        Log::Error("{}", error.what());
    }
}

// ---- Flipping ----

void Meat::Flip() {
    // A flip asked for during a turn is dropped, not queued.
    if (!HasAuthority() || !canControl.Get() || tweenId_Flip != -1) return;
    SetSide(side.Get() == static_cast<int32_t>(Side::A) ? Side::B : Side::A);
}

void Meat::OnSideChanged(Side next) {
    if (next != Side::A && next != Side::B) return;
    // Skips a notice that repeats the side already applied, which would restart the turn and the
    // sound.
    if (static_cast<int>(next) == appliedSide) return;
    appliedSide = static_cast<int>(next);
    if (ShouldPlayFlipSizzle(MoveStateValue(), area.Get())) PlaySizzleOnce();
    // Peers that don't simulate the piece stop after the sound and leave its transform alone.
    if (!HasSimulationAuthority()) return;

    CancelTween(tweenId_Flip);
    Transform& transform = GetTransform();
    const Quat target = next == Side::A ? baseLocalRotation : TurnedOver(baseLocalRotation);
    // Kept so that FinishFlipNow can jump to the end pose.
    flipTargetLocalRotation = target;
    tweenId_Flip = Tween::RotateLocal(transform, target, 0.25f, Ease::InOutSine)
                       .Clock(TweenClock::Pausable)
                       .OnComplete([this] {
                           GetTransform().SetLocalRotation(flipTargetLocalRotation);
                           tweenId_Flip = -1;
                       });

    // A held or falling piece has its height driven elsewhere, so it turns without the hop.
    if (MoveStateValue() == static_cast<int>(MoveState::MoveStart) || tweenId_Drop != -1) return;
    float base = transform.Position().y;
    // In the pan the hop is based on the resting height, since the present one may still be on its
    // way there.
    if (CurrentArea() == Area::Pan) base = vrPlacement ? PAN_Y : (hasPanSnapY ? panSnapY : base);
    CancelTween(tweenId_FlipY);
    tweenId_FlipY = Tween::Value(
                        *this, 0.0f, 1.0f, 0.25f,
                        [this, base](float t) {
                            Vec3 p = GetTransform().Position();
                            // Half a sine wave: no lift at t 0, 0.01 at t 0.5 and none again at t
                            // 1.
                            p.y = base + 0.01f * std::sin(Math::Pi * t);
                            GetTransform().SetPosition(p);
                        },
                        Ease::InOutSine)
                        .Clock(TweenClock::Pausable)
                        .OnComplete([this, base] {
                            Vec3 p = GetTransform().Position();
                            p.y = base;
                            GetTransform().SetPosition(p);
                            tweenId_FlipY = -1;
                        });
}

void Meat::FinishFlipNow() {
    if (tweenId_Flip != -1) {
        CancelTween(tweenId_Flip);
        // Cancelling alone would leave the piece half turned.
        GetTransform().SetLocalRotation(flipTargetLocalRotation);
    }
    CancelTween(tweenId_FlipY);
}

void Meat::CancelFlipY() {
    CancelTween(tweenId_FlipY);
}

// Takes the present rotation as the new resting pose. With side B down, it removes the half turn
// that TurnedOver adds, so the base still describes side A. Call it with no turn running, or a
// pose in mid-turn becomes the base.
void Meat::RebaseRotation() {
    const Quat current = GetTransform().LocalRotation();
    baseLocalRotation = side.Get() == static_cast<int32_t>(Side::B)
                            ? current * Math::AngleAxis(-180.0f, Math::Forward)
                            : current;
}

float Meat::GetPanSnapY() const {
    if (vrPlacement) return PAN_Y;
    // Before the first landing in the pan no height has been drawn, so the plain one is used.
    return hasPanSnapY ? panSnapY : PAN_Y;
}

bool Meat::ShouldPlayFlipSizzle(int moveStateValue, int areaValue) {
    return moveStateValue != static_cast<int>(MoveState::MoveStart) &&
           areaValue == static_cast<int>(Area::Pan);
}

void Meat::PlaySizzleOnce() {
    if (isLemon) return;
    const auto frame = static_cast<int64_t>(Time::FrameCount());
    // Two triggers in one frame, such as a landing and a flip, give a single sound.
    if (lastSizzleFrame == frame) return;
    lastSizzleFrame = frame;
    MatchServices::PlaySE(SE_ID::StartSizzling);
}

void Meat::CancelTween(int& id) {
    if (id == -1) return;
    Tween::Cancel(TweenId(id));
    // Reset through the reference, because the guards elsewhere read any other value as a running
    // tween.
    id = -1;
}

// ---- Snap duration ----

float Meat::PanSnapDuration() {
    return panSnapDurationOverride.value_or(DefaultPanSnapDuration);
}

// Returns a token that clears only this override. If a first caller gets 1 and a second gets 2,
// clearing with 1 does nothing, so a caller that finishes late can't remove the newer duration.
int Meat::SetPanSnapDurationOverride(float duration) {
    // The floor keeps zero and negative durations away from the tween.
    panSnapDurationOverride = std::max(duration, 0.01f);
    return ++panSnapDurationOverrideGeneration;
}

void Meat::ClearPanSnapDurationOverride(int token) {
    if (token == panSnapDurationOverrideGeneration) panSnapDurationOverride.reset();
}

void Meat::ResetPanSnapDurationOverride() {
    panSnapDurationOverride.reset();
    panSnapDurationOverrideGeneration = 0;
}

}  // namespace qz
