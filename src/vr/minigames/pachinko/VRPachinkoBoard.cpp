/*
 * Runs a pachinko board: Build lays out pegs, movers and labels from a seed, Enter turns a thrown
 * piece into a puck, and OnStep moves the pucks through PachinkoSim until Finish reports a score
 * or a stuck puck through the static events. layout and boardTime feed both the simulation and the
 * drawing, so the movers on show follow the same numbers as the pucks. Board coordinates mirror x
 * against the local axes, and each crossing between the two negates x. Enter builds a layout if
 * there is none; OnStep does nothing without one.
 */
#include "vr/minigames/pachinko/VRPachinkoBoard.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "foundation/core/GameDeltaTime.h"
#include "shell/sound/SoundManager.h"
#include "vr/hands/throwing/MeatThrowController.h"
#include "vr/minigames/MeatVisualCopy.h"
#include "vr/minigames/pachinko/VRPachinkoDecor.h"
#include "vr/minigames/pachinko/VRPachinkoGame.h"

namespace qz::vr {

using namespace engine;

namespace {

std::vector<VRPachinkoBoard*>& Registry() {
    static std::vector<VRPachinkoBoard*> boards;
    return boards;
}

constexpr float RadToDeg = 57.29578f;

// Board points become local ones here: x changes sign, so the point (0.2, 0.1) moves a pose by
// (-0.2, 0.1, 0).
Mat4 Translation(Vec2 p) {
    return Math::TRS({-p.x, p.y, 0}, Math::Identity, Vec3(1.0f));
}

Object* FindDescendant(Object& root, std::string_view name) {
    for (Transform* t : root.GetComponentsInChildren<Transform>(true))
        if (&t->GetObject() != &root && t->GetObject().Name() == name) return &t->GetObject();
    return nullptr;
}

}  // namespace

// Raised from Finish with the piece, its result and a world point at the pocket or hole. The piece
// can be null if it is gone by then.
Event<VRPachinkoBoard*, Meat*, const MeatPachinkoScoring::Result&, Vec3>& VRPachinkoBoard::Scored() {
    static Event<VRPachinkoBoard*, Meat*, const MeatPachinkoScoring::Result&, Vec3> event;
    return event;
}

Event<VRPachinkoBoard*, Meat*>& VRPachinkoBoard::StuckOnBoard() {
    static Event<VRPachinkoBoard*, Meat*> event;
    return event;
}

Event<VRPachinkoBoard*, Meat*>& VRPachinkoBoard::Entered() {
    static Event<VRPachinkoBoard*, Meat*> event;
    return event;
}

// Drops the listeners along with the boards, so earlier subscribers have to subscribe again.
void VRPachinkoBoard::ResetRegistry() {
    Registry().clear();
    Scored().Clear();
    StuckOnBoard().Clear();
    Entered().Clear();
}

const std::vector<VRPachinkoBoard*>& VRPachinkoBoard::Boards() {
    return Registry();
}

VRPachinkoBoard* VRPachinkoBoard::ForScene(const Scene* scene) {
    for (VRPachinkoBoard* board : Registry())
        if (board->GetObject().GetScene() == scene) return board;
    return nullptr;
}

VRPachinkoBoard* VRPachinkoBoard::FromCollider(const Collider* collider) {
    if (!collider) return nullptr;
    for (Transform* t = &collider->GetTransform(); t; t = t->Parent())
        if (auto* board = t->GetObject().GetComponent<VRPachinkoBoard>()) return board;
    return nullptr;
}

int32_t VRPachinkoBoard::TickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so the seed wraps: 4294967297 ms gives 1. Large values come
    // out negative.
    return static_cast<int32_t>(static_cast<uint32_t>(ms.count()));
}

Vec3 VRPachinkoBoard::AimPoint() const {
    return BoardToWorld({0, 0}, 0);
}

VRThrowProfile VRPachinkoBoard::Profile() const {
    return throwProfile.IsValid() ? throwProfile : VRThrowProfile::Default();
}

bool VRPachinkoBoard::IsAvailable() const {
    return IsActiveAndEnabled();
}

