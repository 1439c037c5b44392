// The sprites of the common atlas and of the collectibles' icons, by name, each looked up once: a name the
// atlas lacks is remembered as missing too. One instance lives across scenes; a later one removes itself.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/Graphic.h"
#include "foundation/ui/AtlasManager.h"

namespace qz {

class AtlasManagerKM : public engine::Component {
public:
    static AtlasManagerKM* Instance() { return instance.Get(); }
    static void Clear() { instance = nullptr; }

    std::shared_ptr<core::SpriteAtlas> common;
    std::shared_ptr<core::SpriteAtlas> gacha;
    // Where the atlases find a sprite they have not been given: the baked pictures by default.
    std::function<std::optional<engine::Sprite>(const std::string&)> loadGacha;
    std::function<std::optional<engine::Sprite>(const std::string&)> loadCommon;

    const std::shared_ptr<core::SpriteAtlas>& commonAtlas() const { return common; }
    const std::shared_ptr<core::SpriteAtlas>& gachaAtlas() const { return gacha; }
    std::shared_ptr<core::SpriteAtlas> RequestAtlas(std::string_view) const {
        return IsActiveAndEnabled() ? common : nullptr;
    }

    const engine::Sprite* GetCommonSprite(const std::string& key);
    const engine::Sprite* GetGachaSprite(const std::string& key);

    // "Gacha_Icon_07" is the picture "collection/item_07.png"; none for any other name.
    static std::optional<engine::Sprite> LoadCollectionIcon(const std::string& key);
    // The pointer's chopsticks: "Cursor_Neutral" and "Cursor_Click" are the pair of item 0,
    // "Cursor_Neutral_3_Gold" the open pair of item 3, as "cursor/chopsticks_3_neutral.png"; none for any
    // other name.
    static std::optional<engine::Sprite> LoadPointerPicture(const std::string& key);

protected:
    void OnCreated() override;

private:
    static inline engine::Ref<AtlasManagerKM> instance;
    std::map<std::string, const engine::Sprite*, std::less<>> spriteCache, spriteCache_Gacha;
};

}  // namespace qz
