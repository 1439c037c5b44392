// The models the headset's wall displays load by address: the match monitor ("VR/WallMonitor"), the
// throwing games' LED scoreboard ("VR/LEDScoreboard"), the two guide posters ("VR/GuidePoster",
// "VR/GuidePosterWide") with their icon material ("VR/GuidePosterIcon"), and the sliding rail
// ("VR/PosterRail"). Each faces +z with its back on the wall at z = 0.
#pragma once

namespace qz::content {

void RegisterWallTemplates();

}  // namespace qz::content
