/*
 * Builds three particle systems under the table, a smoke and two short bursts, and hands them to
 * the game manager. The object names are the only link between the two steps, so the systems must
 * be added before they are connected, and a new name has to be given in both functions.
 */
#include "content/table/GrillEffects.h"

#include "engine/render/ParticleSystem.h"

namespace qz::content {

using namespace engine;

namespace {

ParticleSystem& AddParticles(Object& parent, const char* name, Vec3 at) {
    Object& object = Object::Create(name, &parent);
    object.GetTransform().SetLocalPosition(at);
    auto& particles = object.AddComponent<ParticleSystem>();
    // Nothing emits as the table is built; each system waits to be started.
    particles.playOnAwake = false;
    return particles;
}

}  // namespace

void AddGrillEffects(Object& table) {
    ParticleSystem& smoke = AddParticles(table, "Smoke", {0, -0.02f, 0});
    smoke.shape = EmitShape::Cone;
    smoke.radius = 0.14f;
    smoke.coneAngle = 10;
    // Ten particles a second, living 2.0 to 3.2 seconds, keep roughly 20 to 32 in the air while it
    // emits.
    smoke.rate = 10;
    smoke.lifetime = {2.0f, 3.2f};
    smoke.speed = {0.08f, 0.16f};
    smoke.size = {0.05f, 0.09f};
    smoke.endSize = 2.5f;
    smoke.startColor = {0.85f, 0.82f, 0.78f, 0.12f};
    smoke.endColor = {0.7f, 0.7f, 0.7f, 0.0f};
    smoke.acceleration = {0.0f, 0.06f, 0.0f};

    ParticleSystem& puff = AddParticles(table, "SmokePuff", {0, -0.02f, 0});
    puff.shape = EmitShape::Sphere;
    puff.radius = 0.02f;
    puff.looping = false;
    puff.duration = 0.25f;
    // One run gives about 10 particles: 40 a second for 0.25 seconds.
    puff.rate = 40;
    puff.lifetime = {0.8f, 1.4f};
    puff.speed = {0.05f, 0.12f};
    puff.size = {0.03f, 0.05f};
    puff.startColor = {0.92f, 0.9f, 0.86f, 0.45f};
    puff.endColor = {0.8f, 0.8f, 0.8f, 0.0f};

    ParticleSystem& fire = AddParticles(table, "Fire", {0, -0.02f, 0});
    fire.shape = EmitShape::Cone;
    fire.radius = 0.02f;
    fire.coneAngle = 20;
    fire.looping = false;
    fire.duration = 0.6f;
    // About 42 particles a run: 70 a second for 0.6 seconds.
    fire.rate = 70;
    fire.lifetime = {0.25f, 0.5f};
    fire.speed = {0.2f, 0.45f};
    fire.size = {0.02f, 0.05f};
    fire.endSize = 0.4f;
    fire.startColor = {1.0f, 0.62f, 0.18f, 0.95f};
    fire.endColor = {1.0f, 0.15f, 0.0f, 0.0f};
    fire.acceleration = {0.0f, 0.3f, 0.0f};
}

void ConnectGrillEffects(GameManager& manager, Object& table) {
    auto find = [&](const char* name) {
        Object* o = table.Find(name);
        // A missing object or component gives an empty reference here, not a null dereference.
        return Ref<ParticleSystem>(o ? o->GetComponent<ParticleSystem>() : nullptr);
    };
    manager.ptcSmoke = find("Smoke");
    manager.ptcSmokeOneShot = find("SmokePuff");
    manager.ptcFire = find("Fire");
}

}  // namespace qz::content
