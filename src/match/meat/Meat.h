// One piece of meat (or a slice of lemon) on the table, with its two sides. The side facing the grill
// cooks at full rate, the other at a slower rate, both times the heat dial; each side climbs doneness
// levels as its progress passes the steps, and a side that passes the last step burns the piece. The
// piece is taken, dragged, released onto the grate, over an eat area or over nothing, flipped, and
// finished once eaten, sent back or thrown away.
//
// Only the authority (single play, or the host of an online table) writes the shared state below; the
// change handlers present it (looks, sounds, motions). In single play each setter calls its handler.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/replication/SyncList.h"
#include "engine/replication/SyncVar.h"

namespace qz {

enum class MoveState : int32_t { Wait = 0, MoveStart = 1, MoveEnd = 2 };

// One side's doneness as the authority publishes it.
struct GrillSideState {
    float Grill = 0;         // cook progress at the last level change
    int32_t GrillLevel = 0;  // 0 to 4 while cooking; the number of steps once burnt
    float GrillNext = 0;     // the progress at which the next level comes
    bool operator==(const GrillSideState&) const = default;
};

// On the wire in field order: two raw floats around the framework's 32-bit integer.
void NetWrite(engine::net::Writer& w, const GrillSideState& state);
GrillSideState NetRead(engine::net::Reader& r, std::type_identity<GrillSideState>);

class Meat : public engine::net::NetworkBehaviour {
public:
    enum class Side : int32_t { A = 0, B = 1, Max = 2 };
    enum class Grade : int32_t {
        Grade_Raw = 0,
        Grade_Rare = 1,
        Grade_OK = 2,
        Grade_Perfect = 3,
        Grade_Burn = 4
    };
    enum class Area : int32_t { None = 0, Pan = 1, Eat = 2 };

    static constexpr float DRAG_Y = 0.1f;    // m a held piece is pulled back toward the camera
    static constexpr float PAN_Y = -0.035f;  // m: a piece lying on the grate
    static constexpr float DefaultPanSnapDuration = 0.15f;
    static constexpr float AreaRayHeight = 1.0f;
    static constexpr float EatArcHeight = 0.1f;
    static constexpr int perfect_level = 4;
    static constexpr float DroppedVanishDelay = 0.8f;
    static constexpr float DroppedVanishDuration = 0.3f;
    static constexpr float TableEdgeInset = 0.1f;

    // ---- Template data ----
    int type = 0;
    bool isLemon = false;
    // Slot 1 shows side A, slot 0 side B.
    engine::Ref<engine::MeshRenderer> meshRenderer;
    // The look of a side by level; entry 5 is the burnt look.
    std::vector<std::shared_ptr<engine::Material>> materials;
    bool allow_return_to_dish = true;
    bool can_control_default = true;
    int score_burn = -10;
    int perfect_bonus = 0;
    std::array<int, 5> score_lv{0, 0, 0, 30, 40};
    std::vector<float> grill_step{1.0f, 2.5f, 5.0f, 7.0f, 9.0f};
    std::vector<float> grill_step_endless{1.0f, 2.5f, 5.0f, 10.0f, 20.0f};
    std::array<float, 5> grill_back_side{0.2f, 0.2f, 0.2f, 0.2f, 0.0f};
    bool is_burn_resist = false;
    int current_eat_pos_id = 0;
    // Set by the hands when a headset player handles the piece.
    bool vrPlacement = false;

    // ---- Events shared by every piece ----
    static engine::Event<>& OnCreate();
    static engine::Event<>& OnDone();
    static engine::Event<Meat*, int>& Eaten();

    // ---- Properties ----
    int MeatType() const { return type; }
    bool IsLemon() const { return isLemon; }
    engine::MeshRenderer* SurfaceRenderer() const { return meshRenderer.Get(); }
    bool IsOnPan() const { return CurrentArea() == Area::Pan; }
    int MoveStateValue() const { return moveState.Get(); }
    int SideValue() const { return side.Get(); }
    bool IsControllable() const { return canControl.Get(); }
    bool IsBurnt() const { return isBurn.Get(); }
    Area CurrentArea() const { return static_cast<Area>(area.Get()); }
    const std::vector<GrillSideState>& GrillSides() const { return grillSides.Items(); }
    engine::Vec3 OrgPosition() const { return orgPosition.Get(); }
    float GrillProgress(Side s) const { return grillProgress[static_cast<size_t>(s)]; }
    Grade CurrentGrade() const;
    bool IsNetworkSpawned() const { return IsSpawned(); }
    bool IsStandalone() const;
    bool HasAuthority() const { return HasSimulationAuthority(); }
    bool HasSimulationAuthority() const { return !IsNetworkSpawned() || IsServer(); }
    static bool IsTimeManagerPaused();

