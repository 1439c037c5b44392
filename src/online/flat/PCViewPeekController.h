// The overview peek of a flat PC player at an online table: a toggle (Tab, the right mouse button or L)
// to a camera behind and above the player's own seat that shows the whole table, every diner's avatar
// (the player's own included) with a name tag, and their tools. While it shows, the player's cursor is
// frozen and presses nothing; leaving restores everything, and a press still held when leaving stays
// away from the table until it is let go.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "match/cursor/Cursor.h"

namespace qz {

class PlayerAvatarSync;
class FixedViewAvatarDriver;
class Beer;
class PCFirstPersonRig;

class PCViewPeekController final : public engine::Component {
public:
    float overviewDistance = 2.1f;  // m behind the seat's line
    float overviewHeight = 1.35f;
    float overviewLookHeight = 0.0f;
    float overviewFov = 60.0f;
    float lookLimitYaw = 10.0f, lookLimitPitch = 6.0f;
    float nameTagHeight = 0.28f;     // m above the head anchor
    float nameTagClearance = 0.12f;  // m above the top of the avatar

    // Whether a peek is showing now.
    static inline bool IsPeekActive = false;

    // Holds the frozen cursor where it was, pressing nothing.
    class PeekHoldInputSource final : public ICursorInputSource {
    public:
        engine::Vec3 frozenNormalized{0.5f, 0.5f, 0.0f};
        void Poll(Cursor::PollData& data) override;
    };

    void Initialize(PlayerAvatarSync* avatar, FixedViewAvatarDriver* driver, float tableHeight);
    bool IsPeeking() const { return isPeeking; }
    bool ReleaseGateActive() const { return releaseGateActive; }
    engine::Camera* PeekCamera() const { return peekCamera.Get(); }
    size_t NameTagCount() const { return nameTags.size(); }
    // The cursor mapping while peeking: a table point seen by the fixed camera, shown where the peek sees it.
    engine::Vec3 MapCursorToPeekScreen(engine::Vec2 normalized) const;

protected:
    void OnStep() override;
    void OnLateStep() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    struct NameTagEntry {
        engine::Ref<engine::WorldLabel> text;
        std::vector<engine::Ref<engine::Renderer>> renderers;
        engine::Ref<PlayerAvatarSync> avatar;
    };

    bool CanPeek() const;
    void TryEnterPeek();
    void ExitPeek();
    void EnsureRig();
    void ReconcilePeekOverlays();
    void CreateNameTag(PlayerAvatarSync& avatar);
    static bool AnyPressHeld();
    static void RefreshAllCursors();
    void HideBeer();
    void RestoreBeer();

    engine::Ref<PlayerAvatarSync> sync;
    engine::Ref<FixedViewAvatarDriver> fixedDriver;
    float tableHeight = 0.1f;
    int ownSeatIndex = -1;
    bool desiredPeeking = false, isPeeking = false;
    engine::Ref<engine::Camera> fixedCamera;
    engine::Ref<engine::Object> rigRoot;
    engine::Ref<engine::Camera> peekCamera;
    engine::Ref<PCFirstPersonRig> rig;
    engine::Ref<Cursor> localCursor;
    // The beer mug stands between the overview camera and the grill: hidden, and deaf to its button.
    engine::Ref<Beer> beer;
    bool beerSearched = false;
    std::vector<engine::Ref<engine::Renderer>> beerRenderers;
    std::vector<bool> beerRendererPrevEnabled;
    bool didSuppressBeerInput = false;
    bool didLockOsCursor = false, prevLockState = false, prevCursorVisible = true;
    bool didSetInputSource = false, releaseGateActive = false;
    PeekHoldInputSource holdSource;
    std::unordered_map<const void*, NameTagEntry> nameTags;
    double nextOverlayReconcileTime = 0;
    bool didWarnMissingSeatedRig = false;
    std::function<engine::Vec3(engine::Vec2)> peekWorldMapper;
    bool mapperInstalled = false;
};

}  // namespace qz