const Scene* VRPachinkoBoard::TargetScene() const {
    return GetObject().GetScene();
}

BoxCollider& VRPachinkoBoard::AddCollider() {
    BoxCollider* box = GetObject().GetComponent<BoxCollider>();
    if (!box) box = &GetObject().AddComponent<BoxCollider>();
    box->size = {PachinkoSpec::Width + 2 * PachinkoSpec::Frame,
                 PachinkoSpec::Height + 2 * PachinkoSpec::Frame, ColliderDepth};
    box->center = {0, 0, 0.04f};
    GetObject().SetLayer(10);
    return *box;
}

Vec2 VRPachinkoBoard::ToBoardPoint(Vec3 world) const {
    const Vec3 local = GetTransform().InverseTransformPoint(world);
    // Depth is dropped: the simulation is flat, and the puck is drawn at PuckDepth wherever the
    // hit landed.
    return {-local.x, local.y};
}

Vec2 VRPachinkoBoard::ToBoardVector(Vec3 world) const {
    const Vec3 local = GetTransform().InverseTransformDirection(world);
    return {-local.x, local.y};
}

Vec3 VRPachinkoBoard::BoardToWorld(Vec2 p, float depth) const {
    return GetTransform().TransformPoint(BoardToLocal(p, depth));
}

Vec3 VRPachinkoBoard::FrontNormal() const {
    return GetTransform().Forward();
}

// ---- Life ----

void VRPachinkoBoard::OnCreated() {
    VRPachinkoGame* own = GetObject().GetComponent<VRPachinkoGame>();
    if (!own) own = &GetObject().AddComponent<VRPachinkoGame>();
    game = Ref<VRPachinkoGame>(*own);
    ResolveTemplates();
    for (Ref<Object>* t : {&pegTemplate, &windmillTemplate, &barTemplate})
        if (Object* o = t->Get()) o->SetActive(false);
}

void VRPachinkoBoard::OnEnabled() {
    auto& boards = Registry();
    if (std::find(boards.begin(), boards.end(), this) == boards.end()) boards.push_back(this);
    VRThrowTargets::Register(this);
}

void VRPachinkoBoard::OnDisabled() {
    std::erase(Registry(), this);
    VRThrowTargets::Unregister(this);
}

void VRPachinkoBoard::ResolveTemplates() {
    // A slot is searched for only while it is empty, so a template assigned beforehand is kept.
    if (!pegTemplate)
        if (Object* o = FindDescendant(GetObject(), "Pachinko_Peg")) pegTemplate = Ref<Object>(*o);
    if (!windmillTemplate)
        if (Object* o = FindDescendant(GetObject(), "Pachinko_Windmill")) windmillTemplate = Ref<Object>(*o);
    if (!barTemplate)
        if (Object* o = FindDescendant(GetObject(), "Pachinko_Bar")) barTemplate = Ref<Object>(*o);
}

Mat4 VRPachinkoBoard::TemplatePose(const Object& templ) const {
    // The template's pose in the board's space, scale and offset included. Placement puts
    // Translation in front of it, so an offset of the template from the board's origin is added to
    // each copy's position.
    return GetTransform().WorldToLocal() * templ.GetTransform().LocalToWorld();
}

void VRPachinkoBoard::ApplyPose(Transform& t, const Mat4& pose) {
    // The matrix columns are normalised to strip the scale, and the object keeps the scale it
    // already has. This needs axes of non-zero length.
    const Mat3 axes(glm::normalize(Vec3(pose[0])), glm::normalize(Vec3(pose[1])),
                    glm::normalize(Vec3(pose[2])));
    t.SetLocalPositionAndRotation(Vec3(pose[3]), glm::normalize(glm::quat_cast(axes)));
}

Object& VRPachinkoBoard::Instantiate(Object& templ, const std::string& name) {
    // The clone starts under the template's own parent, so it takes the same scales from above
    // before it moves to the built root. built must be set before this is called.
    Transform* parent = templ.GetTransform().Parent();
    Object& copy = Object::Clone(templ, parent ? &parent->GetObject() : nullptr);
    copy.SetName(name);
    copy.SetActive(true);
    copy.SetParent(&built->GetObject(), true);
    return copy;
}

