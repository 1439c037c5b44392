/*
 * Shows the object, steps its label through 3, 2 and 1 on the scaled clock and hides it again,
 * each wait tied to the destroy token.
 */
#include "match/hud/CountDown.h"

#include <string>

#include "engine/scene/Object.h"

namespace qz {

using namespace engine;

Task<> CountDown::ShowAsync() {
    const CancellationToken token = DestroyToken();
    if (text) text->SetText(" ");
    GetObject().SetActive(true);
    co_await Delay(0.5f, Clock::Scaled, token);
    for (int n = 3; n >= 1; --n) {
        if (text) text->SetText(std::to_string(n));
        co_await Delay(1.0f, Clock::Scaled, token);
    }
    GetObject().SetActive(false);
}

}  // namespace qz
