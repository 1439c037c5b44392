// The commands a scripted player of an online table takes on its standard input, a line each, and what
// it answers; the list is in OnlinePeer.h.
#pragma once

#include <string>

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

    OnlinePeer& peer;
    bool holdingClock = false;
    int lostHandler = -1;
};

}  // namespace qz::play
