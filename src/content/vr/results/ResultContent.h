// The models that end a headset match, loaded by address: the LED leaderboard that comes down from the
// ceiling ("VR/LEDLeaderboard") and the stand with the Replay and Title buttons ("VR/ResultButtons").
#pragma once

namespace qz::content {

void RegisterResultTemplates();

}  // namespace qz::content
