/*
 * Keeps the shared state and its six companion components on one object, so each accessor is only
 * a component lookup there. Of must have run before an accessor is used, because the lookup result
 * is dereferenced without a test. Find never creates anything and may return null.
 */
#include "online/table/OnlineTableState.h"

#include "engine/scene/Object.h"
#include "foundation/core/DisplayNameFilter.h"
#include "online/table/MatchStarter.h"
#include "online/table/NetStatusLine.h"
#include "online/table/OnlineHost.h"
#include "online/table/OnlineJoiner.h"
#include "online/table/OnlineResult.h"
#include "online/table/OnlineSpawner.h"

namespace qz {

using namespace engine;

ConnectData::ConnectData(int32_t id, std::string_view name)
    : connectID(id), UserName(network::DisplayNameFilter::Apply(name)) {}

bool OnlineTableState::HasLive(const std::map<int, Ref<net::NetworkObject>>& spawned, int id) {
    const auto found = spawned.find(id);
    // An entry whose reference has gone empty counts the same as a missing id.
    return found != spawned.end() && found->second;
}

template <typename T>
static T& Get(OnlineTableState& state) {
    return *state.GetComponent<T>();
}

OnlineHost& OnlineTableState::Host() {
    return Get<OnlineHost>(*this);
}
OnlineJoiner& OnlineTableState::Joiner() {
    return Get<OnlineJoiner>(*this);
}
OnlineSpawner& OnlineTableState::Spawner() {
    return Get<OnlineSpawner>(*this);
}
MatchStarter& OnlineTableState::Starter() {
    return Get<MatchStarter>(*this);
}
NetStatusLine& OnlineTableState::Status() {
    return Get<NetStatusLine>(*this);
}
OnlineResult& OnlineTableState::Result() {
    return Get<OnlineResult>(*this);
}

OnlineTableState* OnlineTableState::Find(const GameManager& manager) {
    return manager.GetComponent<OnlineTableState>();
}

OnlineTableState& OnlineTableState::Of(GameManager& manager) {
    // Returning the existing state first keeps a second call from adding another set of
    // components.
    if (OnlineTableState* found = Find(manager)) return *found;
    Object& object = manager.GetObject();
    auto& state = object.AddComponent<OnlineTableState>();
    state.manager = Ref<GameManager>(manager);
    // parts stays empty when the object carries no OnlineSceneParts, so readers have to test it as
    // they do manager.
    if (auto* parts = object.GetComponent<OnlineSceneParts>()) state.parts = Ref<OnlineSceneParts>(*parts);
    object.AddComponent<NetStatusLine>();
    object.AddComponent<OnlineHost>();
    object.AddComponent<OnlineJoiner>();
    object.AddComponent<OnlineSpawner>();
    object.AddComponent<MatchStarter>();
    object.AddComponent<OnlineResult>();
    return state;
}

}  // namespace qz
