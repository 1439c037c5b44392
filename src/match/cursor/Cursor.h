// A player's pair of chopsticks on the screen. Each frame it reads a pointer position and a press, and
// turns a press into taking a new piece from a dish, taking a piece already on the table, or clicking a
// vegetable; it drags the held piece after the pointer, puts it down on release, flips it on a quick
// click, and hands a headset throw to the throw launcher. Other devices drive it through an input source.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/replication/RemoteCall.h"
#include "engine/replication/SyncVar.h"
#include "engine/ui/Graphic.h"
#include "match/meat/Meat.h"
#include "match/vr/VRGrabRequest.h"

namespace qz {

class Dish;
class Veggy;

class Cursor : public engine::net::NetworkBehaviour {
public:
    static constexpr float DRAG_TIME = 0.22f;         // s: a release this soon after taking flips
    static constexpr float DRAG_PLAY_RANGE = 100.0f;  // squared pixels a click may move
    static constexpr float PositionSendIntervalSeconds = 0.05f;
    static constexpr float PositionSendEpsilonSqr = 0.000001f;
    static constexpr float MaxThrowOriginDistance = 1.0f;  // m
    static constexpr float MaxThrowSpeed = 12.0f;          // m/s

    // What an input source fills in each frame.
    class PollData {
    public:
        engine::Vec3 mousePosition{0.0f};  // pixels of this device
        bool isPress = false;
        bool isLeftHand = false;
        bool isVRGrab = false;
        bool grabAttachStarted = false;
        VRGrabRequest vrGrabRequest;
        engine::Vec3 throwVelocity{0.0f};
        engine::Vec3 throwOrigin{0.0f};
    };

    struct PressPickResult {
        Dish* dish = nullptr;
        Veggy* veggy = nullptr;
        Meat* meat = nullptr;
        engine::Vec3 hitPoint{0.0f};
        engine::Ray ray;
    };

    // ---- Scene data ----
    std::function<void(std::string_view)> textName;  // the name label, when the scene has one
    engine::Ref<engine::Image> imageCursor;
    // The chopstick pictures by skin: neutral and pressed.
    std::function<engine::Sprite(int chopStickId, bool pressed)> sprites;

    // ---- Hooks ----
    static inline std::function<engine::Vec3(engine::Vec2)> WorldMapper;
    static inline std::function<bool(Meat&, engine::Vec3 velocity, engine::Vec3 origin, int owner)>
        ThrowLauncher;

    void InitializeStandalone();
    void SetEndress() { isEndress = true; }
    void SetInputSource(class ICursorInputSource* source) { inputSource = source; }
    class ICursorInputSource* InputSource() const { return inputSource; }
    void SetName(const std::string& name);
    void RequestFlipHeldMeat();
    void SetOverlayVisible(bool visible);
    void RefreshDisplay();

    engine::Vec3 DisplayedNormalizedPosition() const { return displayed; }
    bool IsPressingLocal() const { return prevPress; }
    bool IsPressSynced() const { return isPress.Get(); }
    bool IsLeftHandLocal() const { return pressedLeftHand; }
    bool IsLeftHandSynced() const { return isLeftHand.Get(); }
    bool IsHoldingMeat() const { return HoldMeatObject() != nullptr; }
    bool CanAttachHeldMeat() const { return !vrGrabInput.Get() || grabAttachStarted.Get(); }
    Meat* HoldMeatObject() const;
    bool HasAuthority() const { return !IsSpawned() || IsOwner(); }
    const std::string& PlayerName() const { return playerName.Get(); }
    engine::Vec3 Position() const { return position.Get(); }

    // ---- Rules ----
    static engine::Vec3 NormalizeInputPosition(engine::Vec3 screenPosition);
    static engine::Vec3 SanitizeNormalizedPosition(engine::Vec3 normalized);
    static engine::Vec3 NormalizedToScreenPosition(engine::Vec3 normalized);
    static bool IsFiniteVector(engine::Vec3 v);
    static std::string SanitizePlayerName(const std::string& value);
    static bool TryPickPressTarget(engine::Vec3 rawScreenPos, PressPickResult& result);
    static bool TryPickVRPressTarget(engine::Vec3 screenPos, const VRGrabRequest& request,
                                     const engine::Scene* scene, PressPickResult& result,
                                     bool requireSpawnedMeat);
    static bool SanitizeThrow(engine::Vec3 velocity, engine::Vec3 origin, engine::Vec3 meatPosition,
                              engine::Vec3& safeVelocity, engine::Vec3& safeOrigin);
    // Where a dragged piece is held for a pointer at `screen` (pixels), as the drag puts it; none off the
    // table.
    static std::optional<engine::Vec3> HeldPointAt(engine::Vec3 screen);

