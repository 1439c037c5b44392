// Gives every player avatar of the scene its visible model: resolves the avatar id, loads the model under
// the player avatar, seats and rigs it, and places the player avatar on its seat. A newer request for the
// same player avatar always wins over an older one still loading; a model that fails to load falls back
// to the default avatar once. Runs the same on every peer; only the local player's own model is hidden,
// and on a flat screen the models of diners seated behind the shared table camera, which would otherwise
// stand between that camera and the grill.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "online/avatars/AvatarLoader.h"
#include "online/avatars/FreeMultiStage.h"

namespace qz {

class PlayerAvatarSync;

class AvatarSystem final : public engine::Component {
public:
    static constexpr const char* DefaultAvatarId = "builtin/00";

    // ---- Scene data ----
    std::shared_ptr<const avatar::AvatarCatalog> catalog;
    std::shared_ptr<engine::AnimatorController> sittingController;
    float targetHeadHeight = 1.3f;  // m above the root that every model is scaled to
    engine::Ref<FreeMultiStage> stage;

    // Raised by the avatar-sharing client once a shared file for the id is stored and registered.
    static inline engine::Event<const std::string&> AvatarAvailable;

    float TargetHeadHeight() const { return targetHeadHeight; }
    engine::Task<> LoadAndAttachAsync(engine::Ref<PlayerAvatarSync> avatar, std::string avatarId,
                                      int generation);
    int BumpGeneration(PlayerAvatarSync& avatar);
    void PlaceAtSeat(PlayerAvatarSync& avatar);

    void OnAvatarSpawned(PlayerAvatarSync& avatar);
    void OnAvatarDespawned(PlayerAvatarSync& avatar);
    void OnAvatarIdChanged(PlayerAvatarSync& avatar);
    void OnSeatIndexChanged(PlayerAvatarSync& avatar);
    void OnAvatarAvailable(const std::string& avatarId);

    // The model attached to a player avatar now, or null.
    avatar::AvatarInstance* LoadedVisual(const PlayerAvatarSync& avatar) const;
    static AvatarSystem* ForScene(const engine::Scene* scene);

    // Whether a diner seated at `seatPosition` sits behind `camera`: its body would fill the lower part of
    // that camera's view of the table. Diners beside or ahead of the camera are not.
    static bool SitsBehindCamera(const engine::Transform& camera, const engine::Vec3& seatPosition);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateStep() override;

private:
    struct PerAvatar {
        engine::Ref<PlayerAvatarSync> avatar;
        int generation = 0;
        avatar::AvatarInstancePtr visual;
        int idHandler = 0, seatHandler = 0;
        bool hiddenFromView = false;  // its model's renderers are off because it blocks the table camera
    };
    std::unordered_map<const void*, PerAvatar> entries;  // by the player avatar's identity
    int spawnedHandler = 0, despawnedHandler = 0, availableHandler = 0;
};

}  // namespace qz
