// What a player of an online table would see, as lines on the standard output, each time it changes: the
// scene, the status line, its seat, the players, the pieces of meat in the scene, the online result,
// another player seen eating; and every piece eaten, grilled done or thrown into a face.
#pragma once

#include <map>
#include <string>

namespace qz::play {

class OnlinePeer;

class PeerReports {
public:
    explicit PeerReports(OnlinePeer& peer);
    // After each frame: the lines of whatever changed.
    void AfterFrame();

private:
    void Reactions();

    OnlinePeer& peer;
    std::map<int, bool> reacting;  // by seat: another player seen eating
    std::string lastScene, lastStatus, lastResult, lastPlayers;
    int lastMeats = -1, lastSeat = -1;
    bool lastReady = false;
    const void* lastManager = nullptr;
};

}  // namespace qz::play
