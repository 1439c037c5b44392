#include "engine/render/RenderAssets.h"

#include <stdexcept>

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

}  // namespace

std::shared_ptr<Texture> LoadTextureNow(const std::string& address) {
    return LoadNow<TextureAsset>(address)->texture;
}

std::shared_ptr<Mesh> LoadMeshNow(const std::string& address) {
    return LoadNow<MeshAsset>(address)->mesh;
}

}  // namespace qz::engine
