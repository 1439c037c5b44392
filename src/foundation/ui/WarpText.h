// Bends a label's characters along a curve: each character is lifted by the curve's value at its place
// across the text and turned to follow the curve's slope. It bends again whenever the text, the curve's
// second key or the scale changes, checking once a frame and bending at most every 0.025 s.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/core/Task.h"
#include "engine/ui/Label.h"

namespace qz::core {

class WarpText : public engine::Component {
public:
    engine::Ref<engine::Label> m_TextComponent;  // the object's own when unset
    engine::AnimationCurve VertexCurve{{{0, 0}, {0.25f, 2}, {0.5f, 0}, {0.75f, 2}, {1, 0}}};
    float CurveScale = 1;

    static engine::AnimationCurve CopyAnimationCurve(const engine::AnimationCurve& curve) { return curve; }

protected:
    void OnEnabled() override;

private:
    engine::Task<> WarpAsync();
    void Bend(engine::Label& label);
    bool scaled = false;  // the tenfold scale of the curve is applied once, not at every enabling
};

}  // namespace qz::core
