/*
 * Builds the visible dressing of a pachinko board under a transform it is given, then animates it
 * on every step. Build borrows materials from renderers already on the object and fills lists
 * whose positions match the layout's hole and bumper indices, so the index passed to an event
 * picks the right piece. The event methods mostly just set a flash timer, or the time and colour
 * of the last light event; OnStep counts the timers down and turns them into scales and colours.
 * Build has to run before events can show on the pieces, and indices outside the lists are
 * ignored.
 */
#include "vr/minigames/pachinko/VRPachinkoDecor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Object.h"
#include "engine/text/TextLayout.h"
#include "shell/sound/SoundManager.h"
#include "shell/text/TextSetting.h"
#include "vr/minigames/pachinko/PachinkoMeshes.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"

namespace qz::vr {

using namespace engine;

namespace {

// The x axis is mirrored because the face looks along +z: board point (0.47, 0.5) lies at local x
// -0.47, which a player in front of the board sees on the right.
Vec3 Local(Vec2 p, float depth) {
    return {-p.x, p.y, depth};
}

}  // namespace

WorldLabel& AddBoardLabel(Object& parent, const char* name, Vec3 local, const std::string& text, float height,
                          Color color, float boxWidth) {
    constexpr float FontSize = 10;
    Object& object = Object::Create(name, &parent);
    object.GetTransform().SetLocalPosition(local);
    // Text reads toward its own -z; the board's face looks along +z.
    object.GetTransform().SetLocalRotation(Math::AngleAxis(180, Math::Up));
    // A font size's em is WorldEmScale local units; the scale makes it `height` metres.
    const float k = height / (FontSize * text::WorldEmScale);
    object.GetTransform().SetLocalScale(Vec3(k));
    auto& label = object.AddComponent<WorldLabel>();
    label.SetFontSize(FontSize);
    label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    label.SetWrap(false);
    label.SetOverflow(text::TextOverflow::Overflow);
    label.SetRichText(false);
    label.EditSettings().bold = true;
    label.color = color;
    label.SetText(text);
    // The font has to be set before the width is measured below, since the measured width depends
    // on it.
    TextSetting::ApplyBodyFont(&label, nullptr);
    // A label wider than its box is drawn smaller, so that neighbouring labels never run together.
    const float width = label.PreferredWidth() * k;
    // A box width of zero or less switches the fitting off. Text 0.12 wide in a box of 0.09 has
    // its scale multiplied by 0.75, so a height of 0.022 becomes 0.0165.
    if (boxWidth > 0 && width > boxWidth) object.GetTransform().SetLocalScale(Vec3(k * boxWidth / width));
    return label;
}

// Calling this again for the same board returns the same component, with its board pointer set
// anew.
VRPachinkoDecor& VRPachinkoDecor::GetOrAdd(VRPachinkoBoard& owner) {
    VRPachinkoDecor* decor = owner.GetObject().GetComponent<VRPachinkoDecor>();
    if (!decor) decor = &owner.GetObject().AddComponent<VRPachinkoDecor>();
    decor->board = &owner;
    return *decor;
}

// Resets the lists but destroys no objects, so removing the pieces of an earlier build is up to
// the caller. The materials must be found before the first piece is made, because the pieces take
// them as they are built.
void VRPachinkoDecor::Build(Transform& parent, const PachinkoLayout::Layout& layout,
                            std::shared_ptr<Material> light) {
    root = Ref<Transform>(parent);
    lightMaterial = std::move(light);
    black = metal = red = nullptr;
    for (MeshRenderer* r : GetObject().GetComponentsInChildren<MeshRenderer>(true)) {
        const std::string& name = r->GetObject().Name();
        // When several renderers match a name, the last one found wins. With no match the material
        // stays null and Show leaves the piece's material list empty.
        std::shared_ptr<Material> first = r->materials.empty() ? nullptr : r->materials.front();
        if (name.find("PachinkoBoard_Black") != std::string::npos) black = first;
        if (name.find("PachinkoBoard_Metal") != std::string::npos) metal = first;
        if (name.find("Pachinko_Bar") != std::string::npos) red = first;
    }
    // These lists are read by shared index in OnStep, so they are cleared and refilled together.
    // Clearing only some of them would pair a flash timer or label with the wrong piece.
    holeRoots.clear();
    holeLabels.clear();
    holeJackpot.clear();
    tulipLeaves.clear();
    bumpers.clear();
    bumperFlash.clear();
    holeFlash.clear();
    bulbs.clear();
    for (size_t i = 0; i < layout.Holes.size(); ++i) BuildHole(static_cast<int>(i), layout.Holes[i]);
    for (Vec2 b : layout.Bumpers) BuildBumper(b);
    // A start without a matching end is dropped: three starts and two ends give two rails.
    for (size_t i = 0; i < std::min(layout.RailStart.size(), layout.RailEnd.size()); ++i)
        BuildRail(layout.RailStart[i], layout.RailEnd[i]);
    BuildTitle();
    BuildBulbs();
    // Comes last because BuildHole creates the leaves unrotated, and this turns them to the state
    // the layout holds.
    RefreshTulips(layout);
}

Object& VRPachinkoDecor::Piece(const char* name, Object& parent, Vec3 local) {
    Object& object = Object::Create(name, &parent);
    object.GetTransform().SetLocalPosition(local);
    return object;
}

MeshRenderer& VRPachinkoDecor::Show(Object& object, const MeshData& mesh,
                                    const std::shared_ptr<Material>& material) {
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = Mesh::Create(mesh);
    if (material) renderer.materials = {material};
    renderer.castShadows = false;
    return renderer;
}

// The parts are stacked at small steps in depth, with the rim 0.001, the label 0.003 and the
// leaves 0.004 in front of the pit, so that flat pieces do not share a plane and flicker.
void VRPachinkoDecor::BuildHole(int i, const PachinkoLayout::Hole& hole) {
    const std::string name = (hole.IsTulip ? "Tulip" : "Hole") + std::to_string(i);
    Object& piece = Piece(name.c_str(), root->GetObject(), Local(hole.Center, 0.0015f));
    holeRoots.emplace_back(piece.GetTransform());
    holeFlash.push_back(0);
    holeJackpot.push_back(hole.IsJackpot);
    // A tulip's pit is drawn at 0.7 of its open radius, so an open radius of 0.05 gives a pit of
    // 0.035. This affects the drawing only.
    const float r = hole.IsTulip ? 0.7f * hole.OpenRadius : hole.Radius;
    Show(Piece("Pit", piece, Vec3(0.0f)), PachinkoMeshes::Disc(r, 24), black);
    Show(Piece("Rim", piece, {0, 0, 0.001f}), PachinkoMeshes::Ring(r, r + HoleRimWidth, 24),
         hole.IsJackpot ? red : metal);
    if (hole.IsTulip) {
        // The left leaf as seen from the front sits at the board's local +x.
        Object& left = Piece("LeafL", piece, {r, 0, 0.004f});
        Object& right = Piece("LeafR", piece, {-r, 0, 0.004f});
        // The petal is raised by half its length within the leaf. RefreshTulips turns the leaf, so
        // the petal swings about the leaf's origin at the edge of the pit instead of its own.
        for (Object* leaf : {&left, &right})
            Show(Piece("Petal", *leaf, {0, LeafLength / 2, 0}), PachinkoMeshes::Quad(LeafWidth, LeafLength),
                 red);
        tulipLeaves[i] = {Ref<Transform>(left.GetTransform()), Ref<Transform>(right.GetTransform())};
    }
    // The label hangs below the rim. With r at 0.03 the rim ends at 0.037, while text 0.022 high
    // centred at 0.052 begins at about 0.041.
    WorldLabel& label =
        AddBoardLabel(piece, "Points", {0, -(r + 0.022f), 0.003f}, std::to_string(hole.Points), 0.022f,
                      hole.IsJackpot ? BulbGold : HoleLabelColor, 0.09f);
    holeLabels.emplace_back(label);
}

// Body and ring are children of one object, so the scale OnStep sets on that object swells both.
void VRPachinkoDecor::BuildBumper(Vec2 at) {
    Object& bumper = Piece("Bumper", root->GetObject(), Local(at, 0));
    Show(Piece("Body", bumper, Vec3(0.0f)),
         PachinkoMeshes::Cylinder(PachinkoSpec::BumperRadius, BumperHeight, 20), red);
    Show(Piece("Ring", bumper, {0, 0, 0.031f}), PachinkoMeshes::Ring(0.0099f, 0.0187f, 20), metal);
    bumpers.emplace_back(bumper.GetTransform());
    bumperFlash.push_back(0);
}

void VRPachinkoDecor::BuildRail(Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    Object& rail = Piece("Rail", root->GetObject(), {(a.x + b.x) * -0.5f, (a.y + b.y) * 0.5f, 0.015f});
    // The angle is taken in local space, hence the negated x. A rail from (0, 0) to (0.1, 0.1)
    // gets atan2(0.1, -0.1), which is 135 degrees: up and to the left in local space, up and to
    // the right for the player.
    rail.GetTransform().SetLocalRotation(Math::AngleAxis(glm::degrees(std::atan2(d.y, -d.x)), Math::Forward));
    Show(rail, PachinkoMeshes::Box(glm::length(d), PachinkoSpec::RailThickness, RailDepth), metal);
}

void VRPachinkoDecor::BuildTitle() {
    AddBoardLabel(root->GetObject(), "Title", Local({0, 0.465f}, 0.002f), "MEAT PACHINKO", 0.05f,
                  {0.75f, 0.2f, 0.12f, 1}, 0.5f);
}

// Without a light material the board has no bulbs. The bulbs share one mesh, which is kept across
// builds.
void VRPachinkoDecor::BuildBulbs() {
    if (!lightMaterial) return;
    if (!bulbMesh) bulbMesh = Mesh::Create(PachinkoMeshes::Disc(BulbRadius, 12));
    auto add = [this](Vec2 at) {
        Object& bulb = Piece("Bulb", root->GetObject(), Local(at, 0.063f));
        auto& renderer = bulb.AddComponent<MeshRenderer>();
        renderer.mesh = bulbMesh;
        renderer.materials = {lightMaterial};
        renderer.castShadows = false;
        bulbs.emplace_back(renderer);
    };
    // The order matters, because BulbColor animates by index: up the left side, along the top and
    // down the right side as the player sees it. Each run holds 12 bulbs, 36 in all.
    for (float y = -0.45f; y <= 0.5f; y += BulbPitch) add({-0.47f, y});
    for (float x = -0.47f; x <= 0.4701f; x += BulbPitch) add({x, 0.52f});
    for (float y = 0.5f; y >= -0.45f; y -= BulbPitch) add({0.47f, y});
}

// A hole that is not a tulip has no entry and gives two null pointers; a leaf that no longer
// exists also comes back null.
std::pair<Transform*, Transform*> VRPachinkoDecor::TulipLeaves(int index) const {
    auto it = tulipLeaves.find(index);
    if (it == tulipLeaves.end()) return {nullptr, nullptr};
    return {it->second.first.Get(), it->second.second.Get()};
}

// The leaves turn by opposite angles to mirror each other. A hole index beyond TulipOpen counts as
// closed.
void VRPachinkoDecor::RefreshTulips(const PachinkoLayout::Layout& layout) {
    for (auto& [hole, leaves] : tulipLeaves) {
        const bool open =
            hole >= 0 && static_cast<size_t>(hole) < layout.TulipOpen.size() && layout.TulipOpen[hole];
        const float angle = open ? LeafOpenAngle : LeafClosedAngle;
        if (Transform* left = leaves.first.Get())
            left->SetLocalRotation(Math::AngleAxis(-angle, Math::Forward));
        if (Transform* right = leaves.second.Get())
            right->SetLocalRotation(Math::AngleAxis(angle, Math::Forward));
    }
}

void VRPachinkoDecor::OnBumper(int index) {
    if (index < 0 || static_cast<size_t>(index) >= bumperFlash.size()) return;
    // OnStep turns this quarter second into a swell that starts near 1 + 1.2 * 0.25 = 1.3 times
    // the size and shrinks back to 1. Another hit in that time restarts it.
    bumperFlash[static_cast<size_t>(index)] = 0.25f;
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySE(SE_ID::Click, 1.6f + Random::Shared().Range(-0.1f, 0.1f), 0, false);
}

void VRPachinkoDecor::OnHole(int index, const PachinkoLayout::Hole& hole,
                             const PachinkoLayout::Layout& layout) {
    if (index >= 0 && static_cast<size_t>(index) < holeFlash.size())
        holeFlash[static_cast<size_t>(index)] = FlashSeconds;
    // The leaves are read from the layout passed in, so the caller must have updated TulipOpen
    // before this call for a change to show.
    RefreshTulips(layout);
    // Jackpot is tested first, so a tulip that is also the jackpot gets the gold lights and the
    // longer jingle.
    if (hole.IsJackpot)
        TriggerLights(BulbGold, 12);
    else if (hole.IsTulip)
        TriggerLights(BulbPink, 6);
    else
        TriggerLights(BulbIdle, 4);
}

void VRPachinkoDecor::OnPocket(bool top) {
    if (top) TriggerLights(BulbGold, 4);
}

// A new event replaces the colour and restarts the flash of the one before it, but does not stop a
// jingle already running. On an inactive component the event is still recorded, without a jingle.
void VRPachinkoDecor::TriggerLights(Color colour, int count) {
    eventTime = clock;
    eventColor = colour;
    if (!IsActiveAndEnabled()) return;
    StartRoutine([count] { return PlayJingle(count); });
}

// The count is a parameter so that the routine's frame holds its own copy: a capture would live in
// the lambda, which is gone once the routine has started.
Task<> VRPachinkoDecor::PlayJingle(int count) {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) co_return;
    sound->PlaySE(SE_ID::AddCombo, 1 + 0.03f * static_cast<float>(count), 0, false);
    for (int i = 0; i < count; ++i) {
        co_await Delay(0.05f);
        // The sound manager is looked up again after each wait, since it may have gone in the
        // meantime. A count of 12 spreads its clicks over about 0.6 seconds.
        if (SoundManager* now = SoundManager::Instance())
            now->PlaySE(SE_ID::Click, 1.3f + Random::Shared().Range(-0.2f, 0.3f), 0, false);
    }
}

