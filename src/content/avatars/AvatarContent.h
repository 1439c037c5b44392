// The avatars as the game ships them: seven seated figures built from the baked skeleton and meshes, the
// seated pose as an animation, the catalogue that names them, the networked player avatar with its
// anchors and tools, and the seats and avatar system of an online table.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Object.h"
#include "online/avatars/AvatarRegistry.h"
#include "online/avatars/AvatarSystem.h"
#include "online/avatars/FreeMultiStage.h"

namespace qz::content {

inline constexpr int BuiltInAvatarCount = 7;
inline constexpr const char* PlayerAvatarTemplateAddress = "online/player_avatar";
inline constexpr float SeatAnchorHeight = -0.15f;  // m: the seat's surface

std::string AvatarModelAddress(int index);
// The model templates and the player avatar template.
void RegisterAvatarTemplates();
std::shared_ptr<const avatar::AvatarCatalog> BuiltInAvatarCatalog();
std::shared_ptr<engine::AnimatorController> SeatedController();

// Seat anchors for a table of `playerNum` (2 to 4), by seat index, on the seats' surfaces facing the table.
engine::Vec3 SeatPosition(int playerNum, int seat);
FreeMultiStage& AddFreeMultiStage(int playerNum);
AvatarSystem& AddAvatarSystem(FreeMultiStage* stage);
// Everything an online table needs for its diners: the seats, the avatar system and the flat players'
// set-up. In single play none of it does anything.
void AddOnlineAvatars(int playerNum);

}  // namespace qz::content
