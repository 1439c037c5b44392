/*
 * Keeps the list of enabled dart boards, mounts a board and converts hits on it, and draws the
 * flash over scored areas. Each board makes sure that a darts game sits on its own object. The
 * highlight is a child object with one mesh that is rebuilt for each flash; its clock runs from
 * Flash until Clear and drives the material's alpha.
 */
#include "vr/minigames/VRDartBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"
#include "vr/minigames/VRDartsGame.h"

namespace qz::vr {

using namespace engine;

// ---- Board ----

void VRDartBoard::OnCreated() {
    VRDartsGame* existing = GetObject().GetComponent<VRDartsGame>();
    // A game already on the object is kept, so its settings survive and no second game scores the
    // same board.
    game = Ref<VRDartsGame>(existing ? *existing : GetObject().AddComponent<VRDartsGame>());
}

void VRDartBoard::OnEnabled() {
    // The list holds plain pointers: enabling adds a board once, and disabling must take it out
    // again before it goes away.
    if (std::find(boards.begin(), boards.end(), this) == boards.end()) boards.push_back(this);
    VRThrowTargets::Register(this);
}

void VRDartBoard::OnDisabled() {
    std::erase(boards, this);
    VRThrowTargets::Unregister(this);
}

Vec3 VRDartBoard::AimPoint() const {
    return GetTransform().Position();
}

VRThrowProfile VRDartBoard::Profile() const {
    return throwProfile.IsValid() ? throwProfile : VRThrowProfile::Default();
}

bool VRDartBoard::IsAvailable() const {
    return IsActiveAndEnabled();
}

const Scene* VRDartBoard::TargetScene() const {
    return GetObject().GetScene();
}

VRDartBoard* VRDartBoard::ForScene(const Scene* scene) {
    for (VRDartBoard* board : boards)
        if (board && board->GetObject().GetScene() == scene) return board;
    return nullptr;
}

VRDartBoard* VRDartBoard::FromCollider(const Collider* collider) {
    return collider ? collider->GetObject().GetComponentInParent<VRDartBoard>(true) : nullptr;
}

Vec2 VRDartBoard::ToBoardPoint(Vec3 world) const {
    const Vec3 local = GetTransform().InverseTransformPoint(world);
    // The face looks along local +z, so a thrower before it sees local x reversed: local (0.1,
    // 0.2) becomes (-0.1, 0.2).
    return {-local.x, local.y};
}

Vec3 VRDartBoard::WallMountPoint(Vec3 seat, Vec3 forward, float wallFaceDistance) {
    Vec3 dir = forward - Math::Up * glm::dot(forward, Math::Up);
    const float length = glm::length(dir);
    // Looking straight up or down leaves no horizontal direction; the zero vector then avoids a
    // division by zero and puts the board at the seat's own x and z.
    dir = length > 1e-5f ? dir / length : Vec3(0.0f);
    // The gap and the scaled mount depth take 0.005 + 0.14 * 2 = 0.285 m off the wall distance: a
    // wall at 3.0 m gives 2.715 m, while one at 3.5 m is capped at 2.7412 m.
    const float d = std::min(wallFaceDistance - WallGap - MountDepth * WallScale, MaxFaceDistance);
    return {seat.x + dir.x * d, WallCenterY, seat.z + dir.z * d};
}

void VRDartBoard::AddCollider() {
    auto& box = GetObject().GetOrAddComponent<BoxCollider>();
    box.size = {ColliderSize, ColliderSize, ColliderDepth};
    // Half the depth back puts the front of the box level with the face at local z = 0.
    box.center = {0, 0, -ColliderDepth / 2};
    GetObject().SetLayer(10);
}

// ---- Highlight ----

VRDartBoardHighlight* VRDartBoardHighlight::Create(VRDartBoard& board) {
    Object& object = Object::Create("DartHighlight", &board.GetObject());
    // Lifted off the face so that the overlay doesn't flicker against the board's surface.
    object.GetTransform().SetLocalPosition({0, 0, SurfaceLift});
    auto& highlight = object.AddComponent<VRDartBoardHighlight>();
    highlight.board = Ref<VRDartBoard>(board);
    auto& renderer = object.AddComponent<MeshRenderer>();
    if (board.highlightMaterial) renderer.materials = {board.highlightMaterial};
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    renderer.SetEnabled(false);
    MeshData empty;
    empty.name = "DartHighlight";
    highlight.mesh = Mesh::Create(std::move(empty), true);
    // Renderer and highlight share this mesh, so BuildMesh can replace its contents without
    // assigning it again.
    renderer.mesh = highlight.mesh;
    highlight.meshRenderer = Ref<MeshRenderer>(renderer);
    return &highlight;
}

void VRDartBoardHighlight::Flash(std::span<const MeatDartsAreaScoring::Region> regions, bool miracle) {
    if (mesh) BuildMesh(*mesh, regions, MeatDartsScoring::VR);
    color = miracle ? ColorMiracle : ColorNormal;
    // Restarts the pulse, even when the previous flash is still running.
    time = 0;
    if (MeshRenderer* renderer = meshRenderer.Get()) {
        const VRDartBoard* b = board.Get();
        renderer->SetEnabled(b && b->highlightMaterial && !regions.empty());
    }
    ApplyAlpha(FlashAlpha);
}

void VRDartBoardHighlight::Clear() {
    if (mesh) BuildMesh(*mesh, {}, MeatDartsScoring::VR);
    if (MeshRenderer* renderer = meshRenderer.Get()) renderer->SetEnabled(false);
    time = -1;
}

float VRDartBoardHighlight::AlphaAt(float t) {
    if (t >= FlashDuration) return RestAlpha;
    // Three cosine waves in 1.2 s: alpha is 0.7 at 0 s, 0.11 at 0.2 s and 0.7 again at 0.4 s. From
    // 1.2 s on it rests at 0.22.
    const float pulse = 0.5f + 0.5f * std::cos(2 * Math::Pi * FlashCount * t / FlashDuration);
    return RestAlpha / 2 + (FlashAlpha - RestAlpha / 2) * Math::Clamp01(pulse);
}

void VRDartBoardHighlight::OnStep() {
    MeshRenderer* renderer = meshRenderer.Get();
    // A negative time means nothing was flashed since the last Clear.
    if (time < 0 || !renderer || !renderer->Enabled()) return;
    time += Time::DeltaTime();
    ApplyAlpha(AlphaAt(time));
}

void VRDartBoardHighlight::ApplyAlpha(float value) {
    alpha = value;
    if (MeshRenderer* renderer = meshRenderer.Get()) {
        const Vec4 c{color.r, color.g, color.b, value};
        renderer->Overrides().Set("_BaseColor", c);
        renderer->Overrides().Set(MaterialProperty::Color, c);  // what our shaders read
    }
}

void VRDartBoardHighlight::BuildMesh(Mesh& mesh, std::span<const MeatDartsAreaScoring::Region> regions,
                                     const MeatDartsScoring::BoardSpec& spec) {
    MeshData data;
    data.name = mesh.Name().empty() ? "DartHighlight" : mesh.Name();
    for (const auto& region : regions) {
        const auto [inner, outer] = MeatDartsAreaScoring::BandRadii(region.Band, spec);
        float from = 0, to = 360;
        int steps = 36;
        // Bands below 2 are full rings of 36 steps of 10 degrees; the others are cut into segments
        // of 18 degrees.
        if (region.Band >= 2) {
            const auto& order = MeatDartsScoring::SegmentOrder;
            const auto k = static_cast<float>(std::find(order.begin(), order.end(), region.Score.Segment) -
                                              order.begin());
            // Angles start at the top and run clockwise for the thrower: place 0 in the order
            // spans -9 to 9 degrees, place 5 spans 81 to 99, at the right.
            from = k * 18 - 9;
            to = k * 18 + 9;
            steps = ArcSteps;
        }
        // Indices count from the region's first vertex, since all regions share one vertex list.
        const auto b0 = static_cast<uint32_t>(data.positions.size());
        for (int j = 0; j <= steps; ++j) {
            const float a =
                glm::radians(from + (to - from) * static_cast<float>(j) / static_cast<float>(steps));
            data.positions.push_back({-std::sin(a) * inner, std::cos(a) * inner, 0});
            data.positions.push_back({-std::sin(a) * outer, std::cos(a) * outer, 0});
        }
        for (int j = 0; j < steps; ++j) {
            const uint32_t b = b0 + static_cast<uint32_t>(j) * 2;
            // Each step joins an inner and outer pair to the next with two triangles; a segment
            // has 14 vertices and 36 indices.
            data.indices.insert(data.indices.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
        }
    }
    data.normals.assign(data.positions.size(), Vec3(0, 0, 1));
    if (!data.indices.empty()) data.subMeshes = {{0, static_cast<uint32_t>(data.indices.size())}};
    data.RecalculateBounds();
    mesh.Replace(std::move(data));
}

}  // namespace qz::vr
