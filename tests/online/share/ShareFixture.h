// What the avatar-sharing tests give each player: a shelf of avatars it owns or has been given, files of
// known bytes, and the host's seat lookup over a map the test fills.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/avatars/AvatarRegistry.h"
#include "online/share/AvatarShareClient.h"
#include "online/share/AvatarShareServer.h"

namespace qz::network::avatarshare::testing {

// `size` bytes that differ from chunk to chunk, led by `seed`.
inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAll(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The host's answer to which seat a connection holds, read from `seats` at each question.
inline AvatarShareServer::SeatResolver SeatsOf(const std::map<int, int32_t>& seats) {
    return [&seats](int32_t connection, const std::string&) -> std::optional<int32_t> {
        auto it = seats.find(connection);
        return it == seats.end() ? std::nullopt : std::optional<int32_t>(it->second);
    };
}

// One player's own avatars: files it has on its disk, and what it has been given.
struct Shelf {
    std::map<std::string, avatar::AvatarDescriptorPtr, std::less<>> avatars;
    std::vector<std::string> registered;
    std::vector<std::string> local;  // the files of its own folder

    void AddLocal(const std::string& id, const std::string& name, const std::filesystem::path& file) {
        avatars[id] = std::make_shared<avatar::AvatarDescriptor>(id, name, avatar::AvatarSource::Mod, "",
                                                                 file.string(), std::nullopt, 0);
        local.push_back(id);
    }
    AvatarShareClient::AvatarBook Book() {
        return {[this](std::string_view id) -> avatar::AvatarDescriptorPtr {
                    auto it = avatars.find(id);
                    return it == avatars.end() ? nullptr : it->second;
                },
                [this](std::string_view id, const std::filesystem::path& path) {
                    registered.emplace_back(id);
                    avatars[std::string(id)] = std::make_shared<avatar::AvatarDescriptor>(
                        std::string(id), "shared", avatar::AvatarSource::Mod, "", path.string(), std::nullopt,
                        0);
                    return true;
                },
                [this] {
                    std::vector<avatar::AvatarDescriptorPtr> own;
                    for (const std::string& id : local) own.push_back(avatars.at(id));
                    return own;
                }};
    }
};

}  // namespace qz::network::avatarshare::testing
