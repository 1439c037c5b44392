// Sounds as assets by address: ".wav" files load as AudioClipAsset, so that music and other clips can go
// through the same caches as pictures and meshes.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assets.h"

namespace qz::engine {

class AudioClipAsset : public Asset {
public:
    std::shared_ptr<const AudioClip> clip;
};

// Registers the loader; call once at start-up.
void RegisterAudioAssetLoaders();

}  // namespace qz::engine