// ---- Building ----

void VRPachinkoBoard::Build(int32_t seed) {
    // Pucks go first and in silence, so none scores against the new layout. Their visuals are
    // placed in the board's own space, not under the built root that is destroyed below.
    ClearAll();
    ResolveTemplates();
    if (Transform* old = built.Get()) old->GetObject().Destroy();
    windmills.clear();
    bar = {};
    pocketLabels.clear();
    pocketFlash.fill(0);
    boardTime = 0;
    // The pucks draw from a stream of their own, seeded from the same number, so one seed repeats
    // both the layout and the sequence of draws.
    rng = std::make_unique<PachinkoRandom>(seed ^ PuckSeedMix);
    layout = PachinkoLayout::Generate(seed);

    Object& root = Object::Create("PachinkoBuilt", &GetObject());
    built = Ref<Transform>(root.GetTransform());

    BuildPegs();
    if (Object* templ = windmillTemplate.Get()) {
        windmillPose = TemplatePose(*templ);
        for (size_t i = 0; i < layout->Windmills.size(); ++i)
            windmills.emplace_back(Instantiate(*templ, "Windmill" + std::to_string(i)).GetTransform());
    }
    if (Object* templ = barTemplate.Get()) {
        barPose = TemplatePose(*templ);
        bar = Ref<Transform>(Instantiate(*templ, "Bar").GetTransform());
    }
    BuildPocketLabels();
    VRPachinkoDecor& d = VRPachinkoDecor::GetOrAdd(*this);
    decor = Ref<VRPachinkoDecor>(d);
    d.Build(root.GetTransform(), *layout, lightMaterial);
    // The clones still stand where their template stood; with boardTime at 0 this moves them to
    // their starting places.
    PlaceMovers();

    std::string directions;
    for (float dir : layout->WindmillDirection) {
        if (!directions.empty()) directions += ",";
        directions += std::to_string(static_cast<int>(dir));
    }
    Log::Info("[MeatPachinko] Build seed={} pattern={} pegs={} pegVisual={} windmills={}", seed,
              layout->PatternIndex, layout->Pegs.size(), pegVisual, directions);
}

void VRPachinkoBoard::BuildPegs() {
    // Guards are drawn with the peg mesh too. The early returns below leave them undrawn, but the
    // simulation still gets them through layout.
    pegPositions = layout->Pegs;
    pegPositions.insert(pegPositions.end(), layout->Guards.begin(), layout->Guards.end());
    if (pegPositions.empty()) {
        pegVisual = "none";
        return;
    }
    Object* templ = pegTemplate.Get();
    if (!templ) {
        pegVisual = "no-template";
        Log::Warning("[MeatPachinko] 釘のテンプレート(Pachinko_Peg)が無いので釘を描画できません");
        return;
    }
    pegPose = TemplatePose(*templ);
    MeshRenderer* source = templ->GetComponent<MeshRenderer>();
    if (!source || !source->mesh) {
        pegVisual = "no-mesh";
        Log::Warning("[MeatPachinko] 釘のテンプレートにメッシュかレンダラーがありません");
        return;
    }
    MeshData combined;
    combined.name = "PachinkoPegs";
    for (Vec2 p : pegPositions) combined.Append(source->mesh->Data(), Translation(p) * pegPose, true);
    Object& pegs = Object::Create("Pegs", &built->GetObject());
    if (combined.VertexCount() > 0) {
        combined.RecalculateBounds();
        auto& renderer = pegs.AddComponent<MeshRenderer>();
        renderer.mesh = Mesh::Create(std::move(combined));
        renderer.materials = source->materials;
        renderer.castShadows = false;
        pegVisual = "combined(verts=" + std::to_string(renderer.mesh->Data().VertexCount()) + ")";
        return;
    }
    Log::Warning("[MeatPachinko] 釘の結合メッシュが空なので 1 本ずつ置きます");
    for (size_t i = 0; i < pegPositions.size(); ++i) {
        Object& peg = Instantiate(*templ, "Peg" + std::to_string(i));
        peg.SetParent(&pegs, true);
        ApplyPose(peg.GetTransform(), Translation(pegPositions[i]) * pegPose);
    }
    pegVisual = "instances(" + std::to_string(pegPositions.size()) + ")";
}

