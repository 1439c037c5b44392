#include "engine/audio/AudioAssets.h"

namespace qz::engine {

void RegisterAudioAssetLoaders() {
    Assets::RegisterLoader<AudioClipAsset>(
        {".wav"}, [](const std::string& address, std::vector<uint8_t> bytes) {
            auto asset = std::make_shared<AudioClipAsset>();
            asset->clip = AudioClip::Decode(bytes, address);  // throws, naming the file, for a damaged one
            return asset;
        });
}

}  // namespace qz::engine
