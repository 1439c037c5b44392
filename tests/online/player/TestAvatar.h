// A networked player avatar with its head and hand anchors and nothing else, for tests of what reads or
// drives an avatar, and the roster's answers that such an avatar asks for.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/NetworkTemplates.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "online/player/PlayerAvatarSync.h"
#include "tests/engine/replication/NetworkFixture.h"

namespace qz::testing {

inline constexpr const char* TestAvatarAddress = "test/PlayerAvatar";

// Registers such an avatar under `address`, as a template the network can spawn.
inline void RegisterTestAvatar(const char* address) {
    using namespace engine;
    Template::Register(address, [](Object* parent) -> Object& {
        Object& o = Object::Create("PlayerAvatar", parent);
        o.AddComponent<net::NetworkObject>();
        auto& sync = o.AddComponent<PlayerAvatarSync>();
        sync.headAnchor = &Object::Create("HeadAnchor", &o).GetTransform();
        sync.handLAnchor = &Object::Create("HandLAnchor", &o).GetTransform();
        sync.handRAnchor = &Object::Create("HandRAnchor", &o).GetTransform();
        return o;
    });
    net::NetworkTemplates::Register(address);
}

// Spawns the avatar registered under `address` on the host's `server`, given to client `owner` (to
// nobody where it is below zero) and set to `seat` and `name` (left unset where the seat is below zero).
inline PlayerAvatarSync& SpawnTestAvatar(engine::net::ServerManager& server, const char* address, int owner,
                                         int seat, const std::string& name) {
    engine::Object& o = engine::net::NetworkTemplates::Instantiate(address);
    auto& sync = *o.GetComponent<PlayerAvatarSync>();
    if (seat >= 0) sync.ConfigureServerProfile(seat, name);
    EXPECT_TRUE(server.Spawn(o, owner >= 0 ? server.FindClient(owner) : nullptr));
    return sync;
}

// Has the roster confirm one player: `connection`, at `seat` under `name`; every other connection is
// nobody it knows.
inline void ConfirmPlayer(int32_t connection, int seat, const std::string& name) {
    PlayerAvatarSync::TryGetConfirmedOnlinePlayer = [=](int32_t asked, int& seatOut, std::string& nameOut) {
        if (asked != connection) return false;
        seatOut = seat;
        nameOut = name;
        return true;
    };
}

// Has the roster confirm every connection that `seats` holds, at its seat there, named by `name` from
// the seat. The map is read at each question, so a test may fill it once its peers have connected.
template <typename Name>
void ConfirmSeats(const std::map<int, int32_t>& seats, Name name) {
    PlayerAvatarSync::TryGetConfirmedOnlinePlayer = [&seats, name](int32_t connection, int& seat,
                                                                   std::string& nameOut) {
        auto it = seats.find(connection);
        if (it == seats.end()) return false;
        seat = it->second;
        nameOut = name(seat);
        return true;
    };
}

// A test network with the avatar registered under `TestAvatarAddress`, whose roster goes with the test.
class AvatarNetworkTest : public engine::net::testing::NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        RegisterTestAvatar(TestAvatarAddress);
    }
    void TearDown() override {
        PlayerAvatarSync::TryGetConfirmedOnlinePlayer = nullptr;
        NetworkTest::TearDown();
    }
    PlayerAvatarSync& SpawnAvatar(engine::net::testing::Peer& host, int owner, int seat,
                                  const std::string& name) {
        return SpawnTestAvatar(host->Server(), TestAvatarAddress, owner, seat, name);
    }
};

}  // namespace qz::testing
