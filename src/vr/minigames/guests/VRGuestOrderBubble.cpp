/*
 * Wraps an instance of an order template in a world-space canvas and keeps it at a caller-supplied
 * point, turned toward the main camera. SetTargetPosition only stores the two points; the late
 * step applies them, and until the first call it does nothing. The background shows the feed state
 * by colour and pulse, and its vertical flip follows the tail anchor. Motion runs on unscaled
 * time.
 */
#include "vr/minigames/guests/VRGuestOrderBubble.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"

namespace qz::vr {

using namespace engine;

VRGuestOrderBubble* VRGuestOrderBubble::Create(const std::string& name, Object* parent,
                                               const std::shared_ptr<Template>& orderTemplate, float scale) {
    if (!orderTemplate) {
        Log::Error("[VRGuestOrderBubble] 注文テンプレートが未指定です");
        return nullptr;
    }
    Object& object = Object::Create(name);
    if (parent) object.SetParent(parent, false);
    AddRect(object);
    auto& canvas = object.AddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    canvas.SetWorldSize({CanvasSize, CanvasSize});
    object.GetTransform().SetLocalScale(Vec3(scale));

    Object& copy = orderTemplate->Instantiate(&object);
    // The placement is reset after parenting, so the template's own offset, rotation and scale
    // don't add to the canvas's.
    RectTransform& rect = AddRect(copy);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetAnchoredPosition({0, 0});
    copy.GetTransform().SetLocalPosition({0, 0, 0});
    copy.GetTransform().SetLocalRotation(Math::Identity);
    copy.GetTransform().SetLocalScale(Vec3(1.0f));
    copy.SetActive(true);

    auto& bubble = object.AddComponent<VRGuestOrderBubble>();
    bubble.content = Ref<RectTransform>(rect);
    // Needs content to be set first, since the background is searched for beneath it.
    bubble.BindBackground();
    return &bubble;
}

Image* VRGuestOrderBubble::FindImage(Object* root, const std::string& name) {
    if (!root) return nullptr;
    for (Image* image : root->GetComponentsInChildren<Image>(true))
        if (image->GetObject().Name() == name) return image;
    return nullptr;
}

void VRGuestOrderBubble::BindBackground() {
    Image* bg = content ? FindImage(&content->GetObject(), "Bg") : nullptr;
    if (!bg) {
        Log::Error("[VRGuestOrderBubble] 注文テンプレートに Bg が見つかりません");
        return;
    }
    backgroundImage = Ref<Image>(*bg);
    background = Ref<RectTransform>(bg->GetRect());
    // Captured before Tick first tints the image; every later blend starts from this colour, so
    // tints don't accumulate.
    idleColor = bg->color;
}

void VRGuestOrderBubble::SetTargetPosition(Vec3 position, Vec3 tailAnchor) {
    targetPosition = position;
    tailAnchorPosition = tailAnchor;
    hasTarget = true;
}

void VRGuestOrderBubble::OnLateStep() {
    Tick(Time::UnscaledDeltaTime(), Time::UnscaledSinceStart());
}

void VRGuestOrderBubble::Tick(float dt, double now) {
    if (!hasTarget) return;
    if (!billboardTarget)
        if (Camera* camera = Camera::Main()) billboardTarget = Ref<Transform>(camera->GetTransform());

    Transform& t = GetTransform();
    t.SetPosition(targetPosition);
    if (Transform* head = billboardTarget.Get()) {
        Vec3 away = targetPosition - head->Position();
        // Dropping the height keeps the bubble upright. With the head almost straight above or
        // below, the remaining vector is too short to normalize, so the last rotation stays.
        away.y = 0;
        if (glm::dot(away, away) > 0.0001f) t.SetRotation(Math::LookRotation(glm::normalize(away), Math::Up));
    }

    RectTransform* bg = background.Get();
    Image* image = backgroundImage.Get();
    // Without a background the bubble still follows and turns; only the effects below are skipped.
    if (!bg || !image) return;
    const float d = targetPosition.y - tailAnchorPosition.y;
    // A bubble above its anchor gets -1, which mirrors the background vertically. Inside the
    // deadzone the previous sign holds, so small height changes can't make it flicker.
    if (std::abs(d) > TailFlipDeadzone) tailSign = d >= 0 ? -1.0f : 1.0f;
    feedable = Math::MoveTowards(feedable, feedableTarget, FeedableLerpSpeed * dt);
    const float wave = 0.5f + 0.5f * std::sin(static_cast<float>(now) * 2.0f * Math::Pi / PulsePeriod);
    // The wave spans 0 to 1, so the background never shrinks below its normal size; at feedable
    // 0.5 the peak adds half of PulseAmplitude.
    const float pulse = 1.0f + feedable * PulseAmplitude * wave;
    bg->GetTransform().SetLocalScale({pulse, pulse * tailSign, 1.0f});
    const float blend = Math::Clamp01(feedable);
    image->color = idleColor + (FeedableColor - idleColor) * blend;
    // Parts of the background art drawn as images of their own (its tail) take the same colour.
    for (Image* part : bg->GetObject().GetComponentsInChildren<Image>(true))
        if (part != image && part->GetObject().Name().starts_with("Bg")) part->color = image->color;
}

}  // namespace qz::vr
