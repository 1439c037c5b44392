/*
 * Runs the server and client life of a networked object, gathers the synchronised values and
 * remote calls of its behaviours, and carries references to such objects over the wire. A member
 * registers with its behaviour on construction; GatherBehaviours later gives each behaviour its
 * object and index, and until then the state queries answer false, -1 or null. A change marks its
 * member dirty, and Seal queues pending changes as an update when one is about to be overwritten.
 * Spawning, lookup and sending are left to NetworkManager.
 */
#include "engine/replication/NetworkObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/replication/NetworkManager.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace qz::engine::net {

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a buffer from malloc, so the pointer must release it with std::free,
    // not delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// ---- SyncMember ----

SyncMember::SyncMember(NetworkBehaviour* owner, uint8_t index, SyncSettings settings)
    : owner(owner), index(index), settings(settings) {
    // Only the SyncMember part exists at this moment, so the behaviour must do no more than store
    // the pointer under the index.
    owner->RegisterMember(*this);
}

bool SyncMember::ServerSide() const {
    return owner->IsServer();
}

bool SyncMember::CheckWritable() const {
    // Before the spawn any peer may set values; afterwards a peer that is only a client is
    // refused.
    if (!owner->IsSpawned() || owner->IsServer()) return true;
    Log::Warning(
        "[Network] Only the server writes synchronised values; a change of member {} of {} was ignored.",
        index, ReadableTypeName(typeid(*owner)));
    return false;
}

// Must run before the value is replaced. If a reliable member goes to 1 and then to 2 before being
// sent, the second change finds it dirty and seals the update holding 1, so both values go out in
// order. With latestOnly the 1 is simply overwritten.
void SyncMember::BeforeChange() {
    if (dirty && settings.channel == Channel::Reliable && !settings.latestOnly)
        owner->GetNetworkObject()->Seal();
}

// Sampling can lead back here: PoseMember::Sample marks itself dirty. That ends at once because
// poses are unreliable; a reliable member that did the same would start the loop again.
void SyncMember::MarkDirty() {
    dirty = true;
    // A reliable change travels with the poses of the moment it was made.
    if (settings.channel == Channel::Reliable && owner->IsServer())
        for (NetworkBehaviour* b : owner->GetNetworkObject()->Behaviours())
            for (auto& [i, member] : b->Members())
                if (member != this) member->Sample();
}

// ---- NetworkBehaviour ----

NetworkObject* NetworkBehaviour::GetNetworkObject() const {
    // The parent search serves the time before GatherBehaviours has set the pointer.
    return object ? object : GetObject().GetComponentInParent<NetworkObject>(true);
}

bool NetworkBehaviour::IsSpawned() const {
    return object && object->IsSpawned();
}
bool NetworkBehaviour::IsServer() const {
    return object && object->IsServer();
}
bool NetworkBehaviour::IsClient() const {
    return object && object->IsClient();
}
bool NetworkBehaviour::IsOwner() const {
    return object && object->IsOwner();
}
int NetworkBehaviour::OwnerId() const {
    return object ? object->OwnerId() : -1;
}
ConnectionPtr NetworkBehaviour::Owner() const {
    return object ? object->Owner() : nullptr;
}
NetworkManager* NetworkBehaviour::Manager() const {
    return object ? object->Manager() : nullptr;
}

void NetworkBehaviour::RegisterMember(SyncMember& member) {
    // On a duplicate index emplace keeps the first member, and the throw leaves the constructor of
    // the second.
    if (!members.emplace(member.Index(), &member).second)
        throw std::logic_error("two synchronised members share an index");
}

void NetworkBehaviour::UnregisterMember(SyncMember& member) {
    members.erase(member.Index());
}

void NetworkBehaviour::RegisterCall(uint8_t index, CallSlot slot) {
    if (!calls.emplace(index, std::move(slot)).second)
        throw std::logic_error("two remote calls share an index");
}

const NetworkBehaviour::CallSlot* NetworkBehaviour::FindCall(uint8_t index) const {
    auto it = calls.find(index);
    return it == calls.end() ? nullptr : &it->second;
}

Writer NetworkBehaviour::MakeArgsWriter() const {
    return Writer(Manager());
}

