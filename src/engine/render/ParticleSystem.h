// Smoke, puffs and fire: particles simulated on the CPU and drawn as camera-facing quads. It emits at a
// rate while playing and on demand with Emit; each particle moves under a constant acceleration and
// drag, turns, grows and fades from its start colour to the end colour over its life.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Billboard.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace qz::engine {

struct FloatRange {
    float min = 0.0f, max = 0.0f;
    FloatRange() = default;
    FloatRange(float value) : min(value), max(value) {}  // NOLINT: a single value is a range of one
    FloatRange(float min, float max) : min(min), max(max) {}
};

enum class EmitShape { Point, Sphere, Cone, Box };
enum class SimulationSpace { World, Local };

class ParticleSystem : public Cloneable<ParticleSystem, Renderer> {
public:
    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);

    // What a particle starts with.
    FloatRange lifetime{1.5f, 2.5f};  // seconds
    FloatRange speed{0.1f, 0.3f};     // metres a second, along the shape's direction
    FloatRange size{0.05f, 0.1f};     // metres
    FloatRange rotation{0.0f, 360.0f};
    FloatRange spin{-30.0f, 30.0f};  // degrees a second
    Vec4 startColor{1.0f};
    Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float endSize = 2.0f;  // times the start size, at the end of life

    // How it emits. A cone opens around the object's up axis.
    EmitShape shape = EmitShape::Cone;
    float radius = 0.05f;     // sphere and cone base
    float coneAngle = 15.0f;  // degrees from the axis
    Vec3 boxSize{0.1f};
    float rate = 10.0f;  // particles a second while playing
    int maxParticles = 200;
    float duration = 5.0f;  // seconds of one cycle
    bool looping = true;
    bool playOnAwake = true;
    SimulationSpace space = SimulationSpace::World;
    bool unscaledTime = false;

    // How it moves.
    Vec3 acceleration{0.0f, 0.05f, 0.0f};  // metres a second squared, in the world: smoke rises
    float drag = 0.5f;                     // share of the speed lost a second

    void Play();
    // Stops emitting; with `clear`, the living particles go too.
    void Stop(bool clear = false);
    void Pause() { paused = true; }
    void Clear() { particles.clear(); }
    void Emit(int count);
    bool IsPlaying() const { return playing && !paused; }
    // Playing, or particles still in the air.
    bool IsAlive() const { return playing || !particles.empty(); }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    void Seed(uint64_t seed) { random.Seed(seed); }

    // Moves the simulation on; the frame step calls it with the frame's time.
    void Simulate(float seconds);

    Bounds WorldBounds() const override;
    void Collect(Frame& frame) override;

    // The soft round blot that particles use when no material is given.
    static std::shared_ptr<Material> DefaultMaterial();

protected:
    void OnCreated() override;
    void OnStep() override;

private:
    struct Particle {
        Vec3 position, velocity;
        float age, life, size, rotation, spin;
    };
    void Spawn();

    std::vector<Particle> particles;
    std::vector<Billboard> billboards;
    std::shared_ptr<Mesh> mesh;
    Random random;
    float cycleTime = 0.0f, emitDebt = 0.0f;
    bool playing = false, paused = false;
};

}  // namespace qz::engine
