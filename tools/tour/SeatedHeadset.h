// The scripted headset that the tour's mini-game and guest stops play in: put on before the game
// starts, so that it starts as in a headset, and its hands placed by where their tool tips should be.
#pragma once

#include "engine/core/Math.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrDevice.h"
#include "tools/tour/Stops.h"

namespace qz::tour::seated {

// Eyes of `eyes` pixels that draw nothing of their own (the head camera draws the picture), at a
// seated head's height, looking `look`.
void PutOn(engine::IVec2 eyes = {64, 64}, engine::Quat look = engine::Math::Identity);
// Undoes PutOn after the picture.
void TakeOff();
engine::xr::ScriptedDriver& Headset();
void PlaceTip(engine::xr::Hand hand, engine::Vec3 tip, engine::Quat rotation);
// The hands held low before the chest, out of the view.
void RestHands();
// Puts the headset on, starts the application and plays `scene` until its table is up.
void Open(Context& c, const char* scene);
// Takes a piece from the beef dish and throws it up at what stands ahead, `aside` and `rise` a frame
// to the right and upward; returns as the piece leaves the hand.
void ThrowFromDish(Context& c, float aside, float rise);

}  // namespace qz::tour::seated
