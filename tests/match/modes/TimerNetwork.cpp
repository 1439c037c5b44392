/*
 * Registers a spawnable timer template, complete with a gauge image, and the tagged root object
 * before each timer test.
 */
#include "tests/match/modes/TimerNetwork.h"

#include "engine/ui/Graphic.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameTimer.h"

namespace qz::engine::net::testing {

void TimerNetworkFixture::SetUp() {
    NetworkTest::SetUp();
    GameDeltaTime::IsPause = false;
    Template::Register(TimerAddress, [](Object* parent) -> Object& {
        Object& o = Object::Create("GameTimer", parent);
        o.AddComponent<NetworkObject>();
        auto& timer = o.AddComponent<GameTimer>();
        // The gauge is created as the timer's child, and the tests reach it there through
        // Child(0).
        timer.uiParam.imageTimeGauge = Ref<Image>(Object::Create("Gauge", &o).AddComponent<Image>());
        return o;
    });
    NetworkTemplates::Register(TimerAddress);
    Object::Create("TimerRoot").SetTag("game_timer");
}

}  // namespace qz::engine::net::testing