void VRPachinkoBoard::BuildPocketLabels() {
    for (int i = 0; i < PachinkoSpec::PocketCount; ++i) {
        const std::string name = "PocketPoints" + std::to_string(i);
        WorldLabel& label = AddBoardLabel(
            built->GetObject(), name.c_str(), {-PachinkoSpec::PocketCenterX(i), -0.455f, 0.004f},
            std::to_string(MeatPachinkoScoring::BasePoints[static_cast<size_t>(i)]), 0.07f * pointsFontSize,
            PocketLabelColor, PachinkoSpec::PocketWidthOf(i) - 0.01f);
        pocketLabels.emplace_back(label);
        // The resting scale is kept because the flash sets absolute scales; x alone stands for all
        // three axes.
        pocketLabelScale[static_cast<size_t>(i)] = label.GetTransform().LocalScale().x;
    }
}

void VRPachinkoBoard::PlaceMovers() {
    if (!layout) return;
    for (size_t i = 0; i < windmills.size() && i < layout->Windmills.size(); ++i) {
        Transform* t = windmills[i].Get();
        if (!t) continue;
        // The angle comes from boardTime, not from small added turns, so no error builds up. Its
        // sign flips below because x is mirrored: an angle of 1 becomes about -57.3 degrees.
        const float angle =
            PachinkoSim::WindmillAngle(boardTime, layout->WindmillDirection[i], layout->WindmillSpeed);
        const Mat4 turn =
            Math::TRS(Vec3(0.0f), Math::AngleAxis(-angle * RadToDeg, Math::Forward), Vec3(1.0f));
        // Read from the right: the template's pose, then the turn about the board's origin, then
        // the move to the windmill's place.
        ApplyPose(*t, Translation(layout->Windmills[i]) * turn * windmillPose);
    }
    if (Transform* b = bar.Get())
        ApplyPose(*b, Translation(PachinkoSim::BarCenter(*layout, boardTime)) * barPose);
}

// ---- Pucks ----

void VRPachinkoBoard::Enter(Meat* meat, Vec3 hitPoint, Vec3 worldVelocity,
                            const MeatThrowSettings* settings) {
    if (!meat) return;
    if (auto* flight = meat->GetComponent<MeatThrowController>()) flight->Detach("pachinko board");
    Tween::Cancel(meat->GetObject());
    if (!layout) Build(TickCount());

    // At most fifteen older pucks stay live beside the new one.
    int live = 0;
    // Counts from the newest back, so the oldest pucks give way. Finish itself removes nothing
    // from the list, which keeps the iterators valid.
    for (auto it = pucks.rbegin(); it != pucks.rend(); ++it) {
        ActivePuck& p = **it;
        if (p.Finished) continue;
        if (++live >= MaxPucks) {
            // Finish chooses its branch by this state, so the puck ends as stuck, with that event
            // and no score.
            p.State.state = PachinkoSim::State::Stuck;
            Finish(p, false);
        }
    }

    auto puck = std::make_unique<ActivePuck>();
    puck->meat = Ref<Meat>(*meat);
    puck->IsLemon = meat->IsLemon();
    puck->MeatType = puck->IsLemon ? 0 : meat->MeatType();
    const Vec2 v = ToBoardVector(worldVelocity);
    const Vec2 p = ToBoardPoint(hitPoint);
    const float stickiness = MeatStickSlip::RandomStickiness(rng.get());
    puck->State = PachinkoSim::Puck::Create(p, v * EntrySpeedScale, stickiness);
    // The puck shows the piece flat on the face, its longest side PuckVisualLength long.
    Transform* visual = MeatVisualCopy::Create(
        *meat, GetTransform(),
        [](const Bounds& box) {
            const Vec3 size = box.Size();
            return PuckVisualLength / std::max({size.x, size.y, size.z, 0.0001f});
        },
        "PachinkoPuck");
    puck->Visual = visual ? Ref<Transform>(*visual) : Ref<Transform>();
    MeatVisualCopy::Hide(meat);
    PlaceVisual(*puck);
    pucks.push_back(std::move(puck));
    if (settings && settings->playHitSE)
        if (SoundManager* sound = SoundManager::Instance())
            sound->PlaySE(settings->hitSE, settings->hitSEPitch * 1.2f, 0, false);
    Entered().Raise(this, meat);
}

