#include "content/table/CollectionModels.h"

#include <fmt/format.h>

#include "content/Models.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "match/GameManager.h"

namespace qz::content {

using namespace engine;

namespace {

constexpr int CollectibleCount = 24;

}  // namespace

void RegisterCollectionModels() {
    for (int id = 0; id < CollectibleCount; ++id) {
        const std::string number = fmt::format("{:02d}", id);
        Template::Register("Gacha/Model_" + number, [id, number](Object* parent) -> Object& {
            // The two blocks of beef wear marbled pictures, the golden one gold on gold; the rest are
            // tinted in their vertices.
            const char* picture = id == 18   ? "collection/wagyu.png"
                                  : id == 22 ? "collection/wagyu_gold.png"
                                             : "common/white.png";
            return AddModel(parent, "Collectible_" + number, "collection/item_" + number + ".mesh",
                            {{picture, Vec4(1.0f), 0.45f, 0.2f}});
        });
    }
}

void AddCollectionPlaces(TableBase& base) {
    Object* table = World::Find("Table");
    if (!table || !base.manager) return;
    Object& places = Object::Create("Collection", table);
    for (int i = 0; i < 5; ++i) {
        Object& place = Object::Create("CollectionPlace_" + std::to_string(i), &places);
        place.GetTransform().SetLocalPosition({-0.80f + 0.14f * static_cast<float>(i), 0.0f, 0.36f});
        // Turned to face the player across the table.
        place.GetTransform().SetLocalRotation(Math::AngleAxis(180.0f, Math::Up));
        base.manager->gachaModelSpawners.emplace_back(place.GetTransform());
    }
}

}  // namespace qz::content
