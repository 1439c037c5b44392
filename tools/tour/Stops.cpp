#include "tools/tour/Stops.h"

#include "tests/play/GamePlayer.h"

namespace qz::tour {

const std::vector<Stop>& Stops() {
    static const std::vector<Stop> stops = {
        {"table-free",
         [](Context& c) {
             c.player.Load("GameFree");
             c.player.RunFor(2.0);
         }},
    };
    return stops;
}

}  // namespace qz::tour
