/*
 * Checks how a session tracks the scene each connection is in, and how that holds back spawned
 * objects until a client has the scene. The peers share one process and one SceneManager, so a
 * server's load replaces the scene under its clients as well. The tests therefore watch the
 * client's loader, the load events and the server's record of each connection rather than the
 * active scene alone. They run from no global load, through a load with a client kept waiting, to
 * a new session after an old one.
 */
#include "NetworkFixture.h"

namespace qz::engine::net::testing {
namespace {

TEST_F(NetworkTest, WithNoGlobalSceneEveryConnectionCountsAsInTheCurrentScene) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host"), a = MakePeer(network, "A");
    Connect(host, {&a}, true);
    // The server's records, for the host's own client and the remote one alike, are asked with
    // true; the client's own connection is asked with false below.
    for (int id : {HostClientId, a.Id()}) {
        ConnectionPtr c = host->Server().FindClient(id);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsAuthenticated());
        EXPECT_TRUE(c->LoadedStartScenes(true));
        EXPECT_TRUE(c->IsInScene(SceneManager::Active()));
    }
    EXPECT_TRUE(host->Client().Connection()->LoadedStartScenes(false));
}

TEST_F(NetworkTest, AGlobalLoadMovesEveryoneAndSpawnsWaitForEachClientsScene) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host"), a = MakePeer(network, "A");
    Connect(host, {&a}, true);
    // In one process the host's load has already replaced the scene: the client only waits.
    CompletionSource<> gate;
    std::vector<std::string> asked;
    // The loader notes the name and hands back a task that stays pending until the gate is set,
    // which freezes the client in the middle of its load.
    a->Scenes().SetClientLoader([&](std::string name) {
        asked.push_back(name);
        return gate.GetTask();
    });
    Piece& old = Spawn(host);
    // The id is kept because the load destroys the object, after which the reference may no longer
    // be used.
    const int oldId = old.GetNetworkObject()->ObjectId();
    Run(0.2);
    ASSERT_NE(a.Copy(oldId), nullptr);

    auto load = std::make_shared<SceneLoadData>(SceneLoadData{"Hall"});
    std::vector<std::shared_ptr<SceneLoadData>> ended;
    host->Scenes().loadEnd.Subscribe([&](std::shared_ptr<SceneLoadData> d) { ended.push_back(d); });
    // The start is told on the host before its scene goes, and on the client before it loads.
    const std::string before = SceneManager::ActiveName();
    std::vector<std::string> started;
    const int onHost = host->Scenes().loadStart.Subscribe([&](std::shared_ptr<SceneLoadData> d) {
        // Compares pointers: the event has to carry the very object given to LoadGlobalScenes. The
        // active scene's name shows whether the old scene was still there.
        started.push_back("host " + SceneManager::ActiveName() + (d == load ? "" : " (other data)"));
    });
    const int onClient = a->Scenes().loadStart.Subscribe([&](std::shared_ptr<SceneLoadData> d) {
        // A loader called before this event would already have filled `asked`, and the suffix
        // would make the comparison below fail.
        started.push_back("client " + d->sceneName + (asked.empty() ? "" : " (after its load)"));
    });
    host->Scenes().LoadGlobalScenes(load);
    Run(0.2);
    EXPECT_EQ(started, (std::vector<std::string>{"host " + before, "client Hall"}));
    // Without this, the repeated load further down would add to `started` as well.
    host->Scenes().loadStart.Unsubscribe(onHost);
    a->Scenes().loadStart.Unsubscribe(onClient);
    EXPECT_EQ(SceneManager::ActiveName(), "Hall");
    // The host's load ends although the client's gate is still shut: the server does not wait for
    // its clients.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], load);
    EXPECT_EQ(asked, std::vector<std::string>{"Hall"});
    EXPECT_EQ(host->FindObject(oldId), nullptr);
    EXPECT_EQ(a.Copy(oldId), nullptr);

    Piece& fresh = Spawn(host);
    const int freshId = fresh.GetNetworkObject()->ObjectId();
    Run(0.3);
    ConnectionPtr remote = host->Server().FindClient(a.Id());
    // The active scene is already Hall for the whole process, so only the client's missing report
    // keeps it out, and with it the spawn.
    EXPECT_FALSE(remote->IsInScene(SceneManager::Active()));
    EXPECT_EQ(a.Copy(freshId), nullptr);
    EXPECT_TRUE(host->Server().FindClient(HostClientId)->IsInScene(SceneManager::Active()));
    EXPECT_EQ(fresh.clientStarts, 1);  // the host's own client is there already

    // Finishing the loader's task lets the client report its scene, and the object held back until
    // now is sent.
    gate.TrySetResult();
    Run(0.2);
    EXPECT_TRUE(remote->IsInScene(SceneManager::Active()));
    ASSERT_NE(a.Copy(freshId), nullptr);

    // The current scene again.
    host->Scenes().LoadGlobalScenes(std::make_shared<SceneLoadData>(SceneLoadData{"Hall"}));
    Run(0.2);
    // Naming the scene that is already active is a full load, not a no-op: it ends once more,
    // raises the sequence from 1 to 2 and destroys the objects in the scene.
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(host->Scenes().GlobalSequence(), 2u);
    EXPECT_EQ(host->FindObject(freshId), nullptr);
    EXPECT_THROW(
        host->Scenes().LoadGlobalScenes(std::make_shared<SceneLoadData>(SceneLoadData{"Room", false})),
        std::logic_error);
}

