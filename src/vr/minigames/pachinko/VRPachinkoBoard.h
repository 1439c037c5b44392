// A vertical pachinko board standing in a headset scene. Meat thrown at it becomes a puck that falls
// through the board's pegs, windmills and moving bar into a pocket or a hole, or sticks. The board
// builds its pegs, movers and pocket labels from a seeded layout, has its decor built, steps its pucks
// on the game's clock, scores them and reports each outcome through class-wide events.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "match/meat/Meat.h"
#include "vr/hands/throwing/ThrowTuning.h"
#include "vr/minigames/MeatPachinkoScoring.h"
#include "vr/minigames/PachinkoLayout.h"
#include "vr/minigames/PachinkoSim.h"

namespace qz::vr {

class VRPachinkoDecor;
class VRPachinkoGame;

class VRPachinkoBoard : public engine::Component, public IVRThrowTarget {
public:
    static constexpr float ColliderDepth = 0.04f, PuckDepth = 0.0225f;
    static constexpr int MaxPucks = 16;
    static constexpr float VanishDuration = 0.25f, StuckLinger = 20, EntrySpeedScale = 0.2f;
    static constexpr float PuckVisualLength = 0.075f, VisualSpinScale = 0.35f, PocketFlashDuration = 1.0f;
    static constexpr int32_t PuckSeedMix = 1540483477;
    static inline const engine::Color PocketLabelColor{1, 0.93f, 0.7f, 1},
        PocketLabelFlashColor{1, 0.85f, 0.2f, 1};

    struct ActivePuck {
        engine::Ref<Meat> meat;
        PachinkoSim::Puck State;
        engine::Ref<engine::Transform> Visual;
        bool IsLemon = false;
        int MeatType = 0;
        bool Finished = false;
        float Spin = 0;
        float Linger = 0;
    };

    engine::Ref<engine::Object> pegTemplate, windmillTemplate, barTemplate;
    float pointsFontSize = 0.6f;
    VRThrowProfile throwProfile = VRThrowProfile::Default();
    std::shared_ptr<engine::Material> lightMaterial;

    static engine::Event<VRPachinkoBoard*, Meat*, const MeatPachinkoScoring::Result&, engine::Vec3>& Scored();
    static engine::Event<VRPachinkoBoard*, Meat*>& StuckOnBoard();
    static engine::Event<VRPachinkoBoard*, Meat*>& Entered();
    static void ResetRegistry();
    static const std::vector<VRPachinkoBoard*>& Boards();
    static VRPachinkoBoard* ForScene(const engine::Scene* scene);
    static VRPachinkoBoard* FromCollider(const engine::Collider* collider);
    // The millisecond tick count of the system, the seed of a fresh layout.
    static int32_t TickCount();

    // The throw target.
    engine::Vec3 AimPoint() const override;
    VRThrowProfile Profile() const override;
    bool IsAvailable() const override;
    const engine::Scene* TargetScene() const override;

    // Adds the board's hit box: the playing area with its frame, in front of the face.
    engine::BoxCollider& AddCollider();

    engine::Vec2 ToBoardPoint(engine::Vec3 world) const;
    engine::Vec2 ToBoardVector(engine::Vec3 world) const;
    static engine::Vec3 BoardToLocal(engine::Vec2 p, float depth) { return {-p.x, p.y, depth}; }
    engine::Vec3 BoardToWorld(engine::Vec2 p, float depth) const;
    engine::Vec3 FrontNormal() const;

    void Build(int32_t seed);
    void Enter(Meat* meat, engine::Vec3 hitPoint, engine::Vec3 worldVelocity,
               const MeatThrowSettings* settings);
    void ClearAll();
    void ResetFeatures();

    const std::vector<std::unique_ptr<ActivePuck>>& Pucks() const { return pucks; }
    const PachinkoLayout::Layout* Layout() const { return layout ? &*layout : nullptr; }
    VRPachinkoGame* Game() const { return game.Get(); }
    VRPachinkoDecor* Decor() const { return decor.Get(); }
    float BoardTime() const { return boardTime; }
    const std::string& PegVisual() const { return pegVisual; }
    engine::Transform* Built() const { return built.Get(); }
    const std::vector<engine::Ref<engine::Transform>>& Windmills() const { return windmills; }
    engine::Transform* Bar() const { return bar.Get(); }
    const std::vector<engine::Ref<engine::WorldLabel>>& PocketLabels() const { return pocketLabels; }
    const std::vector<engine::Vec2>& PegPositions() const { return pegPositions; }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;

private:
    void ResolveTemplates();
    engine::Mat4 TemplatePose(const engine::Object& templ) const;
    engine::Object& Instantiate(engine::Object& templ, const std::string& name);
    static void ApplyPose(engine::Transform& t, const engine::Mat4& pose);
    void BuildPegs();
    void BuildPocketLabels();
    void PlaceMovers();
    void PlaceVisual(ActivePuck& puck);
    void UpdatePocketFlash(float dt);
    void Finish(ActivePuck& puck, bool silent);
    void Vanish(ActivePuck& puck);

    engine::Ref<VRPachinkoGame> game;
    engine::Ref<VRPachinkoDecor> decor;
    std::vector<std::unique_ptr<ActivePuck>> pucks;
    std::vector<engine::Ref<engine::Transform>> windmills;
    engine::Ref<engine::Transform> bar;
    engine::Ref<engine::Transform> built;
    std::unique_ptr<PachinkoRandom> rng = std::make_unique<PachinkoRandom>(0);
    float boardTime = 0;
    std::optional<PachinkoLayout::Layout> layout;
    std::vector<engine::Ref<engine::WorldLabel>> pocketLabels;
    std::array<float, PachinkoSpec::PocketCount> pocketFlash{}, pocketLabelScale{};
    std::vector<engine::Vec2> pegPositions;
    std::string pegVisual;
    engine::Mat4 pegPose{1.0f}, windmillPose{1.0f}, barPose{1.0f};
};

}  // namespace qz::vr
