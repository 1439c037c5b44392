// The mug of beer at the free table. Holding the beer button lifts the mug; while the drinking
// animation is in its drinking phase the beer sinks over ten seconds of play, and an empty mug counts as
// one beer. The seventh, tenth and thirteenth beers make the player tipsy (the camera sways, the picture
// blooms, at last the screen wobbles), and then everything settles back.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "match/MatchServices.h"

namespace qz {

class Beer : public engine::Component, public engine::AnimationEventReceiver {
public:
    engine::Ref<engine::Animator> animator;        // reads "bPress"
    engine::Ref<engine::Animator> animatorCamera;  // reads "iDrunk_Level"
    engine::Ref<engine::Animator> animatorScreen;  // reads "iDrunk_Level"
    // The view whose picture blooms while tipsy; may be absent.
    engine::Ref<engine::Camera> bloomCamera;
    engine::Ref<engine::Transform> drinkTrans;

    static constexpr float TIME = 10.0f;
    // While set (by an overview camera at a shared table) the beer ignores its button.
    static inline bool InputSuppressed = false;

    void UpdateGame();
    void start_consume();
    void stop_consume();
    void reset_consume();
    void OnFinishBeer();
    void OnAnimationEvent(const std::string& name) override;

    int BeerCount() const { return beer_count; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    engine::Task<> SoberUpAsync();
    void RestoreBloom();

    float defScaleY = 1.0f;
    float remainTimer = TIME;
    int beer_count = 0;
    bool consumeFlag = false;
    bool drunkReseting = false;
    std::shared_ptr<LoopingSound> drinkSE, magicSE;
    bool orgBloom = false;
    bool isPress = false;
};

}  // namespace qz
