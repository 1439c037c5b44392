/*
 * Maps asset addresses to small ids by their position in one shared list, and makes instances
 * marked with their id. Register fills the list; Instantiate loads the asset on first use and
 * keeps it in the entry for later calls.
 */
#include "engine/replication/NetworkTemplates.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/replication/NetworkObject.h"
#include "engine/scene/Template.h"

namespace qz::engine::net {

namespace {

struct Entry {
    std::string address;
    std::shared_ptr<Template> source;
};
// The list is built on first use, so registration works even from static initialisers.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

uint16_t NetworkTemplates::Register(std::string address) {
    if (auto known = Find(address)) return *known;
    // Ids stop at 65534, because 65535 is NoTemplate.
    if (Entries().size() >= NoTemplate) throw std::length_error("too many networked templates");
    Entries().push_back({std::move(address), nullptr});
    return static_cast<uint16_t>(Entries().size() - 1);
}

std::optional<uint16_t> NetworkTemplates::Find(std::string_view address) {
    for (size_t i = 0; i < Entries().size(); ++i)
        if (Entries()[i].address == address) return static_cast<uint16_t>(i);
    return std::nullopt;
}

bool NetworkTemplates::Contains(uint16_t id) {
    return id < Entries().size();
}

const std::string& NetworkTemplates::Address(uint16_t id) {
    return Entries().at(id).address;
}

Object& NetworkTemplates::Instantiate(uint16_t id, Object* parent) {
    if (!Contains(id)) throw std::out_of_range("no networked template with this id");
    Entry& entry = Entries()[id];
    // A failed load leaves the source null, so the next call tries again.
    if (!entry.source) {
        AssetHandle handle = Assets::LoadNow(entry.address);
        entry.source = handle.Result<Template>();
        if (!entry.source) throw std::runtime_error("networked template not found: " + entry.address);
    }
    Object& object = entry.source->Instantiate(parent);
    auto* network = object.GetComponent<NetworkObject>();
    if (!network) throw std::logic_error("networked template has no NetworkObject: " + entry.address);
    // NetworkObjectRef copies this id when it is made, and NetWrite needs it to name an instance
    // that is not spawned.
    network->SetTemplateId(id);
    return object;
}

Object& NetworkTemplates::Instantiate(std::string_view address, Object* parent) {
    auto id = Find(address);
    if (!id) throw std::out_of_range("networked template not registered: " + std::string(address));
    return Instantiate(*id, parent);
}

// Drops the loaded sources too, and ids start again from 0, so ids handed out earlier must not be
// used afterwards.
void NetworkTemplates::Reset() {
    Entries().clear();
}

}  // namespace qz::engine::net
