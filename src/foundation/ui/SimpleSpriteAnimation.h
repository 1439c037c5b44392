// A frame-by-frame animation of sprites, each shown for its own time, looping or once: on an interface
// image, or on a renderer in the world (as its main texture).
#pragma once

#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace qz::core {

class SimpleSpriteAnimation : public engine::Component {
public:
    enum class Mode { World = 0, UI = 1 };
    enum class Type { Loop = 0, OneShot = 1 };
    struct Data {
        engine::Sprite sprite;
        float wait = 0;  // seconds
    };

    Mode mode = Mode::UI;
    Type type = Type::Loop;
    std::vector<Data> datas;
    bool unscaleTimeFlag = false;
    engine::Ref<engine::Renderer> spriteRenderer;  // for World; the object's own when unset
    engine::Ref<engine::Image> image;              // for UI; likewise

    void Reset();
    void SetSpeedRatio(float ratio) { speedRatio = ratio; }
    int NextFrame() const { return id; }  // -1 once a one-shot animation has ended

protected:
    void OnStart() override;
    void OnStep() override;

private:
    void FindTarget();
    void ShowNext();
    int id = 0;
    float timer = 0;
    float speedRatio = 1;
};

}  // namespace qz::core