Color VRPachinkoDecor::HoleLabelIdle(int i) const {
    return static_cast<size_t>(i) < holeJackpot.size() && holeJackpot[static_cast<size_t>(i)]
               ? BulbGold
               : HoleLabelColor;
}

Color VRPachinkoDecor::BulbColor(int k) const {
    const float d = clock - eventTime;
    // The event time starts at -10, so the difference is already past FlashSeconds at clock 0 and
    // no flash shows before the first event.
    if (d >= 0 && d < FlashSeconds) {
        const int step = static_cast<int>(d * 20);
        Color c = eventColor;
        // Every third bulb is bright and the pattern moves 20 times a second. Step 0 lights bulbs
        // 0, 3 and 6, step 1 lights 2, 5 and 8, so the light runs toward lower indices.
        c.a = (step + k) % 3 == 0 ? 1.0f : 0.25f;
        return c;
    }
    Color c = BulbIdle;
    // Odd bulbs run half a cycle behind even ones. The alpha swings between 0.35 and 0.85, once in
    // about 3.1 seconds.
    const float phase = static_cast<float>(k % 2) * std::numbers::pi_v<float> + 2 * clock;
    c.a = 0.35f + 0.5f * std::clamp(0.5f + 0.5f * std::sin(phase), 0.0f, 1.0f);
    return c;
}

