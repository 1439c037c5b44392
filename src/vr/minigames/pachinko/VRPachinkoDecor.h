// What makes a pachinko board look like one: hole pits with rims and point labels, tulip leaves that
// open and close, bumpers that swell when hit, guide rails, the title, a frame of chase-light bulbs,
// and short jingles when a puck scores. Built in code from the layout; nothing here touches the
// simulation or the score.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "vr/minigames/PachinkoLayout.h"

namespace qz::vr {

class VRPachinkoBoard;

class VRPachinkoDecor : public engine::Component {
public:
    static constexpr float HoleRimWidth = 0.007f, BumperHeight = 0.03f, RailDepth = 0.03f;
    static constexpr float LeafLength = 0.04f, LeafWidth = 0.022f;
    static constexpr float LeafClosedAngle = 25, LeafOpenAngle = 75;
    static constexpr float BulbRadius = 0.011f, BulbPitch = 0.08f, FlashSeconds = 1.6f;
    static inline const engine::Color BulbIdle{1, 0.85f, 0.55f, 1}, BulbGold{1, 0.8f, 0.15f, 1},
        BulbPink{1, 0.3f, 0.8f, 1}, HoleLabelColor{0.25f, 0.18f, 0.12f, 1};
    static constexpr const char* BaseColorId = "_BaseColor";

    static VRPachinkoDecor& GetOrAdd(VRPachinkoBoard& board);

    void Build(engine::Transform& parent, const PachinkoLayout::Layout& layout,
               std::shared_ptr<engine::Material> light);
    void RefreshTulips(const PachinkoLayout::Layout& layout);
    void OnBumper(int index);
    void OnHole(int index, const PachinkoLayout::Hole& hole, const PachinkoLayout::Layout& layout);
    void OnPocket(bool top);
    void TriggerLights(engine::Color colour, int jingleCount);
    static engine::Task<> PlayJingle(int count);

    // Read by the board's tests and the tour.
    const std::vector<engine::Ref<engine::MeshRenderer>>& Bulbs() const { return bulbs; }
    const std::vector<engine::Ref<engine::Transform>>& Holes() const { return holeRoots; }
    const std::vector<engine::Ref<engine::WorldLabel>>& HoleLabels() const { return holeLabels; }
    const std::vector<engine::Ref<engine::Transform>>& Bumpers() const { return bumpers; }
    // The left and right leaf of the tulip at hole `index`, or none.
    std::pair<engine::Transform*, engine::Transform*> TulipLeaves(int index) const;
    engine::Color EventColor() const { return eventColor; }
    float EventTime() const { return eventTime; }
    float Clock() const { return clock; }
    // The colour each bulb shows now.
    engine::Color BulbColor(int k) const;

    VRPachinkoBoard* board = nullptr;

protected:
    void OnStep() override;

private:
    void BuildHole(int i, const PachinkoLayout::Hole& hole);
    void BuildBumper(engine::Vec2 at);
    void BuildRail(engine::Vec2 a, engine::Vec2 b);
    void BuildTitle();
    void BuildBulbs();
    engine::Object& Piece(const char* name, engine::Object& parent, engine::Vec3 local);
    engine::MeshRenderer& Show(engine::Object& object, const engine::MeshData& mesh,
                               const std::shared_ptr<engine::Material>& material);
    engine::Color HoleLabelIdle(int i) const;

    engine::Ref<engine::Transform> root;
    std::shared_ptr<engine::Material> black, metal, red, lightMaterial;
    std::vector<engine::Ref<engine::Transform>> holeRoots;
    std::vector<engine::Ref<engine::WorldLabel>> holeLabels;
    std::vector<bool> holeJackpot;
    std::map<int, std::pair<engine::Ref<engine::Transform>, engine::Ref<engine::Transform>>> tulipLeaves;
    std::vector<engine::Ref<engine::Transform>> bumpers;
    std::vector<float> bumperFlash, holeFlash;
    std::vector<engine::Ref<engine::MeshRenderer>> bulbs;
    std::shared_ptr<engine::Mesh> bulbMesh;
    float eventTime = -10;
    engine::Color eventColor = BulbGold;
    float clock = 0;
};

// A world label facing the player in front of a board face: `height` is the size of its text in metres.
engine::WorldLabel& AddBoardLabel(engine::Object& parent, const char* name, engine::Vec3 local,
                                  const std::string& text, float height, engine::Color color, float boxWidth);

}  // namespace qz::vr
