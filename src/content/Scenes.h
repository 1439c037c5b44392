// Registers every scene of the game under its name, with the builders that make it.
#pragma once

namespace qz::content {

void RegisterScenes();

}  // namespace qz::content
