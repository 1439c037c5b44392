// Reads a humanoid avatar from a glTF binary (the file form players share). Reading and building are two
// steps so that the content is checked whole before any of it becomes objects: every buffer, view and
// accessor must lie inside what the file holds, nothing may point outside the file, and the counts must
// fit the loader's limits.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/scene/Object.h"
#include "online/avatars/AvatarLoader.h"

namespace tinygltf {
class Model;
}

namespace qz::avatar {

class GltfAvatarFile {
public:
    GltfAvatarFile();
    ~GltfAvatarFile();
    GltfAvatarFile(GltfAvatarFile&&) noexcept;

    // Parses and checks; on failure answers false with the reason in `error`. Safe off the main thread.
    bool Read(std::span<const uint8_t> bytes, std::string& error);
    const AvatarResourceCounts& Counts() const { return counts; }
    // Whether the file names hips, spine, head, arms and legs.
    bool IsHumanoid() const;
    // Builds the model's objects, meshes and humanoid animator (inactive renderers: shown by the caller).
    engine::Object& Build(engine::Object* parent) const;

private:
    std::unique_ptr<tinygltf::Model> model;
    AvatarResourceCounts counts;
};

}  // namespace qz::avatar
