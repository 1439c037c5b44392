/*
 * Runs the service program and forks the players that connect to it, joined by the port
 * StartServer stores: a player copies that port when created, so the service has to be up first.
 */
#include "tests/play/PeerProcesses.h"

#include "tests/play/OnlinePeer.h"

namespace qz::play {

void PeerProcesses::StartServer(uint16_t at) {
    server = std::make_unique<ChildProcess>();
    port = StartServiceProgram(*server, folder.Path() / "service", at);
    ASSERT_NE(port, 0) << server->Seen();
}

std::unique_ptr<ChildProcess> PeerProcesses::Player(const std::string& name, bool headset, float timeScale,
                                                    bool draw) {
    auto process = std::make_unique<ChildProcess>();
    OnlinePeerOptions options{port, folder.Path() / name, name, timeScale};
    options.headset = headset;
    options.draw = draw;
    process->Fork([options] {
        OnlinePeer peer(options);
        return peer.Serve();
    });
    ExpectLine(*process, "^started$");
    return process;
}

std::string PeerProcesses::Room(ChildProcess& host) {
    const std::string line = ExpectLine(host, "^room \\d{5}$");
    // Cuts off "room " and its space, five characters: "room 40718" gives "40718".
    return line.size() > 5 ? line.substr(5) : "";
}

}  // namespace qz::play
