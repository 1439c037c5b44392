/*
 * Draws the hand's grab tests as coloured lines: the contact sweep, the grab volumes, the tool
 * axis, the examined pieces and the far ray. Each late step empties the line list, collects the
 * shapes from the interactor's current state and rebuilds one mesh from them. With an online
 * source set, that driver decides whether anything is drawn and its entries replace the hand's
 * own, while the geometry still comes from the hand. Points are in world space, so the separate
 * line object has to stay at the origin, unrotated and unscaled.
 */
#include "vr/hands/interaction/VRGrabDebugVisualizer.h"

#include <cmath>

#include "engine/render/LineStrip.h"
#include "engine/scene/Object.h"
#include "match/vr/VRGrabContact.h"
#include "match/vr/VRTabletop.h"

namespace qz::vr {

using namespace engine;

namespace {

// Two unit vectors across an axis.
void Across(Vec3 axis, Vec3& u, Vec3& v) {
    Vec3 side = glm::cross(axis, Math::Up);
    // An axis within about half a degree of vertical makes the cross product with up almost zero,
    // which could not be normalized reliably; the right axis is then far from parallel.
    if (glm::dot(side, side) < 1e-4f) side = glm::cross(axis, Math::Right);
    u = glm::normalize(side);
    v = glm::normalize(glm::cross(axis, u));
}

}  // namespace

VRGrabDebugVisualizer& VRGrabDebugVisualizer::Install(VRMeatInteractor& hand) {
    return hand.GetObject().GetOrAddComponent<VRGrabDebugVisualizer>();
}

void VRGrabDebugVisualizer::SetOnlineSource(
    Component* driver, const std::vector<VRMeatInteractor::MeatHoverDebugEntry>* entries) {
    onlineDriver = Ref<Component>(driver);
    // Only the pointer is kept, so the vector must outlive its use here, and changes to it show up
    // in the next frame.
    onlineEntries = entries;
}

void VRGrabDebugVisualizer::OnCreated() {
    interactor = Ref<VRMeatInteractor>(GetObject().GetComponent<VRMeatInteractor>());
    mesh = Mesh::Create({}, true);
    material = Material::CreateTransparent("line", "[VRGrabDebugMaterial]");
    // Together with the overlay queue this keeps the lines visible through the table, the pieces
    // and the hand.
    material->depthTest = CompareFunction::Always;
    material->queue = RenderQueue::Overlay;
    Object& object = Object::Create("[VRGrabDebugVisualizer]");
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = mesh;
    renderer.materials = {material};
    renderer.castShadows = renderer.receiveShadows = false;
    // Stays hidden until a late step has lines to show.
    object.SetActive(false);
    lineObject = Ref<Object>(object);
}

void VRGrabDebugVisualizer::Circle(Vec3 center, Vec3 u, Vec3 v, float ru, float rv, Vec4 color, int segments,
                                   float fromAngle, float span) {
    Vec3 previous{0.0f};
    // One more point than segments, because the first only sets the starting end. Twelve segments
    // over a span of 180 degrees step by 15 degrees; different radii along u and v give an
    // ellipse.
    for (int i = 0; i <= segments; ++i) {
        const float a =
            (fromAngle + span * static_cast<float>(i) / static_cast<float>(segments)) * Math::Deg2Rad;
        const Vec3 p = center + u * (std::cos(a) * ru) + v * (std::sin(a) * rv);
        if (i > 0) Segment(previous, p, color);
        previous = p;
    }
}

void VRGrabDebugVisualizer::Collect() {
    VRMeatInteractor* hand = interactor.Get();
    Component* source = onlineDriver ? onlineDriver.Get() : hand;
    // The hand and its attach point are needed even with an online driver. Returning here leaves
    // the line list empty, which hides the line object.
    if (!Enabled || !source || !source->IsActiveAndEnabled() || !hand || !hand->AttachPoint()) return;
    Transform& attach = *hand->AttachPoint();
    const Vec3 at = attach.Position(), forward = attach.Forward();
    const VRGrabContact::Volume volume(at, forward);

    // The sweep of the contact search, from the grab volume down to the logical table.
    if (volume.valid) {
        const Vec3 a = volume.Center();
        const Vec3 b = VRTabletopPresentation::ToLogical(GetObject().GetScene(), a);
        // Uses the larger of the two radii, so the outline encloses both reaches.
        const float r = std::max(hand->GrabRadius(), VRMeatInteractor::MeatSweepRadius) + 0.00001f;
        const Vec3 d = b - a;
        // With the volume already at its logical place the sweep has no direction to normalize, so
        // it is drawn as a sphere of three circles.
        if (glm::dot(d, d) < 1e-10f) {
            Circle(a, Math::Right, Math::Up, r, r, BroadphaseColor);
            Circle(a, Math::Right, Math::Forward, r, r, BroadphaseColor);
            Circle(a, Math::Up, Math::Forward, r, r, BroadphaseColor);
        } else {
            const Vec3 axis = glm::normalize(d);
            Vec3 u, v;
            Across(axis, u, v);
            // The sweep is a capsule: a ring at each end, four lines along the sides and two
            // crossing half circles for each cap.
            Circle(a, u, v, r, r, BroadphaseColor);
            Circle(b, u, v, r, r, BroadphaseColor);
            for (Vec3 side : {u, v}) {
                Segment(a + side * r, b + side * r, BroadphaseColor);
                Segment(a - side * r, b - side * r, BroadphaseColor);
                // The arc starts at the side, passes -axis at 90 degrees and ends at the opposite
                // side, so this cap bulges away from b; the next one uses +axis and bulges away
                // from a.
                Circle(a, side, -axis, r, r, BroadphaseColor, 12, 0, 180);
                Circle(b, side, axis, r, r, BroadphaseColor, 12, 0, 180);
            }
        }
    }
    // The sphere within which a piece wins outright, and the grab ellipsoid.
    const float g = VRMeatInteractor::GrabSurfaceDistance;
    Circle(at, Math::Right, Math::Up, g, g, SurfaceGateColor);
    Circle(at, Math::Right, Math::Forward, g, g, SurfaceGateColor);
    Circle(at, Math::Up, Math::Forward, g, g, SurfaceGateColor);
    if (volume.valid) {
        const Vec3 c = volume.Center();
        const Vec3 x = volume.rotation * Math::Right, y = volume.rotation * Math::Up,
                   z = volume.rotation * Math::Forward;
        const float across = VRGrabContact::Radius, along = VRGrabContact::ForwardRadius;
        // One circle across the tool and two ellipses along it outline the ellipsoid.
        Circle(c, x, y, across, across, SurfaceGateColor);
        Circle(c, x, z, across, along, SurfaceGateColor);
        Circle(c, y, z, across, along, SurfaceGateColor);
    }
    // The tool's axis.
    if (Object* parent = attach.GetObject().Parent())
        Segment(parent->GetTransform().Position(), at, AxisColor);
    Segment(at, at + forward * AxisForwardLength, AxisColor);
    // Every piece examined, in the colour of its verdict.
    const auto& entries = onlineEntries ? *onlineEntries : hand->HoverDebugEntries();
    for (const auto& entry : entries) {
        using State = VRMeatInteractor::MeatHoverDebugState;
        const Vec4 color = entry.state == State::Hovered      ? HoverColor
                           : entry.state == State::InRange    ? InRangeColor
                           : entry.state == State::OutOfRange ? OutOfRangeColor
                                                              : ExcludedColor;
        const int columns = entry.shape.ColumnCount();
        for (int i = 0; i < columns; ++i) {
            Vec3 top, bottom, previousTop, previousBottom;
            entry.shape.GetWorldColumn(i, top, bottom);
            // Wraps round to close the outline: with six columns, column 0 joins column 5. With no
            // columns the loop body never runs, so there is no division by zero.
            entry.shape.GetWorldColumn((i + columns - 1) % columns, previousTop, previousBottom);
            Segment(top, bottom, color);
            Segment(previousTop, top, color);
            Segment(previousBottom, bottom, color);
        }
        if (entry.state == State::Hovered) Segment(at, entry.closestPoint, HoverColor);
    }
    // The far ray: as far as it hit, or its whole length faded when it found nothing. The online hand
    // points no far ray of its own.
    const VRMeatInteractor::RayDebugInfo& ray = hand->RayDebug();
    // Leaves the whole method, so anything drawn for online hands has to come before this line.
    if (onlineDriver || !ray.executed || !VRGrabContact::IsDirection(ray.direction)) return;
    // A negative distance marks a miss: 1.2 draws 1.2 units in the hit colour, while -1 draws the
    // maximum distance in the miss colour.
    const bool hit = ray.hitDistance >= 0;
    const Vec3 direction = glm::normalize(ray.direction);
    const float length = hit ? ray.hitDistance : ray.maxDistance;
    const Vec4 color = hit ? RayColor : RayMissColor;
    const Vec3 end = ray.origin + direction * length;
    Segment(ray.origin, end, color);
    const float radius = hand->RaySphereRadius();
    // Without a radius the cast is a plain ray, and the centre line already shows it.
    if (radius <= 0) return;
    Vec3 u, v;
    Across(direction, u, v);
    // Four lines and an end ring show the width swept by the sphere cast.
    for (Vec3 side : {u, -u, v, -v}) Segment(ray.origin + side * radius, end + side * radius, color);
    Circle(end, u, v, radius, radius, color);
}

void VRGrabDebugVisualizer::Upload() {
    MeshData data;
    MeshData piece;
    for (const Line& line : lines) {
        const LinePoint ends[] = {{line.a, LineWidth, line.color}, {line.b, LineWidth, line.color}};
        LineStrip::Build(ends, piece);
        // Must be read before the new positions are appended. Each strip numbers its vertices from
        // zero, so with 8 vertices already stored, index 2 of the next strip becomes 10.
        const auto base = static_cast<uint32_t>(data.positions.size());
        data.positions.insert(data.positions.end(), piece.positions.begin(), piece.positions.end());
        data.normals.insert(data.normals.end(), piece.normals.begin(), piece.normals.end());
        data.uvs.insert(data.uvs.end(), piece.uvs.begin(), piece.uvs.end());
        data.colors.insert(data.colors.end(), piece.colors.begin(), piece.colors.end());
        data.uv2.insert(data.uv2.end(), piece.uv2.begin(), piece.uv2.end());
        for (uint32_t index : piece.indices) data.indices.push_back(base + index);
    }
    // An empty frame gets no submesh at all.
    if (!data.indices.empty()) data.subMeshes.push_back({0, static_cast<uint32_t>(data.indices.size())});
    // Fixed wide bounds save measuring the lines each frame; they hold as long as the lines stay
    // within 500 units of the origin on each axis.
    data.bounds = {Vec3(-500.0f), Vec3(500.0f)};
    mesh->Replace(std::move(data));
}

void VRGrabDebugVisualizer::OnLateStep() {
    lines.clear();
    Collect();
    Upload();
    // Decided after the upload, so the object never becomes visible with the previous frame's
    // lines.
    if (Object* object = lineObject.Get()) object->SetActive(!lines.empty());
}

void VRGrabDebugVisualizer::OnDisabled() {
    // Disabling ends the late steps that would update the lines, so the last ones are hidden here.
    if (Object* object = lineObject.Get()) object->SetActive(false);
}

void VRGrabDebugVisualizer::OnDestroyed() {
    // The line object is separate from the hand's object and has to be removed explicitly.
    if (Object* object = lineObject.Get()) object->Destroy();
}

}  // namespace qz::vr
