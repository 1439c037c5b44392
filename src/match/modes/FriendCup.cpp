/*
 * Runs one guest's orders on two countdowns that hand over to each other. After ready, process has
 * to be called every frame: the cooldown running out draws the next order, and the order's time
 * running out clears it. A served piece ends its order through the same clear_current_order, which
 * either starts the next cooldown or ends the cup. The object's active flag is what marks the cup
 * as finished.
 */
#include "match/modes/FriendCup.h"

#include <string>

#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/ui/AtlasManager.h"
#include "match/modes/ModeRules.h"

namespace qz {

using namespace engine;

std::optional<int> FriendCup::DonenessOf(int inputLevel) {
    if (inputLevel >= 2 && inputLevel <= 4) return 1;
    if (inputLevel >= 5 && inputLevel <= 7) return 2;
    // Only a sum of exactly 8 reads as 3: a 7 still gives 2, and a 9 gives none, just as a 1 does.
    if (inputLevel == 8) return 3;
    return std::nullopt;
}

void FriendCup::ready(std::function<void(int)> callback) {
    onFinish = std::move(callback);
    order_list = ModeRules::Shuffled(ORDER_LIST_TABLE);
    current_order.reset();
    order_timer = 0;
    if (uiParam.objRoot) uiParam.objRoot->GetTransform().SetLocalScale(Vec3(0.0f));
    // This has to be above zero, because process draws an order only when a running cooldown
    // reaches zero. With 0 here the first order would never come.
    cooldown_timer = 0.1f;
    isReady = true;
}

void FriendCup::process() {
    const float dt = GameDeltaTime::DeltaTime();
    if (cooldown_timer > 0) {
        cooldown_timer -= dt;
        if (cooldown_timer <= 0) {
            cooldown_timer = 0;
            activate_new_order();
        }
    }
    if (order_timer > 0) {
        order_timer -= dt;
        if (order_timer <= 0) {
            order_timer = 0;
            clear_current_order();
        }
        // Read after the possible clear above, so an expired order leaves the gauge empty. With 15
        // seconds left it stands at 0.5.
        if (uiParam.imageGauge) uiParam.imageGauge->fillAmount = order_timer / ORDER_TIME;
    }
}

void FriendCup::activate_new_order() {
    if (order_list.empty()) return;
    current_order = order_list.back();
    order_list.pop_back();
    if (Image* icon = uiParam.imageIcon.Get()) {
        const std::string key =
            std::to_string(current_order->first) + "-" + std::to_string(current_order->second);
        core::AtlasManager* atlas = core::AtlasManager::Instance();
        const Sprite* sprite = atlas ? atlas->GetCommonSprite(key) : nullptr;
        icon->sprite = sprite ? *sprite : Sprite{};
    }
    order_timer = ORDER_TIME;
    if (uiParam.imageGauge) uiParam.imageGauge->fillAmount = 1.0f;
    PopIn();
}

void FriendCup::clear_current_order() {
    // Without an order nothing happens, so a call during the cooldown neither restarts it nor
    // reports the finish twice.
    if (!current_order) return;
    current_order.reset();
    order_timer = 0;
    PopOut();
    if (!order_list.empty()) {
        cooldown_timer = COOLDOWN_TIME;
        return;
    }
    cooldown_timer = 0;
    // Deactivate before calling back: the best-friend controller's handler asks every cup
    // IsFinished, this one included.
    GetObject().SetActive(false);
    if (onFinish) onFinish(eat_area_id);
}

void FriendCup::CancelPops() {
    if (tweenId_PopIn != -1) Tween::Cancel(tweenId_PopIn);
    if (tweenId_PopOut != -1) Tween::Cancel(tweenId_PopOut);
    tweenId_PopIn = tweenId_PopOut = -1;
}

void FriendCup::PopIn() {
    Object* root = uiParam.objRoot.Get();
    if (!root) return;
    CancelPops();
    Transform& t = root->GetTransform();
    t.SetLocalScale(Vec3(0.0f));
    Ref<Transform> target(t);
    tweenId_PopIn = Tween::Scale(t, Vec3(1.2f), 0.1f).OnComplete([this, target] {
        tweenId_PopIn = -1;
        if (!target) return;
        // The second stage stores its id in the same field, so CancelPops reaches whichever stage
        // is running.
        tweenId_PopIn = Tween::Scale(*target, Vec3(1.0f), 0.05f).OnComplete([this] { tweenId_PopIn = -1; });
    });
}

void FriendCup::PopOut() {
    Object* root = uiParam.objRoot.Get();
    if (!root) return;
    CancelPops();
    Transform& t = root->GetTransform();
    t.SetLocalScale(Vec3(1.0f));
    Ref<Transform> target(t);
    tweenId_PopOut = Tween::Scale(t, Vec3(1.2f), 0.05f).OnComplete([this, target] {
        tweenId_PopOut = -1;
        if (!target) return;
        tweenId_PopOut = Tween::Scale(*target, Vec3(0.0f), 0.1f).OnComplete([this] { tweenId_PopOut = -1; });
    });
}

void FriendCup::RedirectUI(Object* objRoot, Image* imageIcon, Image* imageGauge) {
    if (!objRoot || !imageIcon || !imageGauge) return;
    // The new root takes over the old one's scale, so a hidden cup stays hidden after the move.
    // The icon and gauge are copied below while uiParam still points to the old images.
    if (Object* old = uiParam.objRoot.Get(); old && old != objRoot) {
        CancelPops();
        objRoot->GetTransform().SetLocalScale(old->GetTransform().LocalScale());
        old->GetTransform().SetLocalScale(Vec3(0.0f));
        old->SetActive(false);
    }
    if (Image* icon = uiParam.imageIcon.Get()) imageIcon->sprite = icon->sprite;
    if (Image* gauge = uiParam.imageGauge.Get()) imageGauge->fillAmount = gauge->fillAmount;
    uiParam.objRoot = Ref<Object>(*objRoot);
    uiParam.imageIcon = Ref<Image>(*imageIcon);
    uiParam.imageGauge = Ref<Image>(*imageGauge);
}

void FriendCup::OnDestroyed() {
    // The tweens' completion handlers capture this and must not run once the cup is gone.
    CancelPops();
}

}  // namespace qz