    // ---- Set-up ----
    // Right after a dish made the piece: it starts in the player's grip.
    void Setup(bool isEndress, bool allowReturnToDish);
    void InitializeStandalone();

    static Grade EvaluateGrade(int levelA, int levelB, bool burnt);
    void burn();

    // ---- Shared state, written on the authority only ----
    void SetGrillSide(int index, GrillSideState state);
    void SetBurn(bool value);
    void SetSide(Side value);
    void SetMoveState(MoveState value);
    void SetArea(Area value);

    // Finishes the piece: the end of every piece.
    void Done();

    // ---- Handling, on the authority ----
    void StartMove();
    void EndMove();
    // The drag step: the cursor's screen position, and whether the hold has moved past a click.
    void UpdatePosition(engine::Vec3 screenPosition, bool isHoldMeatMoved);
    void Flip();

    // ---- For the headset hands ----
    void SetVRPlacement(bool value) { vrPlacement = value; }
    void RequestStayPutOnRelease() { stayPutOnNextNoneArea = true; }
    void RequestStayPutOnRelease(engine::Vec3 surfacePoint);
    bool RequestEatOnRelease(int eatPosId);
    bool ShouldVanishWhenDropped() const { return vrPlacement && IsStandalone(); }
    void FinishFlipNow();
    void CancelFlipY();
    void RebaseRotation();
    static bool IsAboveTable(engine::Vec3 position);
    float GetPanSnapY() const;
    static bool ShouldPlayFlipSizzle(int moveStateValue, int areaValue);

    // How fast pieces settle onto the grate; the headset's online set-up changes it.
    static float PanSnapDuration();
    static int SetPanSnapDurationOverride(float duration);
    static void ClearPanSnapDurationOverride(int token);
    static void ResetPanSnapDurationOverride();

    // The area under the piece now, as the release would see it.
    void UpdateArea();

protected:
    void OnCreated() override;
    void OnStep() override;
    void OnStartServer() override;
    void OnStartClient() override;
    void OnStopClient() override;

private:
    void OnGrillSideChanged(int index, bool added, const GrillSideState* previous,
                            const GrillSideState& next);
    void OnBurnChanged(bool next);
    void OnSideChanged(Side next);
    void OnMoveStateChanged(MoveState next);

    void CookSide(Side which, float rate, float dt);
    void ShowMaterial(Side which, int level);
    void ExecuteArea();
    void ReturnToOrigin();
    bool TryDropInPlace();
    void DropTo(engine::Vec3 from, float surfaceY, float bottom);
    void BeginDroppedVanish(float dropDuration);
    void OnEat();
    void ScoreAndReport();
    void PlaySizzleOnce();
    void CancelTween(int& id);
    float GetBottomOffset() const;
    static std::optional<float> TryGetTableSurface(engine::Vec3 origin);
    static std::optional<std::pair<engine::Vec3, float>> TryClampToTable(engine::Vec3 position);

    void InitializeSides();

    // Shared state: the host writes it and every peer presents it; single play calls the handlers itself.
    engine::net::SyncList<GrillSideState> grillSides{this, 0};
    engine::net::SyncVar<bool> canControl{this, 1, true};
    engine::net::SyncVar<int32_t> moveState{this, 2, static_cast<int32_t>(MoveState::Wait)};
    engine::net::SyncVar<int32_t> side{this, 3, static_cast<int32_t>(Side::A)};
    engine::net::SyncVar<int32_t> area{this, 4, static_cast<int32_t>(Area::None)};
    engine::net::SyncVar<bool> isBurn{this, 5, false};
    engine::net::SyncVar<engine::Vec3> orgPosition{this, 6};
    std::vector<int> handlerIds;

    std::array<float, 2> grillProgress{0.0f, 0.0f};
    bool hasStartedGrilling = false;
    int tweenId_Flip = -1, tweenId_FlipY = -1, tweenId_Done = -1, tweenId_PanSnap = -1, tweenId_Drop = -1;
    int appliedSide = 0;
    engine::Quat baseLocalRotation = engine::Math::Identity;
    engine::Quat flipTargetLocalRotation = engine::Math::Identity;
    int64_t lastSizzleFrame = -1;
    float panSnapY = 0.0f;
    bool hasPanSnapY = false;
    bool stayPutOnNextNoneArea = false;
    std::optional<engine::Vec3> releaseSurfacePoint;
    std::optional<int> eatOnReleasePosId;
    bool isStandaloneInitialized = false;
    bool eaten = false;

    static inline std::optional<float> panSnapDurationOverride;
    static inline int panSnapDurationOverrideGeneration = 0;
};

}  // namespace qz
