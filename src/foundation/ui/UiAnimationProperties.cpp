/*
 * Registers one binder for each property name. Given an object, a binder looks up the component
 * and returns a setter for it, or an empty setter when the object has no such component. The
 * setters hold references, so a write after the component is gone does nothing.
 */
#include "foundation/ui/UiAnimationProperties.h"

#include "engine/anim/AnimationClip.h"
#include "engine/ui/Graphic.h"

namespace qz::core {

using namespace engine;

void RegisterUiAnimationProperties() {
    for (int channel = 0; channel < 4; ++channel) {
        static constexpr const char* Names[] = {"color.r", "color.g", "color.b", "color.a"};
        // The channel is captured by value and serves as index into both the names and the colour:
        // "color.b" writes color[2].
        AnimationClip::RegisterProperty(Names[channel], [channel](Object& object) -> PropertySetter {
            Graphic* graphic = object.GetComponent<Graphic>();
            if (!graphic) return {};
            Ref<Graphic> ref(*graphic);
            return [ref, channel](float v) {
                if (Graphic* g = ref.Get()) g->color[channel] = v;
            };
        });
    }
    AnimationClip::RegisterProperty("alpha", [](Object& object) -> PropertySetter {
        CanvasGroup* group = object.GetComponent<CanvasGroup>();
        if (!group) return {};
        Ref<CanvasGroup> ref(*group);
        return [ref](float v) {
            if (CanvasGroup* g = ref.Get()) g->alpha = v;
        };
    });
}

}  // namespace qz::core
