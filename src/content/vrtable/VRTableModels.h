// The models of the headset table's own props, registered under their "VR/" addresses: the heat box,
// the bin, the lemon piece that the lemon dish gives, and the two hand tools.
#pragma once

namespace qz::content {

inline constexpr const char* TrashCanTemplateAddress = "VR/TrashCan";
inline constexpr const char* TongsTemplateAddress = "VR/Tongs";
inline constexpr const char* ChopsticksTemplateAddress = "VR/Chopsticks";

void RegisterVRTableTemplates();

}  // namespace qz::content