void NetworkBehaviour::SendCall(CallKind kind, uint8_t index, Channel channel, const Writer& args,
                                const std::type_info& type) {
    NetworkManager* manager = Manager();
    const std::string name = ReadableTypeName(type);
    if (!manager || !IsSpawned()) {
        Log::Warning("[Network] Call {} of {} was not sent: the object is not spawned.", index, name);
        return;
    }
    manager->SendCall(*this, kind, index, channel, args, name.c_str());
}

// Catches whatever a hook throws, so that one failing behaviour does not keep the loops below from
// reaching the others.
void NetworkBehaviour::CallHook(void (NetworkBehaviour::*hook)(), const char* what) {
    try {
        (this->*hook)();
    } catch (const std::exception& e) {
        Log::Error("[Network] {} of {} failed: {}", what, ReadableTypeName(typeid(*this)), e.what());
    } catch (...) {
        Log::Error("[Network] {} of {} failed", what, ReadableTypeName(typeid(*this)));
    }
}

// ---- NetworkObject ----

ConnectionPtr NetworkObject::Owner() const {
    NetworkManager* m = Manager();
    if (!m || ownerId < 0) return nullptr;
    return m->Server().FindClient(ownerId);
}

// True only where the owning client itself runs: a server without a started client gets false even
// for an object it has assigned to someone.
bool NetworkObject::IsOwner() const {
    NetworkManager* m = Manager();
    if (!m || ownerId < 0 || !IsSpawned()) return false;
    const ConnectionPtr& own = m->Client().Connection();
    return m->Client().Started() && own && own->ClientId() == ownerId;
}

void NetworkObject::GatherBehaviours() {
    behaviours = GetObject().GetComponentsInChildren<NetworkBehaviour>(true);
    // Indexes travel as one byte, so 255 behaviours take 0 to 254. The check comes before the
    // narrowing cast, which would otherwise wrap.
    if (behaviours.size() > 255) throw std::length_error("too many networked behaviours on one object");
    for (size_t i = 0; i < behaviours.size(); ++i) {
        behaviours[i]->object = this;
        behaviours[i]->behaviourIndex = static_cast<uint8_t>(i);
    }
}

void NetworkObject::StartServerSide() {
    for (NetworkBehaviour* b : behaviours) b->CallHook(&NetworkBehaviour::OnStartServer, "Server start");
}

void NetworkObject::StopServerSide() {
    if (!serverSpawned) return;
    for (NetworkBehaviour* b : behaviours) b->CallHook(&NetworkBehaviour::OnStopServer, "Server stop");
    // Cleared after the hooks, so that IsServer still holds inside OnStopServer; the test at the
    // top makes a second call do nothing.
    serverSpawned = false;
}

void NetworkObject::StartClientSide() {
    // Set first, so that OnStartClient already sees IsClient as true.
    clientStarted = true;
    for (NetworkBehaviour* b : behaviours) b->CallHook(&NetworkBehaviour::OnStartClient, "Client start");
    // Initial notifications are collected and run only after every behaviour's start hook, so a
    // handler never meets a sibling that has not started.
    Notifications notify;
    for (NetworkBehaviour* b : behaviours)
        for (auto& [index, member] : b->Members()) member->NotifyInitial(notify);
    for (auto& n : notify) n();
}

void NetworkObject::StopClientSide() {
    if (!clientStarted) return;
    for (NetworkBehaviour* b : behaviours) b->CallHook(&NetworkBehaviour::OnStopClient, "Client stop");
    clientStarted = false;
}

void NetworkObject::Seal() {
    NetworkManager* m = Manager();
    if (!m || !serverSpawned) return;
    // Updates are appended in the order of the changes, and an empty one is not queued.
    auto update = m->BuildUpdate(*this, true, false);
    if (!update.empty()) sealed.push_back(std::move(update));
}

void NetworkObject::Despawn() {
    NetworkManager* m = Manager();
    if (!m || !serverSpawned) {
        Log::Warning("[Network] Despawn of an object that this server has not spawned.");
        return;
    }
    m->Server().Despawn(*this);
}

void NetworkObject::OnDestroyed() {
    if (NetworkManager* m = Manager()) m->ObjectDestroyed(*this);
}

// ---- NetworkObjectRef ----

