// The free table's dart board, called down from the ceiling: the hanger hangs the scene's board and its
// LED scoreboard on two pieces that come down and go up with a staggered, eased motion, before the wall
// the seat faces, where the darts challenge hangs its board. The call button on the table, to the
// player's front left, toggles it: poked with a free hand or pressed by grabbing it; its lamp is lit
// while the board is down and blinks while it moves.
#pragma once

#include <array>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "vr/menus/VRResultBoardLayout.h"
#include "vr/scene/wall/IVRWallHanger.h"

namespace qz::vr {

class VRDartBoard;
class VRMeatInteractor;

class VRDartsHanger : public engine::Component, public IVRWallHanger {
public:
    static constexpr const char* BoardTemplatePath = "VR/DartsHangBoard";
    static constexpr const char* ScoreboardTemplatePath = "VR/DartsHangScoreboard";
    // Height of the top of each piece's ceiling parts above its root, in the order of pieces. It
    // must match the template models, or the wires end above or below the ceiling.
    static constexpr std::array<float, 2> MountTops{3.1946f, 3.142f};
    static constexpr float BoardScale = 2, BoardRadius = 0.69f, Gap = 0.15f, SideCenterY = 1.1f;
    // TotalDuration has to equal TravelDuration plus one Stagger for the second piece. If it were
    // shorter, the scoreboard would jump to its end when total reaches 1.
    static constexpr float TravelDuration = 2, Stagger = 0.35f, TotalDuration = 2.35f;
    static constexpr int PieceCount = 2;
    static constexpr float BobDuration = 0.4f, HiddenClearance = 0.05f, PlacementDelay = 0.5f;
    // Twice BoardRadius, so the solver looks for room for the board alone; the scoreboard's width
    // is not part of it.
    static inline const engine::Vec2 LayoutSize{1.38f, 1.38f};

    // Where a piece lands relative to the placement, and its half size. HalfWidth feeds the
    // occlusion spans, HalfHeight the hidden height.
    struct PieceLayout {
        float Lateral, HalfWidth, HalfHeight, FrontDepth;
    };
    static const std::array<PieceLayout, 2> Layouts;

    // Run-time state of one hanging piece. The heights are valid only after EnsurePlaced.
    struct Piece {
        engine::Ref<engine::Transform> Root;
        std::vector<engine::Ref<engine::Transform>> MountParts;
        float MountTop = 0, LandedY = 0, HiddenY = 0;
        // Unscaled time of the last landing, or -1 while the piece is not fully down; the bob runs
        // only from a value of 0 or more.
        double LandedAt = -1;
        // The piece's own progress in the last ApplyHeights call, kept so that the frame of
        // arrival can be told from the ones after it.
        float Progress = 0;
    };

    static VRDartsHanger* Create(engine::Transform& root);
    static VRDartsHanger* Current();

    void SetLowered(bool value);
    void Toggle() { SetLowered(!lowered); }

    // IVRWallHanger
    bool IsLowered() const override { return lowered; }
    float Progress() const override { return progress; }
    void EnsurePlaced() override;
    std::vector<std::pair<float, float>> OccludedSpansOnWall(engine::Vec3 eye, engine::Vec3 viewerRight,
                                                             float wallDistance) override;
    bool Carries(const engine::Object& object) const override;

    // False at rest at either end. Between a call to SetLowered and the first step it is already
    // true, which makes the lamp blink at once.
    bool IsMoving() const { return (lowered && progress < 1) || (!lowered && progress > 0); }
    bool IsPlaced() const { return placed; }
    bool IsShown() const { return shown; }
    VRDartBoard* Board() const { return board.Get(); }
    const VRResultBoardLayout::Placement& Placement() const { return placement; }
    // Null for an index out of range or a root that is gone; PieceAt below does no such check and
    // needs 0 or 1.
    engine::Transform* PieceRoot(int index) const;
    const Piece& PieceAt(int index) const { return pieces[static_cast<size_t>(index)]; }
    static float PieceProgress(float total, int index);
    static float BobOffset(double sinceLanding);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;
    void OnStep() override;
    void OnDestroyed() override;

private:
    engine::Task<> PlaceAfterDelayAsync();
    void AlignWithChallenge(engine::Vec3 away);
    void PinMountToCeiling(Piece& piece, float ceiling);
    void ApplyHeights();
    void SetShown(bool value);
    void HideConduit();

