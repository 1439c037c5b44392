/*
 * Simulates particles on the CPU and rebuilds one dynamic mesh of quads from them whenever they
 * are collected for a frame. OnStep passes the frame's time to Simulate, which ages and moves the
 * living, then emits what the rate has built up through Emit and Spawn. Collect sorts the
 * particles by distance, turns them into billboards and submits the mesh. The order of the
 * particle list carries no meaning between calls, so both removal and sorting may shuffle it.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace qz::engine {

// The mesh is dynamic because Collect refills it; its buffers then keep spare room between
// uploads.
ParticleSystem::ParticleSystem() : mesh(Mesh::Create({}, true)) {
    materials = {DefaultMaterial()};
    castShadows = false;
    receiveShadows = false;
}

// A copy starts with no particles and a mesh of its own.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Cloneable(other),
      lifetime(other.lifetime),
      speed(other.speed),
      size(other.size),
      rotation(other.rotation),
      spin(other.spin),
      startColor(other.startColor),
      endColor(other.endColor),
      endSize(other.endSize),
      shape(other.shape),
      radius(other.radius),
      coneAngle(other.coneAngle),
      boxSize(other.boxSize),
      rate(other.rate),
      maxParticles(other.maxParticles),
      duration(other.duration),
      looping(other.looping),
      playOnAwake(other.playOnAwake),
      space(other.space),
      unscaledTime(other.unscaledTime),
      acceleration(other.acceleration),
      drag(other.drag),
      mesh(Mesh::Create({}, true)),
      random(other.random) {}

std::shared_ptr<Material> ParticleSystem::DefaultMaterial() {
    // Made once, on first use, and shared by the systems that keep the default, so changing it
    // changes them together.
    static const auto material = [] {
        auto m = Material::CreateTransparent("particle", "Default-Particle");
        m->EnableKeyword("SOFT_DISC");
        return m;
    }();
    return material;
}

void ParticleSystem::OnCreated() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnStep() {
    Simulate(unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

// Resumes a paused system where it was in its cycle; a stopped or finished one starts the cycle
// again.
void ParticleSystem::Play() {
    if (!playing) cycleTime = 0.0f;
    playing = true;
    paused = false;
}

void ParticleSystem::Stop(bool clear) {
    playing = false;
    paused = false;
    // Drops the pending fraction of a particle so that it does not carry over into the next Play.
    emitDebt = 0.0f;
    if (clear) particles.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    // At the limit the request is dropped, not queued.
    if (static_cast<int>(particles.size()) >= maxParticles) return;
    Vec3 local{0.0f}, direction = Math::Up;
    switch (shape) {
        case EmitShape::Point: break;
        case EmitShape::Sphere: {
            direction = Math::Normalized(
                Vec3(random.Range(-1.f, 1.f), random.Range(-1.f, 1.f), random.Range(-1.f, 1.f)));
            // A zero vector has no direction to normalize.
            if (direction == Vec3(0.0f)) direction = Math::Up;
            local = direction * (radius * random.Value());
            break;
        }
        case EmitShape::Cone: {
            const float turn = random.Range(0.0f, 360.0f) * Math::Deg2Rad;
            const float spread = random.Range(0.0f, coneAngle) * Math::Deg2Rad;
            // The square root spreads particles evenly over the disc: area grows with the square
            // of the radius, so a draw of 0.25 must map to half the radius.
            const float reach = radius * std::sqrt(random.Value());
            local = Vec3(std::cos(turn) * reach, 0.0f, std::sin(turn) * reach);
            // Uses the same `turn` as the base position, so a particle leans away from the axis on
            // the side where it starts.
            direction =
                Vec3(std::cos(turn) * std::sin(spread), std::cos(spread), std::sin(turn) * std::sin(spread));
            break;
        }
        case EmitShape::Box:
            local = Vec3(random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f)) *
                    boxSize;
            break;
    }
    Particle p;
    if (space == SimulationSpace::World) {
        const Transform& transform = GetTransform();
        p.position = transform.TransformPoint(local);
        p.velocity = transform.TransformDirection(direction) * random.Range(speed.min, speed.max);
    } else {
        p.position = local;
        p.velocity = direction * random.Range(speed.min, speed.max);
    }
    p.age = 0.0f;
    // The minimum keeps the division by `life` in Collect away from zero.
    p.life = std::max(random.Range(lifetime.min, lifetime.max), 0.01f);
    p.size = random.Range(size.min, size.max);
    p.rotation = random.Range(rotation.min, rotation.max);
    p.spin = random.Range(spin.min, spin.max);
    particles.push_back(p);
}

void ParticleSystem::Simulate(float seconds) {
    if (paused || seconds <= 0.0f) return;
    // Age and move; the dead are swapped out.
    const float keep = std::max(0.0f, 1.0f - drag * seconds);
    for (size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.age += seconds;
        if (p.age >= p.life) {
            // The last particle fills the gap and `i` stays put, so the moved one is still aged
            // and moved in this step.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        p.velocity = p.velocity * keep + acceleration * seconds;
        p.position += p.velocity * seconds;
        p.rotation += p.spin * seconds;
        ++i;
    }
    if (!playing) return;
    cycleTime += seconds;
    // Whole particles are emitted and the fraction waits. At a rate of 10 and steps of 0.016
    // seconds each step adds 0.16; the seventh reaches 1.12, emits one and leaves 0.12.
    emitDebt += rate * seconds;
    const int due = static_cast<int>(emitDebt);
    emitDebt -= static_cast<float>(due);
    // Emitting after the move means new particles first age and move on the next step.
    Emit(due);
    if (!looping && cycleTime >= duration) playing = false;
}

Bounds ParticleSystem::WorldBounds() const {
    const Transform& transform = GetTransform();
    const Vec3 origin = transform.Position();
    // Starts from the emitter's own radius, so the bounds are valid even with no particles.
    Bounds bounds{origin - Vec3(radius), origin + Vec3(radius)};
    const Mat4* toWorld = space == SimulationSpace::Local ? &transform.LocalToWorld() : nullptr;
    for (const Particle& p : particles) {
        const Vec3 at = toWorld ? Vec3(*toWorld * Vec4(p.position, 1.0f)) : p.position;
        // Size runs from 1 to `endSize` times the start, so the larger of the two covers the whole
        // life.
        const Vec3 reach(p.size * std::max(endSize, 1.0f));
        bounds.Encapsulate(Bounds{at - reach, at + reach});
    }
    return bounds;
}

void ParticleSystem::Collect(Frame& frame) {
    if (particles.empty() || materials.empty() || !materials[0]) return;
    // Far ones first, as seen from the main camera, so that blending stacks the right way.
    const Camera* camera = Camera::Main();
    const Vec3 eye = camera ? camera->GetTransform().Position() : Vec3(0.0f);
    const Mat4& toWorld = GetTransform().LocalToWorld();
    const bool local = space == SimulationSpace::Local;
    // Squared distances give the same order as real ones and save the root.
    std::sort(particles.begin(), particles.end(), [&](const Particle& a, const Particle& b) {
        const Vec3 pa = local ? Vec3(toWorld * Vec4(a.position, 1)) : a.position;
        const Vec3 pb = local ? Vec3(toWorld * Vec4(b.position, 1)) : b.position;
        return glm::dot(pa - eye, pa - eye) > glm::dot(pb - eye, pb - eye);
    });
    billboards.clear();
    for (const Particle& p : particles) {
        // Stays in 0..1, since Simulate removes a particle once its age reaches its life.
        const float t = p.age / p.life;
        Billboard b;
        b.position = p.position;
        // With a size of 0.1 and an `endSize` of 2, halfway through life this gives 0.1 * 1.5 =
        // 0.15.
        b.size = p.size * Math::LerpUnclamped(1.0f, endSize, t);
        b.rotation = p.rotation;
        b.color = startColor + (endColor - startColor) * t;
        billboards.push_back(b);
    }
    // Edit marks the mesh as changed, so the next Bind uploads the new quads.
    BillboardMesh::Build(billboards, mesh->Edit());
    // World-space particles already hold world positions; the object's matrix would move them
    // twice.
    const Mat4 world = local ? toWorld : Mat4(1.0f);
    AddItems(frame, *mesh, world, WorldBounds());
}

}  // namespace qz::engine
