/*
 * Keeps a row of five orders filled from a shuffled stock and scores each eaten piece against the
 * front one. AddScore removes a served order, updates the combo and then calls
 * generate_combo_list, which fills the gap and redraws the row. The score is the piece's points
 * times the combo. UpdateGame only runs the clock down, and the match is over when it reaches
 * zero.
 */
#include "match/modes/GameController_Combo.h"

#include <algorithm>

#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "foundation/ui/AtlasManager.h"
#include "match/MatchServices.h"
#include "match/hud/ScoreLabelManager.h"
#include "match/modes/ModeRules.h"

namespace qz {

using namespace engine;

namespace {

void ShowSprite(Image* image, const std::string& key) {
    if (!image) return;
    core::AtlasManager* atlas = core::AtlasManager::Instance();
    const Sprite* sprite = atlas ? atlas->GetCommonSprite(key) : nullptr;
    image->sprite = sprite ? *sprite : Sprite{};
}

// Takes the id by reference and resets it to -1, so cancelling twice is harmless.
void CancelTween(int& id) {
    if (id != -1) Tween::Cancel(id);
    id = -1;
}

}  // namespace

void GameController_Combo::Initialize() {
    GameControllerBase::Initialize();
    combo_count = 0;
    timer = TIME_MAX;
    // The resting positions have to be read before generate_combo_list, which shifts the images to
    // the right and slides them back to these values.
    for (int i = 0; i < MIN_COMBO_IN_LIST; ++i)
        if (Image* image = uiParam.imageOrders[static_cast<size_t>(i)].Get())
            orders_default_x[static_cast<size_t>(i)] = image->GetRect().AnchoredPosition().x;
    generate_combo_list();
    // The dimming belongs to the places in the row, not to the orders: an order brightens by
    // moving up to the front place.
    for (int i = 1; i < MIN_COMBO_IN_LIST; ++i)
        if (Image* image = uiParam.imageOrders[static_cast<size_t>(i)].Get())
            image->color = WaitingOrderColor;
    if (Object* pointer = uiParam.objCursor.Get()) {
        CancelTween(tweenId_Pointer);
        tweenId_Pointer =
            Tween::Scale(pointer->GetTransform(), Vec3(1.2f), 0.4f, Ease::InOutSine).PingPong(-1);
    }
    if (uiParam.textScore) uiParam.textScore->SetText("0");
    if (uiParam.imageTimeGauge) uiParam.imageTimeGauge->fillAmount = 1.0f;
}

void GameController_Combo::generate_combo_list() {
    // At most five orders can be missing, so a stock of five or more is enough. With four or
    // fewer, another twelve are added behind those left over, which are still used first.
    if (preloaded_combo_list.size() <= 4) {
        const std::vector<int> shuffled = ModeRules::Shuffled(COMBO_TABLE);
        preloaded_combo_list.insert(preloaded_combo_list.end(), shuffled.begin(), shuffled.end());
    }
    if (loaded_combo_list.size() < MIN_COMBO_IN_LIST) {
        const size_t missing = MIN_COMBO_IN_LIST - loaded_combo_list.size();
        loaded_combo_list.insert(loaded_combo_list.end(), preloaded_combo_list.begin(),
                                 preloaded_combo_list.begin() + static_cast<std::ptrdiff_t>(missing));
        preloaded_combo_list.erase(preloaded_combo_list.begin(),
                                   preloaded_combo_list.begin() + static_cast<std::ptrdiff_t>(missing));
        // The row jumps a step to the right and slides back into place.
        for (int i = 0; i < MIN_COMBO_IN_LIST; ++i) {
            Image* image = uiParam.imageOrders[static_cast<size_t>(i)].Get();
            if (!image) continue;
            int& id = orders_tween_id[static_cast<size_t>(i)];
            // A slide still running from the last serving would go on writing x against the new
            // one.
            CancelTween(id);
            const float rest = orders_default_x[static_cast<size_t>(i)];
            RectTransform& rect = image->GetRect();
            // Only x is animated; y is read from the image each time, here and in the tween's
            // step.
            rect.SetAnchoredPosition({rest + 250.0f, rect.AnchoredPosition().y});
            Ref<RectTransform> target(rect);
            id = Tween::Value(
                     image->GetObject(), rest + 250.0f, rest, 0.1f,
                     [target](float x) {
                         if (target) target->SetAnchoredPosition({x, target->AnchoredPosition().y});
                     },
                     Ease::InQuad)
                     .OnComplete([this, i] { orders_tween_id[static_cast<size_t>(i)] = -1; });
        }
    }
    RefreshOrders();
}

void GameController_Combo::RefreshOrders() {
    for (size_t i = 0; i < MIN_COMBO_IN_LIST && i < loaded_combo_list.size(); ++i) {
        const int type = loaded_combo_list[i];
        ShowSprite(uiParam.imageOrders[i].Get(), type >= 0 && type <= 5 ? TEXTURE_NAMES[type] : "");
    }
}

void GameController_Combo::UpdateGame() {
    if (timer > 0) {
        // Stops at exactly 0, the value IsGameOver compares with.
        timer = std::max(0.0f, timer - MatchServices::DeltaTime());
        if (uiParam.imageTimeGauge) uiParam.imageTimeGauge->fillAmount = timer / TIME_MAX;
    }
    GameControllerBase::UpdateGame();
}

void GameController_Combo::PopServedOrder(int type) {
    Image* pop = uiParam.imagePopMeat.Get();
    if (!pop) return;
    ShowSprite(pop, type >= 0 && type <= 5 ? TEXTURE_NAMES[type] : "");
    // Both tweens of an earlier pop have to stop before scale and alpha are reset, or they would
    // overwrite the fresh values when two servings follow closely.
    CancelTween(tweenId_Scale);
    CancelTween(tweenId_Alpha);
    pop->GetTransform().SetLocalScale(Vec3(1.0f));
    pop->color.a = 1.0f;
    tweenId_Scale = Tween::Scale(pop->GetTransform(), Vec3(5.0f), 0.3f, Ease::InOutSine).OnComplete([this] {
        tweenId_Scale = -1;
    });
    Ref<Image> image(*pop);
    tweenId_Alpha = Tween::Value(pop->GetObject(), 1.0f, 0.0f, 0.3f, [image](float alpha) {
                        if (image) image->color.a = alpha;
                    }).OnComplete([this] { tweenId_Alpha = -1; });
}

void GameController_Combo::AddScore(int type, Meat::Grade grade, int, int, int) {
    // A wrong cut breaks the combo and earns neither score nor meat points, but the order stays at
    // the front.
    if (loaded_combo_list.empty() || type != loaded_combo_list.front()) {
        BreakCombo();
    } else {
        PopServedOrder(type);
        loaded_combo_list.erase(loaded_combo_list.begin());
        int points = 0;
        switch (grade) {
            case Meat::Grade::Grade_OK:
            case Meat::Grade::Grade_Perfect: {
                const bool perfect = grade == Meat::Grade::Grade_Perfect;
                if (perfect) perfect_count = Increment(perfect_count);
                // The combo is raised before the score is worked out, so the first good serving
                // counts once. A third perfect serving in a row adds 100 * 3 = 300, while its
                // label shows the plain 100.
                AddCombo();
                eat_count = Increment(eat_count);
                points = perfect ? 100 : 30;
                ScoreLabelManager::Show("+ " + ModeRules::Thousands(points), ScorePos::Solo,
                                        perfect ? ScoreType::Perfect : ScoreType::Common);
                break;
            }
            // The right cut at a bad grade still uses up the order and earns its meat points, but
            // with no points and a combo of 0 the score doesn't change.
            default:
                ScoreLabelManager::Show("ewwww", ScorePos::Solo, ScoreType::Negative);
                BreakCombo();
                break;
        }
        AddMeatPoint(type, grade);
        // Widened to 64 bits before multiplying, since a long combo could overflow an int.
        score = ModeRules::NonNegativeSum(score, static_cast<int64_t>(points) * combo_count);
        if (uiParam.textScore) uiParam.textScore->SetText(std::to_string(score));
    }
    // After a wrong cut nothing is missing from the row, so this only redraws it.
    generate_combo_list();
}

void GameController_Combo::AddCombo() {
    // Uses the count before it rises: 1.0 for the first serving, 1.4 for the fifth.
    MatchServices::PlaySE(SE_ID::AddCombo, 1.0f + 0.1f * static_cast<float>(combo_count));
    combo_count = Increment(combo_count);
    // In this mode done_count holds the longest combo, so breaking the combo leaves it alone.
    done_count = std::max(done_count, combo_count);
    if (uiParam.comboIndicator) uiParam.comboIndicator->Show(std::to_string(combo_count));
    if (combo_count == 10) ModeRules::SetAchievement("combo10", true);
}

void GameController_Combo::BreakCombo() {
    MatchServices::PlaySE(SE_ID::BreakCombo, 1.0f);
    combo_count = 0;
}

void GameController_Combo::OnDestroyed() {
    // The completion handlers of the pop and of the slides write to this object's ids, so none may
    // outlive it.
    CancelTween(tweenId_Scale);
    CancelTween(tweenId_Alpha);
    CancelTween(tweenId_Pointer);
    for (int& id : orders_tween_id) CancelTween(id);
}

}  // namespace qz
