/*
 * Turns a held button into an animator flag and lets the animation's events decide when beer is
 * drunk. UpdateGame sends bPress; the events reach OnAnimationEvent and switch consumeFlag, and
 * while that is set the timer runs down and the drink shrinks with it. At zero OnFinishBeer picks
 * the effect for that count, and the last stage starts SoberUpAsync, which shuts out the button
 * until it ends.
 */
#include "match/Beer.h"

#include "engine/input/Key.h"
#include "engine/scene/Object.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/input/InputDeviceState.h"
#include "foundation/input/InputManager.h"
#include "match/modes/ModeRules.h"

namespace qz {

using namespace engine;

void Beer::OnCreated() {
    // The flag is static and would carry over from an earlier table, so a new mug clears it.
    InputSuppressed = false;
    remainTimer = TIME;
    if (drinkTrans) defScaleY = drinkTrans->LocalScale().y;
    if (bloomCamera) orgBloom = bloomCamera->bloom;
}

void Beer::UpdateGame() {
    if (InputSuppressed || GameDeltaTime::IsPause || drunkReseting) {
        isPress = false;
    } else {
        using qz::input::ButtonID;
        auto* buttons = qz::input::InputManager::IsEmpty() ? nullptr : qz::input::InputManager::Instance();
        const bool down = (buttons && buttons->GetButtonDown(ButtonID::StickR, 0)) ||
                          qz::input::InputDeviceState::GetKeyDown(engine::input::Key::B);
        const bool up = (buttons && buttons->GetButtonUp(ButtonID::StickR, 0)) ||
                        qz::input::InputDeviceState::GetKeyUp(engine::input::Key::B);
        // Only the moments of pressing and releasing count, so a button held through a pause must
        // be pressed again.
        if (down)
            isPress = true;
        else if (up)
            isPress = false;
    }
    // An emptied mug stays at or below zero until reset_consume refills it, so OnFinishBeer runs
    // once per mug.
    if (consumeFlag && remainTimer > 0) {
        remainTimer -= GameDeltaTime::DeltaTime();
        if (drinkTrans) {
            Vec3 scale = drinkTrans->LocalScale();
            // The last frame can take the timer below zero, hence the floor; 4 seconds left of 10
            // give 0.4 of defScaleY.
            scale.y = defScaleY * std::max(0.0f, remainTimer) / TIME;
            drinkTrans->SetLocalScale(scale);
        }
        if (remainTimer <= 0) {
            isPress = false;
            OnFinishBeer();
        }
    }
    if (animator) animator->SetBool("bPress", isPress);
}

void Beer::start_consume() {
    if (!drinkSE || !drinkSE->IsPlaying()) drinkSE = MatchServices::PlayLoop(SE_ID::Drinking);
    consumeFlag = true;
}

void Beer::stop_consume() {
    if (drinkSE) drinkSE->Stop();
    drinkSE = nullptr;
    consumeFlag = false;
}

void Beer::reset_consume() {
    // A mug that still holds beer keeps its level.
    if (remainTimer > 0) return;
    if (drinkTrans) {
        Vec3 scale = drinkTrans->LocalScale();
        scale.y = defScaleY;
        drinkTrans->SetLocalScale(scale);
    }
    remainTimer = TIME;
}

void Beer::OnAnimationEvent(const std::string& name) {
    if (name == "start_consume")
        start_consume();
    else if (name == "stop_consume")
        stop_consume();
    else if (name == "reset_consume")
        reset_consume();
}

void Beer::OnFinishBeer() {
    // The switch sees the count before this beer, so case 6 is the seventh mug. The count is not
    // reset afterwards, so the stages come once.
    const int finished = beer_count;
    beer_count = finished == INT32_MAX ? finished : finished + 1;
    switch (finished) {
        case 0: ModeRules::SetAchievement("beer1", true); break;
        case 6:
            if (animatorCamera) animatorCamera->SetInteger("iDrunk_Level", 1);
            if (bloomCamera) bloomCamera->bloom = true;
            break;
        case 9:
            if (animatorCamera) animatorCamera->SetInteger("iDrunk_Level", 2);
            magicSE = MatchServices::PlayLoop(SE_ID::Magic);
            ModeRules::SetAchievement("beer10", true);
            break;
        case 12:
            if (animatorCamera) animatorCamera->speed = 0.25f;
            if (animatorScreen) animatorScreen->SetInteger("iDrunk_Level", 3);
            SoberUpAsync().Forget();
            break;
        default: break;
    }
    MatchServices::PlaySE(SE_ID::Beer_Ahhhh);
}

Task<> Beer::SoberUpAsync() {
    const CancellationToken token = DestroyToken();
    drunkReseting = true;
    co_await Delay(1.0f, Clock::Scaled, token);
    if (magicSE) magicSE->Stop();
    magicSE = nullptr;
    RestoreBloom();
    if (animatorCamera) animatorCamera->SetInteger("iDrunk_Level", 0);
    co_await Delay(5.0f, Clock::Scaled, token);
    // The screen settles five seconds after the camera, and the button stays dead until then.
    if (animatorScreen) animatorScreen->SetInteger("iDrunk_Level", 0);
    drunkReseting = false;
}

void Beer::RestoreBloom() {
    if (bloomCamera) bloomCamera->bloom = orgBloom;
}

void Beer::OnDestroyed() {
    if (drinkSE) drinkSE->Stop();
    if (magicSE) magicSE->Stop();
    drinkSE = magicSE = nullptr;
    // The camera may outlive the mug and would otherwise keep the bloom.
    RestoreBloom();
}

}  // namespace qz