    std::array<Piece, 2> pieces;
    engine::Ref<VRDartBoard> board;
    // Holds the ceiling parts outside the hanger's own hierarchy, so they neither move nor hide
    // with the pieces.
    engine::Ref<engine::Transform> mountRoot;
    bool placed = false, shown = false, conduitHidden = false, lowered = false;
    VRResultBoardLayout::Placement placement;
    // Shared by both pieces, 0 hidden to 1 landed; PieceProgress derives each piece's share from
    // it.
    float progress = 0;
    static inline std::vector<VRDartsHanger*> active;
};

class VRDartsCallButton : public engine::Component {
public:
    static constexpr const char* TemplatePath = "VR/DartsButton";
    static constexpr float HalfDepth = 0.065f, EdgeMargin = 0.03f, TurnToSeat = 0.35f, SlopeDegrees = 14.66f;
    // TouchRadius must stay below ReleaseRadius, because the band between them keeps a trembling
    // finger from pressing again and again.
    static constexpr float HoverRadius = 0.055f, TouchRadius = 0.025f, ReleaseRadius = 0.055f;
    static constexpr float ToolBack = 0.08f, ToolFront = 0.03f, PressDepth = 0.007f, PressDuration = 0.15f;
    static constexpr float BlinkRate = 3;
    // Offsets from the pan's centre line; negative is the player's left. The first one is also the
    // fallback when no spot is free.
    static constexpr std::array<float, 4> LateralCandidates{-0.70f, -0.76f, -0.64f, -0.58f};
    static inline const engine::Vec4 LampOn{1, 0.62f, 0.14f, 1}, LampOff{0.25f, 0.08f, 0.03f, 1};
    static inline const engine::Vec4 LabelInk{0.42f, 0.07f, 0.03f, 1};
    // Unit normal of a surface sloped by SlopeDegrees, (0, cos 14.66, sin 14.66). The cap moves
    // against it, so a change of the slope has to change both.
    static inline const engine::Vec3 PressAxisLocal{0, 0.96744466f, 0.2530826f};

    // Sits on the cap's object as the target for grabbing and passes the press on to its owner.
    class PressButton : public engine::Component {
    public:
        engine::Ref<VRDartsCallButton> Owner;
        void Press(VRMeatInteractor* hand);
    };

    static VRDartsCallButton* Create(VRDartsHanger* hanger);
    static PressButton* FindHoverButton(const engine::Transform* attachPoint);
    static float ToolDistance(const engine::Transform& attachPoint, engine::Vec3 point);
    static const std::vector<VRDartsCallButton*>& Live() { return active; }

    void Press(VRMeatInteractor* hand, bool byGrab);
    bool LampLit() const { return shownLamp == 1; }
    bool IsPlaced() const { return placed; }
    bool IsArmed() const { return armed; }
    engine::Vec3 TopPosition() const;
    VRDartsHanger* Hanger() const { return hanger.Get(); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateStep() override;

private:
    void TryPlace();
    bool IsFree(engine::Vec3 position, engine::Vec3 toPlayer, const engine::Collider* table) const;
    void UpdateLamp();
    void UpdateButton();

    engine::Ref<VRDartsHanger> hanger;
    engine::Ref<engine::Object> model;
    engine::Ref<PressButton> button;
    // The cap and its mark with their rest positions in the vector below, index for index. Each
    // frame is computed from the rest position, so no error adds up.
    std::vector<engine::Ref<engine::Transform>> parts;
    std::vector<engine::Vec3> restLocalPositions;
    engine::Ref<engine::Transform> top;
    engine::Ref<engine::MeshRenderer> lamp;
    bool armed = true, placed = false;
    // Far enough in the past that a new button does not play the press motion.
    double pressedAt = -10;
    int shownLamp = -1;
    static inline std::vector<VRDartsCallButton*> active;
};

}  // namespace qz::vr
