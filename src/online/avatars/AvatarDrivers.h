// What each player avatar carries on every peer besides its model: the tool driver shows tongs or
// chopsticks in the avatar's hands, closes them while the player presses or holds meat, keeps the held
// piece on the tool and carries an eaten piece to the mouth; the reaction driver makes the avatar lean in
// when someone offers it meat and nod when it is fed. Both follow the player's networked cursor, so every
// peer draws the same picture without sending anything.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "match/cursor/Cursor.h"
#include "match/meat/Meat.h"

namespace qz {

class PlayerAvatarSync;
class SeatedAvatarRig;
class HandGripPoser;
class TongsVisual;
class FixedViewAvatarDriver;
class MeatHoldVisual;

// The moments of eating, shared by every motion that shows it (seconds).
struct EatTimings {
    static constexpr float ToMouthSeconds = 0.25f;
    static constexpr float AtMouthSeconds = 0.2f;
    static constexpr float ReturnSeconds = 0.35f;
    static constexpr float CarrySeconds = 0.45f;
    static constexpr float HolderClaimWindowSeconds = 1.0f;
};

// The cursor of a player avatar's owner, and what it tells about the owner's hand.
struct AvatarCursors {
    static int OwnerOf(const Cursor& cursor);
    static bool IsOwnedHere(const Cursor& cursor);
    static Cursor* FindFor(const PlayerAvatarSync& avatar);
    // The owner's own press on its peer, the synchronised press elsewhere.
    static bool Pressing(const Cursor& cursor);
};

class AvatarTongsDriver final : public engine::Component {
public:
    enum class ToolKind : int32_t { Tongs = 0, Chopsticks = 1 };

    static constexpr float SearchInterval = 0.5f;
    static constexpr float ToolResetGrace = 1.2f;
    static constexpr float ToolSwitchHoldThreshold = 0.22f;
    static constexpr const char* ChopsticksObjectName = "Chopsticks";
    // Whether flat players switch to chopsticks for cooked meat; the headset table turns it on.
    static inline bool CookedToolSwitchEnabled = false;

    ToolKind ActiveRightTool() const { return activeRightTool; }
    TongsVisual* ActiveRightToolVisual() const;
    TongsVisual* ActiveToolVisual() const;
    bool IsLeftHandActive() const;
    bool IsAvatarOnVRDevice() const;
    bool IsCarryingEatenMeat() const;
    bool WasRecentHolder(const Meat* meat) const;
    static bool IsCooked(Meat::Grade grade) { return grade > Meat::Grade::Grade_Rare; }
    bool AreToolsVisible() const;

    void SetDebugForceClosed(bool on) { debugForceClosed = on; }
    void SetDebugForceTool(std::optional<ToolKind> tool) { debugForceTool = tool; }
    void SetDebugForceToolsVisible(bool on) { debugForceToolsVisible = on; }

    // The frame's work, for the frame loop and for tests that step it.
    void Tick(double realTime, double time);
    void PlaceRightTools();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;
    void OnLateStep() override { PlaceRightTools(); }

private:
    void Refresh(double realTime);
    void UpdateActiveRightTool(double time);
    void OnMeatEaten(Meat* meat, int eatPosId);

    engine::Ref<PlayerAvatarSync> avatarSync;
    engine::Ref<Cursor> cursor;
    engine::Ref<FixedViewAvatarDriver> fixedViewDriver;
    engine::Ref<SeatedAvatarRig> seatedRig;
    engine::Ref<HandGripPoser> handPoser;
    engine::Ref<TongsVisual> rightTongs, rightChopsticks, leftTongs;
    std::vector<engine::Ref<engine::Renderer>> leftTongsRenderers;
    bool leftTongsHiddenByUs = false;
    bool rightToolsResolved = false;
    engine::Vec3 rightTongsHomeLocal{0.0f}, rightChopsticksHomeLocal{0.0f};
    double nextSearchTime = -std::numeric_limits<double>::infinity();
    bool debugForceClosed = false, debugForceToolsVisible = false;
    std::optional<ToolKind> debugForceTool;
    engine::Ref<MeatHoldVisual> attachedMeat;
    engine::Ref<engine::Transform> attachedSocket;
    engine::Ref<MeatHoldVisual> carriedMeat;
    engine::Ref<Meat> recentHeldMeat;
    double recentHeldMeatTime = -std::numeric_limits<double>::infinity();
    ToolKind activeRightTool = ToolKind::Tongs, pendingRightTool = ToolKind::Tongs;
    bool wasHoldingMeat = false;
    double heldMeatTime = -std::numeric_limits<double>::infinity();
    double releasedMeatTime = -std::numeric_limits<double>::infinity();
    int eatenHandler = 0;
};

class AvatarReactionDriver final : public engine::Component {
public:
    enum class ReactionState : int32_t { None = 0, Await = 1, Bite = 2 };

    static constexpr float SearchInterval = 0.5f;
    static constexpr float AwaitLeanAngle = 10.0f;
    static constexpr float AwaitHeadPitch = -8.0f;
    static constexpr float BiteLeanAngle = 12.0f;
    static constexpr float BiteHeadPitch = 6.0f;
    static constexpr float BiteSeconds = 0.45f;

    void SetReactionEnabled(bool enabled);
    void SetState(ReactionState next, double time);
    ReactionState State() const { return state; }
    void Tick(double realTime, double time);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;

private:
    bool IsBeingOffered() const;
    void OnMeatEaten(Meat* meat, int eatPosId);

    engine::Ref<PlayerAvatarSync> avatarSync;
    engine::Ref<AvatarTongsDriver> tongsDriver;
    engine::Ref<SeatedAvatarRig> seatedRig;
    std::vector<engine::Ref<Cursor>> cursors;
    double nextSearchTime = -std::numeric_limits<double>::infinity();
    ReactionState state = ReactionState::None;
    double stateStartTime = 0;
    bool reactionEnabled = true;
    int eatenHandler = 0;
};

}  // namespace qz
