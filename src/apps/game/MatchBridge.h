// Hands the match what the application owns: the tuning table and the no-burn rule of the player's
// settings.
#pragma once

namespace qz::apps {

void InstallMatchServices();

}  // namespace qz::apps