void VRPachinkoBoard::PlaceVisual(ActivePuck& puck) {
    Transform* t = puck.Visual.Get();
    if (!t) return;
    const Vec2 p = puck.State.Position;
    t->SetLocalPositionAndRotation({-p.x, p.y, PuckDepth}, Math::AngleAxis(puck.Spin, Math::Forward));
}

void VRPachinkoBoard::OnStep() {
    if (GameDeltaTime::IsPause || !layout) return;
    const float dt = GameDeltaTime::DeltaTime();
    if (dt <= 0) return;
    // Finish raises events from inside this loop. An index and pucks held by pointer stay valid if
    // a listener throws in another piece and the list grows; an iterator might not.
    for (size_t i = 0; i < pucks.size(); ++i) {
        ActivePuck& puck = *pucks[i];
        if (puck.Finished) {
            // Linger is set for stuck pucks; one that is already shrinking has 0 and waits for its
            // tween.
            if (puck.Linger > 0) {
                puck.Linger -= dt;
                if (puck.Linger <= 0) Vanish(puck);
            }
            continue;
        }
        const float oldX = puck.State.Position.x;
        PachinkoSim::Step(puck.State, *layout, boardTime, dt, rng.get());
        if (puck.State.LastBumper >= 0) {
            if (VRPachinkoDecor* d = decor.Get()) d->OnBumper(puck.State.LastBumper);
            // Cleared once reported, so that one bump is passed on once.
            puck.State.LastBumper = -1;
        }
        // Sideways travel becomes a rolling turn: moving x by one PuckRadius gives about -57.3
        // degrees, times VisualSpinScale. Falling straight down adds no spin.
        puck.Spin +=
            ((puck.State.Position.x - oldX) / -PachinkoSpec::PuckRadius) * RadToDeg * VisualSpinScale;
        PlaceVisual(puck);
        if (puck.State.state != PachinkoSim::State::Falling) Finish(puck, false);
    }
    // The pucks of this step were all given the same boardTime; it advances afterwards, and the
    // movers are then drawn for the new time.
    boardTime += dt;
    PlaceMovers();
    UpdatePocketFlash(dt);
    // Removal waits until the loop is over and the visual is gone, so a puck still lingering or
    // shrinking keeps its entry.
    std::erase_if(pucks,
                  [](const std::unique_ptr<ActivePuck>& p) { return p->Finished && !p->Visual.Get(); });
}

void VRPachinkoBoard::UpdatePocketFlash(float dt) {
    for (size_t i = 0; i < pocketLabels.size() && i < pocketFlash.size(); ++i) {
        WorldLabel* label = pocketLabels[i].Get();
        // The step that brings the timer to 0 still runs the lines below and puts back the plain
        // colour and scale; after that the label is skipped.
        if (!label || pocketFlash[i] <= 0) continue;
        pocketFlash[i] = std::max(0.0f, pocketFlash[i] - dt);
        const float f = pocketFlash[i];
        // Blinks four times a second, lit in the first half of each 0.25 s as the time runs down:
        // 0.70 left gives a remainder of 0.20, lit; 0.55 left gives 0.05, unlit.
        const bool lit = f > 0 && std::clamp(std::fmod(f, 0.25f), 0.0f, 0.25f) > 0.125f;
        label->color = lit ? PocketLabelFlashColor : PocketLabelColor;
        label->GetTransform().SetLocalScale(Vec3((lit ? 1.25f : 1.0f) * pocketLabelScale[i]));
    }
}

