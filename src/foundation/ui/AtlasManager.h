// The shared sprite atlas: one instance kept across scenes (a later one removes itself), which hands out
// the common atlas's sprites by name and remembers what it looked up.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace qz::core {

// Sprites of one packed texture, by name.
struct SpriteAtlas {
    std::map<std::string, engine::Sprite, std::less<>> sprites;
    const engine::Sprite* Find(std::string_view name) const {
        auto it = sprites.find(name);
        return it == sprites.end() ? nullptr : &it->second;
    }
};

class AtlasManager : public engine::Component {
public:
    static AtlasManager* Instance() { return instance.Get(); }
    // A start-up hook forgets the instance.
    static void Clear() { instance = nullptr; }

    std::shared_ptr<SpriteAtlas> common;
    const std::shared_ptr<SpriteAtlas>& commonAtlas() const { return common; }
    // The atlas for any late-bound request, whatever its tag.
    std::shared_ptr<SpriteAtlas> RequestAtlas(std::string_view) const {
        return IsActiveAndEnabled() ? common : nullptr;
    }
    // The named sprite, or null; a missing name is remembered as missing too.
    const engine::Sprite* GetCommonSprite(const std::string& key);

protected:
    void OnCreated() override;

private:
    static inline engine::Ref<AtlasManager> instance;
    std::map<std::string, const engine::Sprite*, std::less<>> spriteCache;
};

}  // namespace qz::core