TEST_F(NetworkTest, AClientLoadsTheGlobalSceneItselfAndReportsOnceItHasStarted) {
    TestNetwork& network = Network();
    Peer server = MakePeer(network, "Server"), a = MakePeer(network, "A");
    Connect(server, {&a});
    int builds = 0;
    SceneManager::Register("Yard", [&](Scene&) { ++builds; });
    server->Scenes().LoadGlobalScenes(std::make_shared<SceneLoadData>(SceneLoadData{"Yard"}));
    ConnectionPtr remote = server->Server().FindClient(a.Id());
    // One build for the server; the client, in the same process here, builds it again itself.
    ASSERT_TRUE(RunUntil([&] { return remote->IsInScene(SceneManager::Active()); }));
    // One build would mean the client never loaded for itself, three that somebody loaded twice.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(remote->SceneName(), "Yard");
    EXPECT_EQ(a->Client().Connection()->SceneName(), "Yard");
    Piece& piece = Spawn(server);
    Run(0.2);
    EXPECT_NE(a.Copy(piece.GetNetworkObject()->ObjectId()), nullptr);
}

TEST_F(NetworkTest, ASessionStartedAfterOneThatLoadedScenesBeginsInTheCurrentScene) {
    TestNetwork& network = Network();
    Peer host = MakePeer(network, "Host"), a = MakePeer(network, "A");
    Connect(host, {&a}, true);
    host->Scenes().LoadGlobalScenes(std::make_shared<SceneLoadData>(SceneLoadData{"Hall"}));
    // Two loads leave the first session with a scene history that the next one must not inherit.
    host->Scenes().LoadGlobalScenes(std::make_shared<SceneLoadData>(SceneLoadData{"Hall"}));
    Run(0.3);
    host->Client().StopConnection();
    host->Server().StopConnection();
    Run(0.2);

    // Back in a scene of its own, the same host opens a new session for a newcomer.
    SceneManager::Load("Room");
    Run(0.2);
    Peer b = MakePeer(network, "B");
    std::vector<std::string> asked;
    b->Scenes().SetClientLoader([&](std::string name) {
        asked.push_back(name);
        return SceneManager::LoadAsync(name);
    });
    Connect(host, {&b}, true);
    EXPECT_EQ(host->Scenes().GlobalSequence(), 0u);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(asked.empty()) << "asked to load '" << asked.front() << "'";
    for (int id : {HostClientId, b.Id()}) {
        ConnectionPtr c = host->Server().FindClient(id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_TRUE(c->IsInScene(SceneManager::Active())) << id << " reported '" << c->SceneName() << "'";
    }
}

}  // namespace
}  // namespace qz::engine::net::testing
