/*
 * Downloads three supporters' boards in turn and pins each name on a cloned sign at a random spot.
 * Every try makes a real sign, measures its name and tests its box against the physics world; a
 * sign that touches something is destroyed and the same name tries elsewhere. The limits of
 * position and tilt come from the common data.
 */
#include "shell/title/SignWall.h"

#include <array>

#include "backend/PlayfabManager.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Label.h"
#include "shell/app/SystemManager.h"

namespace qz {

using namespace engine;

namespace {
// Layer 8 alone. The sign templates' colliders lie on it, so signs already placed are found by the
// overlap test.
constexpr uint32_t TableMask = 1u << 8;
}

Task<> SignWall::SetupAsync() {
    if (isCreated) co_return;
    instance = Ref<SignWall>(*this);
    // Set before the first wait, so a second call during the downloads returns at once instead of
    // building the wall twice.
    isCreated = true;
    CancellationToken token = DestroyToken();
    Object* root = uiParam.SignRoot.Get();
    if (!root) co_return;
    for (size_t i = 0; i < root->ChildCount(); ++i) root->Child(i).Destroy();
    SystemManager* system = SystemManager::Current();
    auto value = [&](int id) {
        const SD_CommonData::Data* row =
            system && system->CommonData ? system->CommonData->GetData(id) : nullptr;
        return row ? row->COMMON_DATA_VALUE : 0.0f;
    };
    // Lowest and highest x, y and tilt, in that order. A missing row counts as 0.
    std::array<float, 6> area{value(400), value(401), value(402), value(403), value(404), value(405)};
    struct Board {
        const char* name;
        Ref<Object> signTemplate;
        int attempts, max;
    };
    // VIP signs go first, while the wall is emptiest, and later boards fill the gaps. A board that
    // fails to load is skipped and the next one still runs.
    for (const Board& board : {Board{"m_member_vip", uiParam.signTemplate_Vip, 20, 5},
                               Board{"m_member_platinum", uiParam.signTemplate_Platinum, 40, 15},
                               Board{"m_member_gold", uiParam.signTemplate_Gold, 400, 150}}) {
        PlayfabManager* manager = PlayfabManager::Instance();
        if (!manager) break;
        std::optional<PlayfabManager::Leaderboard> rows =
            co_await manager->GetLeaderboard(board.name, true, 0, 100);
        // The title may have been closed during the download; this ends the task before the
        // scene's objects are touched.
        token.ThrowIfCancelled();
        Object* signTemplate = board.signTemplate.Get();
        if (!rows || !signTemplate) continue;
        std::vector<std::string> names;
        for (const services::LeaderboardEntry& row : *rows) names.push_back(row.displayName);
        CreateSigns(names, *signTemplate, board.attempts, board.max, area[0], area[1], area[2], area[3],
                    area[4], area[5]);
    }
}

void SignWall::CreateSigns(const std::vector<std::string>& entries, Object& signTemplate, int tryCount,
                           int max, float min_x, float max_x, float min_y, float max_y, float min_r,
                           float max_r) {
    size_t placed = 0;
    Random& random = Random::Shared();
    // A failed try costs an attempt but keeps the name: with 20 tries and 5 signs at most, names
    // are placed in board order until the tries, the names or the 5 places run out.
    for (int attempt = 0; attempt < tryCount; ++attempt) {
        float x = random.Range(min_x, max_x);
        float y = random.Range(min_y, max_y);
        float tilt = random.Range(min_r, max_r);
        if (placed >= entries.size()) return;
        if (CreateInstance(x, y, 0, tilt, signTemplate, entries[placed]) &&
            ++placed >= static_cast<size_t>(max))
            return;
    }
}

bool SignWall::CreateInstance(float pos_x, float pos_y, float pos_z, float rotation, Object& signTemplate,
                              const std::string& name) {
    Object* root = uiParam.SignRoot.Get();
    if (!root) return false;
    Object& sign = Object::Clone(signTemplate, root);
    // The template is inactive and so is its clone; it is switched on before it is measured and
    // tested.
    sign.SetActive(true);
    Transform& t = sign.GetTransform();
    t.SetLocalPosition({pos_x, pos_y, pos_z});
    t.SetLocalEulerAngles({0, 0, rotation});
    WorldLabel* label = sign.GetComponentInChildren<WorldLabel>(true);
    BoxCollider* box = sign.GetComponent<BoxCollider>();
    if (!label || !box) {
        sign.Destroy();
        return false;
    }
    // Names come from other players: shown as written, never as markup.
    label->SetRichText(false);
    label->SetText(name);
    // In the sign's own units, the world label's smaller em already counted.
    Vec2 size = label->PreferredSize();
    box->size = {size.x, size.y, 1.0f};
    // Switched off during the test, or the sign would find its own box and reject itself.
    box->SetEnabled(false);
    // Half extents in world units: a name 4 wide and 1 high at scale 0.5 gives 1 by 0.25. The
    // position and tilt set above are part of the test.
    Vec3 half = Vec3(box->size) * 0.5f * t.LossyScale();
    // Room for one hit is enough, as the question is just whether anything overlaps.
    std::array<Ref<Collider>, 1> hits;
    int count = Physics::OverlapBox(t.Position(), half, t.Rotation(), hits, TableMask, TriggerQuery::Include);
    if (count > 0) {
        sign.Destroy();
        return false;
    }
    // Enabled again so that the signs placed after this one keep clear of it.
    box->SetEnabled(true);
    return true;
}

}  // namespace qz