    // The player's saved chopstick skin and nickname; set by the application before the cursor starts.
    static inline int savedChopStickId = 0;
    static inline std::string nickName;

    // Applies one press change as the authority does (the frame step calls it in single play).
    void ApplyGrabInput(engine::Vec3 norm, bool pressed, bool isLeft, bool isVRGrab, bool attachStarted,
                        const VRGrabRequest& request);
    void ApplyPositionUpdate(engine::Vec3 norm);
    void ReleaseHeldMeat();

protected:
    void OnStep() override;
    void OnDestroyed() override;
    void OnStartClient() override;
    void OnStopClient() override;
    void OnStopServer() override;

private:
    // The owner's calls to the host, and the host's to the owner.
    void SetNameServerRpc(std::string requestedName);
    void SetChopStickIdServerRpc(int32_t requestedChopStickId);
    void RequestFlipServerRpc();
    void UpdatePositionServerRpc(engine::Vec3 normalizedPos);
    void SetPressServerRpc(engine::Vec3 normalizedPos, bool pressed, bool isLeft, bool isVRGrab,
                           bool attachStarted, VRGrabRequest request, engine::Vec3 throwVelocity,
                           engine::Vec3 throwOrigin);
    void PlayVeggyClickTargetRpc();
    void SetHoldMeat(Meat* meat);
    void ShowPointerAgain();
    bool Drives() const { return !IsSpawned() || IsOwner(); }

    void InitializeCore();
    void PollInput();
    void UpdateLocalDisplay(engine::Vec3 norm);
    static engine::Vec3 DisplayPoint(engine::Vec3 norm);
    void UpdateCursorSprite();
    void ApplyPress(engine::Vec3 norm, bool pressed, bool isLeft, const VRGrabRequest& request);

    // Shared state: the host writes it and every peer draws it.
    engine::net::SyncVar<engine::Vec3> position{
        this,
        0,
        engine::Vec3(0.5f, 0.5f, 0.0f),
        {engine::net::Channel::Unreliable, PositionSendIntervalSeconds}};
    engine::net::SyncVar<engine::net::NetworkObjectRef> holdMeat{this, 1};
    engine::net::SyncVar<std::string> playerName{this, 2, std::string()};
    engine::net::SyncVar<bool> isPress{this, 3};
    engine::net::SyncVar<int32_t> chopStickId{this, 4};
    engine::net::SyncVar<bool> isLeftHand{this, 5};
    engine::net::SyncVar<bool> vrGrabInput{this, 6};
    engine::net::SyncVar<bool> grabAttachStarted{this, 7};

    engine::net::ServerCall<&Cursor::SetNameServerRpc> setNameCall{this, 0};
    engine::net::ServerCall<&Cursor::SetChopStickIdServerRpc> setChopStickIdCall{this, 1};
    engine::net::ServerCall<&Cursor::RequestFlipServerRpc> requestFlipCall{this, 2};
    engine::net::ServerCall<&Cursor::UpdatePositionServerRpc> updatePositionCall{
        this, 3, engine::net::Channel::Unreliable};
    engine::net::ServerCall<&Cursor::SetPressServerRpc> setPressCall{this, 4};
    engine::net::OwnerCall<&Cursor::PlayVeggyClickTargetRpc> veggyClickCall{this, 5};
    std::vector<int> handlerIds;
    bool hasSentPosition = false;
    float nextPositionSendTime = 0;
    engine::Vec3 lastSentPosition{0.0f};

    engine::Vec3 displayed{0.5f, 0.5f, 0.0f};
    engine::Vec3 holdPositionScreen{0.0f};
    float holdTime = -1000.0f;
    bool initialized = false;
    bool isStandalone = false;
    bool isEndress = false;
    PollData pollData;
    bool prevPress = false;
    bool previousAttachStarted = false;
    bool pressedLeftHand = false;
    class ICursorInputSource* inputSource = nullptr;
    engine::Vec3 pendingThrowVelocity{0.0f};
    engine::Vec3 pendingThrowOrigin{0.0f};

    static inline std::array<engine::Ref<engine::Collider>, 16> colliders;
};

// Another device driving the cursor: fills in the poll record each frame.
class ICursorInputSource {
public:
    virtual ~ICursorInputSource() = default;
    virtual void Poll(Cursor::PollData& data) = 0;
};

// A marker: a scene that holds an active one handles meat directly (the headset hands), so single play
// makes no cursor.
class IDirectMeatInteractor {
public:
    virtual ~IDirectMeatInteractor() = default;
};

}  // namespace qz
