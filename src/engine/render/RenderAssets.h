// Pictures and meshes as assets by address: ".png" files load as TextureAsset, ".mesh" files as
// MeshAsset (with their GPU copies made on the main thread).
#pragma once

#include <memory>

#include "engine/core/Assets.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshData.h"
#include "engine/render/Texture.h"

namespace qz::engine {

class TextureAsset : public Asset {
public:
    std::shared_ptr<Texture> texture;
};

class MeshAsset : public Asset {
public:
    std::shared_ptr<Mesh> mesh;
};

// Registers the loaders of both; call once at start-up.
void RegisterRenderAssetLoaders();

// Loads at once on the calling thread; throws with the address and the reason when it fails.
// A picture still in use is handed out again rather than decoded and uploaded once more, and the pictures
// of the scene before stay in use while the next scene is built, until its first frame is drawn: a
// change of scene that shows the same room does not decode the room again.
std::shared_ptr<Texture> LoadTextureNow(const std::string& address);
// Lets the previous scene's pictures go; the renderer calls it as it draws a frame.
void ReleaseCarriedTextures();
std::shared_ptr<Mesh> LoadMeshNow(const std::string& address);

}  // namespace qz::engine
