// Peers on a test network that share one match timer: the template every peer spawns it from, with a
// gauge to fill, and the tag the timer's own lookups find.
#pragma once

#include "tests/engine/replication/NetworkFixture.h"

namespace qz::engine::net::testing {

class TimerNetworkFixture : public NetworkTest {
protected:
    static constexpr const char* TimerAddress = "test/GameTimer";

    void SetUp() override;
};

}  // namespace qz::engine::net::testing