// Ends a puck in one of three ways: a pocket or valid hole scores and the puck shrinks away,
// another state counts as stuck and the puck lingers, and silent removes it at once with no event.
// Each path calls Done on the piece if it still exists, after the event, so listeners get it
// first.
void VRPachinkoBoard::Finish(ActivePuck& puck, bool silent) {
    Transform* visual = puck.Visual.Get();
    Meat* meat = puck.meat.Get();
    // Set before the events go out, so a throw made by a listener does not count this puck as
    // live.
    puck.Finished = true;
    const PachinkoSim::Puck& s = puck.State;
    if (!silent && s.state == PachinkoSim::State::Pocketed) {
        const MeatPachinkoScoring::Result result = MeatPachinkoScoring::Score(s.Pocket, puck.MeatType);
        if (s.Pocket >= 0 && s.Pocket < PachinkoSpec::PocketCount)
            pocketFlash[static_cast<size_t>(s.Pocket)] = PocketFlashDuration;
        if (VRPachinkoDecor* d = decor.Get())
            d->OnPocket(result.BasePoints >= MeatPachinkoScoring::BasePoints[0]);
        Scored().Raise(this, meat, result,
                       BoardToWorld({PachinkoSpec::PocketCenterX(s.Pocket), -0.4f}, PuckDepth));
    } else if (!silent && s.state == PachinkoSim::State::InHole && layout && s.Hole >= 0 &&
               static_cast<size_t>(s.Hole) < layout->Holes.size()) {
        const PachinkoLayout::Hole spec = layout->Holes[static_cast<size_t>(s.Hole)];
        const MeatPachinkoScoring::Result result =
            MeatPachinkoScoring::ScoreHole(s.Hole, spec, puck.MeatType);
        // A tulip toggles on each catch, and before the decor is told, so OnHole is given the new
        // state: one catch opens it, the next closes it.
        if (spec.IsTulip && static_cast<size_t>(s.Hole) < layout->TulipOpen.size())
            layout->TulipOpen[static_cast<size_t>(s.Hole)] = !layout->TulipOpen[static_cast<size_t>(s.Hole)];
        if (VRPachinkoDecor* d = decor.Get()) d->OnHole(s.Hole, spec, *layout);
        Scored().Raise(this, meat, result, BoardToWorld(spec.Center, PuckDepth));
    } else if (!silent) {
        StuckOnBoard().Raise(this, meat);
        if (Meat* m = puck.meat.Get()) m->Done();
        // Without a visual there is nothing to show, so Linger is 0 and OnStep can drop the puck
        // from the list.
        puck.Linger = visual ? StuckLinger : 0;
        return;
    }
    if (silent || !visual) {
        if (visual) visual->GetObject().Destroy();
        puck.Visual = {};
        if (Meat* m = puck.meat.Get()) m->Done();
        return;
    }
    if (Meat* m = puck.meat.Get()) m->Done();
    Vanish(puck);
}

void VRPachinkoBoard::Vanish(ActivePuck& puck) {
    puck.Linger = 0;
    Transform* visual = puck.Visual.Get();
    if (!visual) return;
    // Used for comparison and never dereferenced: if the list has been cleared before the tween
    // completes, the search simply finds no match.
    ActivePuck* target = &puck;
    Tween::Scale(*visual, Vec3(0.0f), VanishDuration, Ease::InBack)
        .Clock(TweenClock::Pausable)
        .OnComplete([this, target, ref = puck.Visual] {
            if (Transform* t = ref.Get()) t->GetObject().Destroy();
            for (auto& p : pucks)
                if (p.get() == target) p->Visual = {};
        });
}

void VRPachinkoBoard::ClearAll() {
    for (auto& p : pucks) {
        // A finished puck has had its Done call, so just its visual is left to remove; a live one
        // goes through Finish in silence, which calls Done without a score.
        if (p->Finished) {
            if (Transform* t = p->Visual.Get()) t->GetObject().Destroy();
            p->Visual = {};
        } else {
            Finish(*p, true);
        }
    }
    pucks.clear();
}

void VRPachinkoBoard::ResetFeatures() {
    if (!layout) return;
    // Closes the tulips on the same layout; pegs, movers, pucks and boardTime stay as they are.
    std::fill(layout->TulipOpen.begin(), layout->TulipOpen.end(), false);
    if (VRPachinkoDecor* d = decor.Get()) d->RefreshTulips(*layout);
}

}  // namespace qz::vr
