// The templates that the server may spawn, by a small id that every peer shares: register the same
// addresses in the same order everywhere (the game does so at start-up), and make the objects to spawn
// with Instantiate, which marks them with their id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz::engine {
class Object;
}

namespace qz::engine::net {

class NetworkTemplates {
public:
    // The template registered under this asset address; the same id again for a known address.
    static uint16_t Register(std::string address);
    static std::optional<uint16_t> Find(std::string_view address);
    static const std::string& Address(uint16_t id);
    static bool Contains(uint16_t id);

    // A new instance whose NetworkObject (on its root, required) carries the template id.
    static Object& Instantiate(uint16_t id, Object* parent = nullptr);
    static Object& Instantiate(std::string_view address, Object* parent = nullptr);

    // Forgets every registration (tests).
    static void Reset();
};

}  // namespace qz::engine::net
