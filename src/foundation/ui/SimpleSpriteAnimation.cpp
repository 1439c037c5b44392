/*
 * Steps through the frames on a timer, at most one per update, and writes the sprite to the image
 * or its texture to the renderer's material. The id names the frame to show next, not the visible
 * one; -1 marks a finished one-shot, which stays on its last frame until Reset.
 */
#include "foundation/ui/SimpleSpriteAnimation.h"

#include "engine/core/Time.h"
#include "engine/render/Material.h"

namespace qz::core {

void SimpleSpriteAnimation::FindTarget() {
    if (mode == Mode::UI && !image) image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    if (mode == Mode::World && !spriteRenderer)
        spriteRenderer = engine::Ref<engine::Renderer>(GetComponent<engine::Renderer>());
}

void SimpleSpriteAnimation::OnStart() {
    FindTarget();
    ShowNext();
}

void SimpleSpriteAnimation::Reset() {
    id = 0;
    FindTarget();
    ShowNext();
}

void SimpleSpriteAnimation::ShowNext() {
    // Covers an empty list and a list that has become shorter than id.
    if (datas.empty() || id < 0 || id >= static_cast<int>(datas.size())) return;
    const Data& frame = datas[id];
    if (mode == Mode::UI) {
        if (auto* target = image.Get()) target->sprite = frame.sprite;
    } else if (auto* renderer = spriteRenderer.Get()) {
        if (engine::Material* material = renderer->OwnMaterial())
            material->SetTexture("_MainTex", frame.sprite.texture);
    }
    // The wait is assigned, not added, so time overshot on the previous frame is not carried over.
    timer = frame.wait;
    ++id;
    // With three frames, showing frame 2 moves id to 3, which becomes 0 for a loop and -1 for a
    // one-shot.
    if (id >= static_cast<int>(datas.size())) id = type == Type::Loop ? 0 : -1;
}

void SimpleSpriteAnimation::OnStep() {
    if (id == -1) return;
    if (timer > 0) {
        float dt = unscaleTimeFlag ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
        timer -= dt * speedRatio;
    }
    if (timer <= 0) ShowNext();
}

}  // namespace qz::core
