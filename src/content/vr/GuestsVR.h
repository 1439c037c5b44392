// The best-friend table in the headset: the three guests across the table, their chairs, and the order
// display that each guest's bubble copies.
#pragma once

#include <memory>

#include "engine/scene/Template.h"

namespace qz::content {

// The order display of one guest: "Meat_Icon", "OrderGauge_Main" and the paper "Bg", its tail drawn
// upward, within 300 x 300.
std::shared_ptr<engine::Template> GuestOrderBubbleTemplate();
// Seats the guests when the scene being built is the best-friend table.
void AddBestFriendGuestsVR();

}  // namespace qz::content
