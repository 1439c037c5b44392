/*
 * Moves the server and its clients to the same global scene and has each client report when it is
 * there. LoadGlobalScenes numbers the load, announces it and starts the engine's load, which
 * OnEngineSceneLoaded completes. On a client, ClientSceneState records the announcement and
 * ClientLoad loads the scene, while ClientPump, meant to be called repeatedly, sends the report
 * once the load has settled. A host loads once, as server, and its own client waits for that load.
 */
#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/Protocol.h"
#include "engine/scene/Scene.h"

namespace qz::engine::net {

using namespace protocol;
using EngineTime = qz::engine::Time;

// ---- NetworkSceneManager ----

void NetworkSceneManager::LoadGlobalScenes(std::shared_ptr<SceneLoadData> data) {
    if (!data) throw std::invalid_argument("no scene to load");
    if (!data->replaceAll)
        throw std::logic_error("scenes cannot be added to one another: the engine holds one scene at a time");
    if (!manager.server.Started()) {
        Log::Error("[Network] Only a started server loads global scenes.");
        return;
    }
    // Raised before the messages are written, so that they carry the new number.
    ++sequence;
    globalScene = data->sceneName;
    serverLoading = true;
    pendingLoads.push_back(data);
    for (auto& [id, c] : manager.server.clients) {
        if (!c->authenticated) continue;
        // Takes the client out of every non-persistent scene, as IsInScene sees it, until it
        // reports again.
        c->sceneReported = false;
        manager.QueueToClient(*c,
                              Message(
                                  Msg::SceneState,
                                  [&](Writer& w) {
                                      w.WriteString(std::string_view(globalScene));
                                      w.WritePacked(sequence);
                                  },
                                  &manager),
                              Channel::Reliable);
    }
    loadStart.Raise(data);
    SceneManager::Load(data->sceneName);
}

void NetworkSceneManager::UnloadGlobalScenes(std::shared_ptr<SceneUnloadData>) {
    throw std::logic_error("a global scene cannot be unloaded alone: load another scene instead");
}

void NetworkSceneManager::OnEngineSceneLoaded(Scene& scene) {
    // If B is requested while A is loading, A's arrival is ignored here, and when B arrives only
    // requests naming B raise loadEnd.
    if (!serverLoading || scene.Name() != globalScene) return;
    serverLoading = false;
    serverLoadedFrame = EngineTime::FrameCount();
    // Emptied before the events are raised, so a handler that starts another load does not alter
    // the list being walked.
    auto done = std::exchange(pendingLoads, {});
    for (auto& data : done)
        if (data->sceneName == scene.Name()) loadEnd.Raise(data);
}

void NetworkSceneManager::ClientSceneState(const std::string& name, uint32_t seq) {
    clientScene = name;
    clientSequence = seq;
    // Makes any ClientLoad still waiting give up when it resumes.
    ++loadGeneration;
    reportDue = false;
    if (manager.server.Started() || seq == 0) {
        clientWaiting = true;  // the host's own client waits for its server's load
        return;
    }
    clientWaiting = true;
    ClientLoad(Ref<NetworkManager>(&manager), name, seq, loadGeneration).Forget();
}

// The parameters are taken by value because the coroutine outlives its caller's variables. After
// each point where other code may run, the manager is tested again.
Task<> NetworkSceneManager::ClientLoad(Ref<NetworkManager> owner, std::string name, uint32_t seq,
                                       uint32_t generation) {
    owner->scenes.loadStart.Raise(std::make_shared<SceneLoadData>(SceneLoadData{name, true}));
    if (!owner) co_return;  // a handler ended the session
    Loader loader = owner->scenes.clientLoader;
    if (loader)
        co_await loader(name);
    else
        co_await SceneManager::LoadAsync(name);
    NetworkManager* m = owner.Get();
    if (!m) co_return;  // the manager went while the scene loaded
    NetworkSceneManager& self = m->scenes;
    if (generation != self.loadGeneration || seq != self.clientSequence) co_return;
    self.reportDue = true;
    // A load that ends in frame 100 is reported from frame 101 on.
    self.reportAfterFrame = EngineTime::FrameCount() + 1;
}

void NetworkSceneManager::ClientPump() {
    if (!clientWaiting || !manager.client.Started() || !manager.client.IsAuthenticated()) return;
    const uint64_t frame = EngineTime::FrameCount();
    if (manager.server.Started()) {
        // The host's client must have heard of the latest load, and at least one frame must have
        // passed since it finished.
        if (sequence != clientSequence || serverLoading || (clientSequence > 0 && frame <= serverLoadedFrame))
            return;
    } else if (clientSequence > 0) {
        if (!reportDue || frame < reportAfterFrame) return;
    }
    // One announcement yields one report.
    clientWaiting = false;
    reportDue = false;
    NetworkConnection& self = *manager.client.connection;
    // Sequence 0 means no global scene was announced, so the active scene is reported.
    self.sceneName = clientSequence > 0 ? clientScene : SceneManager::ActiveName();
    self.sceneSequence = clientSequence;
    self.sceneReported = true;
    self.startScenesClient = self.startScenesServer = true;
    manager.QueueToServer(Message(
                              Msg::SceneLoaded,
                              [&](Writer& w) {
                                  w.WriteString(std::string_view(self.sceneName));
                                  w.WritePacked(clientSequence);
                              },
                              &manager),
                          Channel::Reliable);
}

}  // namespace qz::engine::net