NetworkObjectRef::NetworkObjectRef(NetworkObject* object) : local(object) {
    // A null object leaves the defaults, which IsNone reports as no reference.
    if (!object) return;
    manager = object->Manager();
    id = object->IsSpawned() ? object->ObjectId() : -1;
    templateId = object->TemplateId();
}

NetworkObject* NetworkObjectRef::Get() const {
    // A reference made from an object resolves through that object alone and never falls back to
    // the id. One read from a message has no local object and is looked up by id on each call, so
    // it starts to resolve once the object arrives.
    if (local.Identity()) {
        NetworkObject* o = local.Get();
        return o;
    }
    if (id < 0) return nullptr;
    NetworkManager* m = manager.Get();
    return m ? m->FindObject(id) : nullptr;
}

NetworkObject* NetworkObjectRef::operator->() const {
    NetworkObject* o = Get();
    if (!o) ThrowMissingReference("NetworkObject");
    return o;
}

int NetworkObjectRef::ObjectId() const {
    if (NetworkObject* o = local.Get(); o && o->IsSpawned()) return o->ObjectId();
    return id;
}

bool NetworkObjectRef::operator==(const NetworkObjectRef& other) const {
    // Identity tells apart two unspawned instances of one template, whose id (-1) and template id
    // are equal.
    if (local.Identity() && other.local.Identity()) return local.Identity() == other.local.Identity();
    return ObjectId() == other.ObjectId() && templateId == other.templateId && IsNone() == other.IsNone();
}

// The flag after the number says which id it is: object 7 is written as 7, true, and an unspawned
// instance of template 3 as 3, false. An unspawned object without a template, or a reference that
// does not resolve here, goes out as no object.
void NetWrite(Writer& w, const NetworkObjectRef& value) {
    NetworkObject* o = value.Get();
    if (o && o->IsSpawned()) {
        w.WriteInt32(o->ObjectId());
        w.WriteBool(true);
    } else if (o && o->TemplateId() != NoTemplate) {
        w.WriteInt32(o->TemplateId());
        w.WriteBool(false);
    } else {
        w.WritePacked(131070);  // no object: the zigzag form of 65535
    }
}

NetworkObjectRef NetRead(Reader& r, std::type_identity<NetworkObjectRef>) {
    NetworkObjectRef out;
    int32_t v = r.ReadInt32();
    // No flag follows this value; reading one would consume the start of the next field.
    if (v == NoObject) return out;
    // Leaves 0 to 65534, so the cast to uint16_t below loses nothing and cannot yield NoTemplate.
    if (v < 0 || v > NoObject) throw MalformedMessage("object reference out of range");
    bool spawned = r.ReadBool();
    out.manager = r.Context();
    if (spawned)
        out.id = v;
    else
        out.templateId = static_cast<uint16_t>(v);
    return out;
}

// ---- NetworkConnection ----

NetworkConnection::NetworkConnection(NetworkManager& manager, int clientId, bool serverSide)
    : manager(manager), clientId(clientId), serverSide(serverSide), connectedAt(Time::RealSinceStart()) {}

bool NetworkConnection::IsInScene(const Scene& scene) const {
    if (scene.IsPersistent()) return active;
    NetworkManager* m = manager.Get();
    if (!m || !active || !sceneReported || sceneName != scene.Name()) return false;
    if (&scene != &SceneManager::Active()) return false;
    // The name alone is not enough when a scene is loaded again: if the sequence has moved from 3
    // to 4, a client that reported load 3 does not count as present yet.
    if (serverSide) return sceneSequence == m->Scenes().GlobalSequence();
    return true;
}

std::string NetworkConnection::Address() const {
    NetworkManager* m = manager.Get();
    Transport* t = m ? m->GetTransport() : nullptr;
    return t && serverSide ? t->GetConnectionAddress(clientId) : std::string();
}

void NetworkConnection::Disconnect(bool immediately) {
    NetworkManager* m = manager.Get();
    if (!m || !active) return;
    if (serverSide) {
        // Kick takes the shared ConnectionPtr, hence the lookup; a connection no longer listed is
        // left alone. The client branch ignores the immediately flag.
        if (auto self = m->Server().FindClient(clientId)) m->Server().Kick(self, immediately);
    } else {
        m->Client().StopConnection();
    }
}

}  // namespace qz::engine::net
