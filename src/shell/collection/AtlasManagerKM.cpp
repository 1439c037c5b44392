/*
 * Hands out sprites by name from two atlases, each lookup going through a cache, then the atlas,
 * then a loader callback. A picture the loader supplies is added to the atlas, and the cache keeps
 * a pointer to it, so later requests for that name skip all three steps. The default loaders turn
 * a sprite name into a picture address and give nothing for names outside their pattern. OnCreated
 * sets up the shared instance, the atlases and the loaders.
 */
#include "shell/collection/AtlasManagerKM.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Scene.h"

namespace qz {

using namespace engine;

void AtlasManagerKM::OnCreated() {
    // A second instance destroys its own object and returns before it touches the shared
    // reference, so the first one stays in place with its caches.
    if (instance && instance.Get() != this) {
        GetObject().Destroy();
        return;
    }
    instance = Ref<AtlasManagerKM>(*this);
    GetObject().SetParent(nullptr);
    GetObject().KeepAcrossLoads();
    // Atlases and loaders that were set beforehand are kept; the defaults fill just the empty
    // ones.
    if (!common) common = std::make_shared<core::SpriteAtlas>();
    if (!gacha) gacha = std::make_shared<core::SpriteAtlas>();
    if (!loadGacha) loadGacha = LoadCollectionIcon;
    if (!loadCommon) loadCommon = LoadPointerPicture;
}

const Sprite* AtlasManagerKM::GetCommonSprite(const std::string& key) {
    if (auto it = spriteCache.find(key); it != spriteCache.end()) return it->second;
    const Sprite* found = common ? common->Find(key) : nullptr;
    if (!found && common && loadCommon)
        if (std::optional<Sprite> loaded = loadCommon(key))
            found = &common->sprites.emplace(key, *loaded).first->second;
    // A null is stored too, so a name that failed once is not loaded again, even if the atlas
    // gains that sprite later.
    spriteCache.emplace(key, found);
    return found;
}

const Sprite* AtlasManagerKM::GetGachaSprite(const std::string& key) {
    if (auto it = spriteCache_Gacha.find(key); it != spriteCache_Gacha.end()) return it->second;
    const Sprite* found = gacha ? gacha->Find(key) : nullptr;
    if (!found && gacha && loadGacha)
        if (std::optional<Sprite> loaded = loadGacha(key))
            found = &gacha->sprites.emplace(key, *loaded).first->second;
    spriteCache_Gacha.emplace(key, found);
    return found;
}

namespace {

// Turns a failed load into an empty result: the exception is logged and stops here, so the sprite
// getters can treat it as a missing name.
std::optional<Sprite> LoadPicture(const std::string& key, const std::string& address) {
    try {
        Sprite sprite;
        sprite.texture = LoadTextureNow(address);
        sprite.textureSize =
            Vec2(static_cast<float>(sprite.texture->Width()), static_cast<float>(sprite.texture->Height()));
        return sprite;
    } catch (const std::exception& error) {
        Log::Warning("[AtlasManagerKM] no picture for {}: {}", key, error.what());
        return std::nullopt;
    }
}

}  // namespace

std::optional<Sprite> AtlasManagerKM::LoadPointerPicture(const std::string& key) {
    for (const auto& [prefix, state] :
         {std::pair<std::string_view, const char*>{"Cursor_Neutral", "neutral"}, {"Cursor_Click", "click"}}) {
        if (!key.starts_with(prefix)) continue;
        // For "Cursor_Click_3_Gold" the rest is "_3_Gold", which gives
        // "cursor/chopsticks_3_click.png". With nothing after the prefix, the id stays '0'.
        const std::string_view rest = std::string_view(key).substr(prefix.size());
        char id = '0';
        if (!rest.empty()) {
            // "_3_Gold": the item's digit between two underscores.
            if (rest.size() < 4 || rest[0] != '_' || rest[2] != '_' ||
                !std::isdigit(static_cast<unsigned char>(rest[1])))
                return std::nullopt;
            id = rest[1];
        }
        return LoadPicture(key, std::string("cursor/chopsticks_") + id + "_" + state + ".png");
    }
    return std::nullopt;
}

std::optional<Sprite> AtlasManagerKM::LoadCollectionIcon(const std::string& key) {
    static constexpr std::string_view Prefix = "Gacha_Icon_";
    // Two characters must follow the prefix, and both must be digits: "Gacha_Icon_Null" has four
    // and is refused without trying to load a file.
    if (!key.starts_with(Prefix) || key.size() != Prefix.size() + 2) return std::nullopt;
    std::string number = key.substr(Prefix.size());
    if (!std::isdigit(static_cast<unsigned char>(number[0])) ||
        !std::isdigit(static_cast<unsigned char>(number[1])))
        return std::nullopt;
    return LoadPicture(key, "collection/item_" + number + ".png");
}

}  // namespace qz
