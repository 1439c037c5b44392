/*
 * Teaches the asset system to decode pictures and meshes, and offers blocking loads that throw
 * instead of returning null. Meshes go straight through the asset system, while textures pass
 * through a cache in front of it. That cache finds live pictures through weak pointers and keeps
 * them alive through two strong maps, one for the current scene and one for the scene before.
 */
#include "engine/render/RenderAssets.h"

#include <stdexcept>
#include <unordered_map>

#include "engine/scene/SceneSystem.h"

namespace qz::engine {

void RegisterRenderAssetLoaders() {
    Assets::RegisterLoader<TextureAsset>(
        {".png"}, [](const std::string& address, std::vector<uint8_t> bytes) {
            std::string error;
            auto texture = Texture::DecodePngKept(std::move(bytes), &error);
            if (!texture) throw std::runtime_error(error.empty() ? "not a PNG picture" : error);
            auto asset = std::make_shared<TextureAsset>();
            asset->texture = std::move(texture);
            (void)address;
            return asset;
        });
    Assets::RegisterLoader<MeshAsset>({".mesh"}, [](const std::string&, std::vector<uint8_t> bytes) {
        std::string error;
        auto data = MeshFile::Decode(bytes, &error);
        if (!data) throw std::runtime_error(error);
        auto asset = std::make_shared<MeshAsset>();
        asset->mesh = Mesh::Create(std::move(*data));
        return asset;
    });
}

namespace {

template <typename T>
std::shared_ptr<T> LoadNow(const std::string& address) {
    AssetHandle handle = Assets::LoadNow(address);
    auto asset = handle.Result<T>();
    if (!asset)
        throw std::runtime_error("cannot load '" + address + "': " + (handle.IsDone() ? handle.Error() : ""));
    return asset;
}

struct TextureCache {
    // Weak, so that this map finds a picture somebody still uses without keeping it alive itself.
    std::unordered_map<std::string, std::weak_ptr<Texture>> live;
    // The pictures handed out since the scene's load began, and those of the scene before it.
    std::unordered_map<std::string, std::shared_ptr<Texture>> current, carried;
    uint64_t sceneLoads = 0;
};

// Never destroyed: at exit the context may be gone already.
TextureCache& Cache() {
    static auto* cache = new TextureCache;
    return *cache;
}

}  // namespace

std::shared_ptr<Texture> LoadTextureNow(const std::string& address) {
    TextureCache& cache = Cache();
    // The first request after the scene counter has moved shifts the maps along by one. Assigning
    // over carried lets go of whatever an earlier change of scene had left there.
    if (const uint64_t loads = SceneSystem::Get().sceneLoads; loads != cache.sceneLoads) {
        cache.carried = std::move(cache.current);
        cache.current.clear();
        cache.sceneLoads = loads;
    }
    std::shared_ptr<Texture> texture;
    if (auto it = cache.live.find(address); it != cache.live.end()) texture = it->second.lock();
    if (!texture) {
        texture = LoadNow<TextureAsset>(address)->texture;
        cache.live[address] = texture;
    }
    // A picture found through the old scene is also held here, so it outlives
    // ReleaseCarriedTextures. A repeated address keeps its first entry.
    cache.current.try_emplace(address, texture);
    return texture;
}

void ReleaseCarriedTextures() {
    Cache().carried.clear();
}

std::shared_ptr<Mesh> LoadMeshNow(const std::string& address) {
    return LoadNow<MeshAsset>(address)->mesh;
}

}  // namespace qz::engine
