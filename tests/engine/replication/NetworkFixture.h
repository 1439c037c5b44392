// Peers for tests: each is a persistent object with a network manager and a test transport, all on one
// in-memory network, in one process. A remote client's copies of spawned objects live in the same scene
// as the server's; tests reach them through the client's object table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestTransport.h"
#include "engine/core/Log.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkTemplates.h"
#include "engine/replication/RemoteCall.h"
#include "engine/replication/SyncList.h"
#include "engine/replication/SyncVar.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

namespace qz::engine::net::testing {

// A networked thing with one of everything, that writes down what it hears.
class Piece : public NetworkBehaviour {
public:
    void Poke(int32_t by, const ConnectionPtr& sender) {
        pokes += by;
        pokeLog.push_back(by);
        lastSender = sender ? sender->ClientId() : -2;
    }
    void Announce(std::string text) { announcements.push_back(std::move(text)); }
    void Whisper(int32_t value) { whispers.push_back(value); }

    SyncVar<int32_t> level{this, 0};
    SyncVar<Vec3> pointer{this, 1, Vec3(0), {Channel::Unreliable, 0.05f}};
    SyncList<int32_t> sides{this, 2};
    SyncVar<NetworkObjectRef> held{this, 3};
    SyncVar<std::string> label{this, 4, "start"};
    SyncVar<float> clock{this, 5, 0.0f, {.latestOnly = true}};
    ServerCall<&Piece::Poke> poke{this, 0};
    ObserversCall<&Piece::Announce> announce{this, 1};
    OwnerCall<&Piece::Whisper> whisper{this, 2};

    static inline int32_t startLevel = 0;
    static inline int serverStops = 0;  // outlives the pieces
    int pokes = 0, lastSender = -1, clientStarts = 0, clientStops = 0;
    std::vector<std::string> announcements, journal;
    std::vector<int32_t> whispers, pokeLog;
    // What `label` held when each change of `level` reached this client.
    std::vector<std::string> labelAtLevelChange;

protected:
    void OnStartServer() override {
        if (startLevel) level.Set(startLevel);
    }
    void OnStopServer() override { ++serverStops; }
    void OnStartClient() override {
        ++clientStarts;
        level.OnChange().Subscribe(this, [this](int32_t a, int32_t b, bool asServer) {
            journal.push_back(fmt::format("level {}->{} {}", a, b, asServer ? "server" : "client"));
            if (!asServer) labelAtLevelChange.push_back(label.Get());
        });
        clock.OnChange().Subscribe(this, [this](float, float b, bool asServer) {
            if (!asServer) journal.push_back(fmt::format("clock {}", b));
        });
        sides.OnChange().Subscribe(
            this, [this](SyncListOperation op, int i, int32_t, int32_t v, bool asServer) {
                if (!asServer) journal.push_back(fmt::format("sides {} {} {}", static_cast<int>(op), i, v));
            });
    }
    void OnStopClient() override { ++clientStops; }
};

inline constexpr const char* PieceAddress = "test/Piece";

struct Peer {
    Object* object = nullptr;
    NetworkManager* manager = nullptr;
    TestTransport* transport = nullptr;

    NetworkManager& operator*() const { return *manager; }
    NetworkManager* operator->() const { return manager; }
    int Id() const {
        return manager->Client().Connection() ? manager->Client().Connection()->ClientId() : -1;
    }
    // This peer's copy of an object (the server's own on a host or server).
    template <typename T = Piece>
    T* Copy(int objectId) const {
        NetworkObject* o = manager->FindObject(objectId);
        return o ? o->GetObject().GetComponent<T>() : nullptr;
    }
};

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        SceneManager::Reset();
        Assets::Reset();
        NetworkTemplates::Reset();
        qz::engine::Time::Reset();
        Piece::startLevel = 0;
        Piece::serverStops = 0;
        Template::Register(PieceAddress, [](Object* parent) -> Object& {
            Object& o = Object::Create("Piece", parent);
            o.AddComponent<NetworkObject>();
            o.AddComponent<Piece>();
            return o;
        });
        NetworkTemplates::Register(PieceAddress);
        SceneManager::Register("Room", [](Scene&) {});
        SceneManager::Register("Hall", [](Scene&) {});
        SceneManager::Load("Room");
        Run(1);
        logId = Log::AddListener([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) warnings.emplace_back(text);
        });
    }
    void TearDown() override {
        Log::RemoveListener(logId);
        FrameLoop::Shutdown();
        SceneManager::Reset();
        NetworkTemplates::Reset();
        Assets::Reset();
    }

    // A network that outlives every peer of the test.
    TestNetwork& Network(LinkSettings settings = {}) {
        return *networks.emplace_back(std::make_unique<TestNetwork>(settings));
    }
    Peer MakePeer(TestNetwork& network, const std::string& name) {
        Object& o = Object::Create(name);
        o.KeepAcrossLoads();
        auto& t = o.AddComponent<TestTransport>(network);
        auto& m = o.AddComponent<NetworkManager>();
        return {&o, &m, &t};
    }
    // Starts a server (and its own client when `host`) and connects the clients; runs until all are in.
    void Connect(Peer& server, std::vector<Peer*> clients, bool host = false) {
        if (!server->Server().Started()) ASSERT_TRUE(server->Server().StartConnection());
        if (host) ASSERT_TRUE(server->Client().StartConnection());
        for (Peer* c : clients) ASSERT_TRUE((*c)->Client().StartConnection());
        RunUntil([&] {
            for (Peer* c : clients)
                if (!(*c)->Client().IsAuthenticated() ||
                    !(*c)->Client().Connection()->LoadedStartScenes(false))
                    return false;
            return !host || server->Client().IsAuthenticated();
        });
        Run(0.1);
    }
    // Spawns a piece on the server, owned by `owner` (a connection id, or -1).
    Piece& Spawn(Peer& server, int owner = -1) {
        Object& o = NetworkTemplates::Instantiate(PieceAddress);
        EXPECT_TRUE(server->Server().Spawn(o, owner >= 0 ? server->Server().FindClient(owner) : nullptr));
        return *o.GetComponent<Piece>();
    }
    static void Run(double seconds) { FrameLoop::RunFrames(static_cast<int>(seconds * 60 + 0.5), 1.0 / 60); }
    template <typename F>
    static bool RunUntil(F condition, double limit = 10) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (condition()) return true;
            FrameLoop::RunFrame(1.0 / 60);
        }
        return condition();
    }
    bool Warned(std::string_view part) const {
        for (auto& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::unique_ptr<TestNetwork>> networks;
    std::vector<std::string> warnings;
    int logId = 0;
};

}  // namespace qz::engine::net::testing
