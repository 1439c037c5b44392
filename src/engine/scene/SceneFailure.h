// Why a scene could not be built, for the program around the frame loop to tell the player.
#pragma once

#include <optional>
#include <string>

namespace qz::engine {

// Why the last scene that could not be built failed (a missing or damaged file, named), once: the scene
// stands as far as it was built. Nothing when every scene built whole since the last call.
std::optional<std::string> TakeSceneBuildFailure();

}  // namespace qz::engine
