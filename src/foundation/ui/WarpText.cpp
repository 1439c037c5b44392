/*
 * Bends a label along a curve by moving the vertices of its laid-out characters. Enabling starts a
 * coroutine that watches the text, the scale, the curve's second key and the layout, and bends
 * again when one of them changes. It ends when the object is inactive or gone, or the label is.
 */
#include "foundation/ui/WarpText.h"

#include <cmath>

namespace qz::core {

void WarpText::OnEnabled() {
    if (!m_TextComponent) m_TextComponent = engine::Ref<engine::Label>(GetComponent<engine::Label>());
    WarpAsync().Forget();
}

engine::Task<> WarpText::WarpAsync() {
    engine::Label* label = m_TextComponent.Get();
    if (!label) co_return;
    // The factor of ten is applied once per component, not at each enabling: 1.5 becomes 15 and
    // stays 15.
    if (!scaled) {
        CurveScale *= 10;
        scaled = true;
    }
    bool changed = true;  // the first pass always bends
    std::string lastText;
    float lastScale = CurveScale;
    // Of the curve, only the second key's value is watched; a change to other keys alone does not
    // trigger a new bend.
    float lastSecondKey = VertexCurve.Keys().size() > 1 ? VertexCurve.Keys()[1].value : 0;
    while (IsAlive() && GetObject().ActiveSelf() && m_TextComponent) {
        float secondKey = VertexCurve.Keys().size() > 1 ? VertexCurve.Keys()[1].value : 0;
        // Any new layout (another size, rectangle or font, with the same text too) drops the bend.
        m_TextComponent->Layout();  // lays out what has changed since the last look
        bool laidOutAgain = m_TextComponent->Block().TakeChanged();
        if (!changed && !laidOutAgain && m_TextComponent->Text() == lastText && CurveScale == lastScale &&
            secondKey == lastSecondKey) {
            co_await engine::NextFrame();
            continue;
        }
        changed = false;
        lastScale = CurveScale;
        lastSecondKey = secondKey;
        lastText = m_TextComponent->Text();
        // Bend changes the vertices in place, so it needs a fresh flat layout; on bent ones the
        // effect would add up.
        m_TextComponent->ForceLayout();
        Bend(*m_TextComponent);
        m_TextComponent->Block().TakeChanged();  // this layout is the one just bent
        // Holds bends at least 25 ms of real time apart, while an unchanged label is checked every
        // frame.
        co_await engine::Delay(0.025f, engine::Clock::Real);
    }
}

void WarpText::Bend(engine::Label& label) {
    auto characters = label.Characters();
    if (characters.empty()) return;
    engine::text::TextRect bounds = label.DrawnBounds();
    float minX = bounds.min.x, maxX = bounds.Max().x;
    float width = maxX - minX;
    // The width is the divisor for each character's place on the curve.
    if (width <= 0) return;
    for (auto& c : characters) {
        if (!c.visible) continue;
        float middle = (c.vertices[0].position.x + c.vertices[2].position.x) / 2;
        float baseline = c.baseline;
        // Maps the character's middle to 0 at the left edge and 1 at the right: minX 10, width 200
        // and middle 60 give 0.25.
        float t0 = (middle - minX) / width;
        float y0 = VertexCurve.Evaluate(t0);
        float t1 = t0 + 0.0001f;
        float y1 = VertexCurve.Evaluate(t1);
        // The slope comes from a second sample 0.0001 further on. As middle equals minX + width *
        // t0, the x part is about width * 0.0001, or 0.02 for a width of 200.
        engine::Vec2 tangent{minX + width * t1 - middle, (y1 - y0) * CurveScale};
        float length = glm::length(tangent);
        tangent = length > 1e-5f ? tangent / length : engine::Vec2{0, 0};
        // The clamp keeps rounding from pushing the value outside acos's range, which would give
        // NaN.
        float angle =
            length > 1e-5f ? std::acos(std::clamp(tangent.x, -1.0f, 1.0f)) * engine::Math::Rad2Deg : 0.0f;
        // acos gives no sign, so a falling slope of 30 degrees becomes 330; a level one becomes
        // 360, which is no turn.
        float rotation = tangent.y > 0 ? angle : 360 - angle;
        float rad = rotation * engine::Math::Deg2Rad;
        float cs = std::cos(rad), sn = std::sin(rad);
        // Turned about its own middle on the baseline, then lifted by the curve.
        for (auto& v : c.vertices) {
            float x = v.position.x - middle, y = v.position.y - baseline;
            float rx = x * cs - y * sn, ry = x * sn + y * cs;
            v.position.x = rx + middle;
            v.position.y = ry + y0 * CurveScale + baseline;
        }
    }
}

}  // namespace qz::core
