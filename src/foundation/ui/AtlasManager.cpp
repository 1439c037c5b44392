/*
 * Keeps the first instance, destroys the object of a later one, and answers sprite lookups through
 * a cache that holds misses as well.
 */
#include "foundation/ui/AtlasManager.h"

#include "engine/scene/Object.h"

namespace qz::core {

void AtlasManager::OnCreated() {
    if (instance && instance.Get() != this) {
        GetObject().Destroy();
        return;
    }
    instance = engine::Ref<AtlasManager>(this);
    if (!GetObject().Parent()) GetObject().KeepAcrossLoads();
}

const engine::Sprite* AtlasManager::GetCommonSprite(const std::string& key) {
    if (auto it = spriteCache.find(key); it != spriteCache.end()) return it->second;
    const engine::Sprite* sprite = common ? common->Find(key) : nullptr;
    // The cached pointers lead into the atlas's own map, so they hold only while that atlas and
    // its entries live.
    spriteCache.emplace(key, sprite);
    return sprite;
}

}  // namespace qz::core