void VRPachinkoDecor::OnStep() {
    const float dt = Time::DeltaTime();
    clock += dt;
    for (size_t i = 0; i < bumpers.size(); ++i) {
        Transform* t = bumpers[i].Get();
        if (!t) continue;
        bumperFlash[i] = std::max(0.0f, bumperFlash[i] - dt);
        t->SetLocalScale(Vec3(1 + 1.2f * bumperFlash[i]));
    }
    for (size_t i = 0; i < holeRoots.size(); ++i) {
        Transform* t = holeRoots[i].Get();
        if (!t) continue;
        holeFlash[i] = std::max(0.0f, holeFlash[i] - dt);
        const float f = holeFlash[i];
        // The flash blinks in periods of 0.2 seconds, lit while the remainder is above 0.1: 0.35
        // seconds left gives 0.15 and is lit, 0.25 gives 0.05 and is not.
        const bool lit = f > 0 && std::clamp(std::fmod(f, 0.2f), 0.0f, 0.2f) > 0.1f;
        t->SetLocalScale(Vec3(lit ? 1.25f : 1.0f));
        if (i < holeLabels.size())
            if (WorldLabel* label = holeLabels[i].Get())
                label->color = lit ? BulbPink : HoleLabelIdle(static_cast<int>(i));
    }
    for (size_t k = 0; k < bulbs.size(); ++k)
        if (MeshRenderer* bulb = bulbs[k].Get()) {
            // The bulb material's colour under both names: the headset materials' and the shaders' own.
            const Color c = BulbColor(static_cast<int>(k));
            bulb->SetColorOverride(BaseColorId, c);
            bulb->SetColorOverride("_Color", c);
        }
}

}  // namespace qz::vr
