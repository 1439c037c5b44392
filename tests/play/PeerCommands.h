// The commands a scripted player of an online table takes on its standard input, a line each, and what
// it answers; the list is in OnlinePeer.h.
#pragma once

#include <cmath>
#include <string>

#include "engine/core/Math.h"

namespace qz {
class Meat;
}

namespace qz::play {

class OnlinePeer;

class PeerCommands {
public:
    explicit PeerCommands(OnlinePeer& peer);
    void Run(const std::string& command);

private:
    void JoinSilently(const std::string& room);
    void Measure(double seconds, bool moving);
    // On a host: keeps the battle's clock from running out while the test plays through a busy machine.
    void HoldTheClock() const;

    // Watches how far from the tool's tip of its player's hand, as this peer shows the hand, each piece
    // that another player holds is shown, over the frames in which neither moves.
    void WatchHeldPieces();

    OnlinePeer& peer;
    bool holdingClock = false;
    struct HeldWatch {
        bool on = false;
        float farthest = 0.0f;
        int stillFrames = 0;
        const Meat* piece = nullptr;
        double heldSince = 0, stillSince = 0;
        engine::Vec3 lastTip{NAN}, lastPiece{NAN};
    } heldWatch;
    int lostHandler = -1;
};

}  // namespace qz::play
