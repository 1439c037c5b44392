/*
 * Draws a labelled picture of the controllers on a canvas: the illustration, a ring round each
 * control and a line from each ring to its text. Draw is the way in: it makes the labels first to
 * learn their heights, gets the positions from LayoutCallouts, then adds rings and lines and puts
 * the labels in place. LayoutCallouts only computes, with y upward, and creates no objects. The
 * index in each layout ties it back to its callout, which is needed because a callout without a
 * matching marker gets no layout.
 */
#include "vr/controllers/VRControllerDiagram.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"
#include "engine/ui/Label.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "vr/scene/VRNetBootstrap.h"

namespace qz::vr {

using namespace engine;

namespace {

using HAlign = text::HorizontalAlign;

bool HasLineBreak(const std::string& s) {
    return s.find('\n') != std::string::npos;
}

// Looks for the plain space only, so Japanese and Chinese labels written without one are treated
// as a single word and not wrapped.
bool HasSpace(const std::string& s) {
    return s.find(' ') != std::string::npos;
}

// Picture, labels, rings and lines are all made here, so they share one origin and one way of
// being placed by their middle, and take the layer of their parent.
RectTransform& Rect_(Object& parent, const char* name, Vec2 size, Vec2 at) {
    Object& o = Object::Create(name, &parent);
    o.SetLayer(parent.Layer());
    RectTransform& rect = AddRect(o);
    rect.Place({0.5f, 0.5f}, size, at);
    return rect;
}

// Spreads the labels of one column so that none overlaps the next or leaves the label area; the upward
// pass has the last word, so a crowded column overflows at the top.
void Spread(std::vector<VRControllerDiagram::CalloutLayout*>& column, const std::vector<float>& meanX,
            bool left) {
    if (column.empty()) return;
    // Top to bottom; labels at about the same height put the outer control first. An insertion sort:
    // a column holds a few labels, and equal ones keep their order.
    auto before = [&](const auto* a, const auto* b) {
        // Heights within 1 unit count as equal, which is not transitive: 10 and 10.8 tie, 10.8 and
        // 11.6 tie, yet 10 and 11.6 do not. std::sort requires a consistent order; the neighbour
        // swaps below stay in bounds without one.
        if (std::abs(a->position.y - b->position.y) > 1) return a->position.y > b->position.y;
        const float ax = meanX[static_cast<size_t>(a->index)], bx = meanX[static_cast<size_t>(b->index)];
        return left ? ax < bx : ax > bx;
    };
    for (size_t i = 1; i < column.size(); ++i)
        for (size_t j = i; j > 0 && before(column[j], column[j - 1]); --j)
            std::swap(column[j], column[j - 1]);
    // Downward pass: the first label is kept under the top limit and each later one is pushed
    // below its neighbour. Two labels 40 high that both want y = 100 end up at 100 and at 60 -
    // LabelSpacing, if the top limit leaves the first alone.
    for (size_t i = 0; i < column.size(); ++i) {
        auto& l = *column[i];
        l.position.y = std::min(l.position.y, VRControllerDiagram::LabelAreaTop - l.size.y / 2);
        if (i > 0) {
            const auto& p = *column[i - 1];
            l.position.y = std::min(
                l.position.y, p.position.y - p.size.y / 2 - VRControllerDiagram::LabelSpacing - l.size.y / 2);
        }
    }
    // Upward pass, from the lowest label: it is lifted to the bottom limit if needed and pushes
    // those above it up in turn. The top limit is not applied again here.
    for (size_t k = column.size(); k-- > 0;) {
        auto& l = *column[k];
        l.position.y = std::max(l.position.y, l.size.y / 2 + VRControllerDiagram::LabelAreaBottom);
        if (k + 1 < column.size()) {
            const auto& n = *column[k + 1];
            l.position.y = std::max(
                l.position.y, n.position.y + n.size.y / 2 + VRControllerDiagram::LabelSpacing + l.size.y / 2);
        }
    }
}

// Where the straight path from the rectangle's centre toward `t` leaves it; `t` itself when inside.
Vec2 LeaveRect(const engine::Rect& r, Vec2 t) {
    if (r.Contains(t)) return t;
    const Vec2 c = r.Center();
    const Vec2 d = t - c;
    // The smaller of the two ratios tells which edge is met first. For a 200 by 40 rectangle
    // centred on 0 and a target at (50, 80), the ratios are 100/50 = 2 and 20/80 = 0.25, so the
    // path leaves through the top edge at (12.5, 20). The tests on d avoid a division by zero when
    // the target is straight above or beside the centre.
    float s = 1.0f;
    if (std::abs(d.x) > 1e-6f) s = std::min(s, (r.width / 2) / std::abs(d.x));
    if (std::abs(d.y) > 1e-6f) s = std::min(s, (r.height / 2) / std::abs(d.y));
    return c + d * s;
}

}  // namespace

std::string VRControllerDiagram::GetTableDepthLabel() {
    return TextUtils::GetTextOrFallback(2063, "卓との距離", "Table distance", "与桌子的距离", "與桌子的距離");
}

std::string VRControllerDiagram::GetMenuLabel(bool isOnline) {
    return isOnline ? TextUtils::GetTextOrFallback(2030, "タイトルへ戻る", "Return to title", "返回标题画面",
                                                   "返回標題畫面")
                    : TextUtils::GetTextOrFallback(2029, "ポーズ", "Pause", "暂停", "暫停");
}

std::string VRControllerDiagram::GetTableHeightLabel() {
    return TextUtils::GetTextOrFallback(2057, "卓の高さ", "Table height", "桌面高度", "桌面高度");
}

// The line break makes both Draw and LayoutCallouts give this label the two-line height, and the
// size tag sets the second line smaller.
std::string VRControllerDiagram::GetRecenterLabel() {
    return TextUtils::GetTextOrFallback(2070, "位置リセット", "Recenter", "重置位置", "重置位置") +
           "\n<size=70%>" + TextUtils::GetTextOrFallback(2094, "(長押し)", "(hold)", "（长按）", "（長按）") +
           "</size>";
}

std::string VRControllerDiagram::GetGrabLabel() {
    return TextUtils::GetTextOrFallback(2025, "つかむ", "Grab", "夹起", "夾起");
}

// Grab names two controls, so its one label gets two rings and two lines. The order here becomes
// the index that links labels, heights and layouts.
std::vector<VRControllerDiagram::Callout> VRControllerDiagram::BuildCallouts(bool isOnline) {
    return {
        {GetTableDepthLabel(), Side::Left, {VRControlAction::TableDepth}},
        {GetMenuLabel(isOnline), Side::Left, {VRControlAction::Menu}},
        {GetTableHeightLabel(), Side::Right, {VRControlAction::TableHeight}},
        {GetRecenterLabel(), Side::Right, {VRControlAction::Recenter}},
        {GetGrabLabel(), Side::Bottom, {VRControlAction::Grab, VRControlAction::Trigger}},
    };
}

std::vector<VRControllerDiagram::Callout> VRControllerDiagram::BuildCalloutsForScene() {
    return BuildCallouts(VRNetBootstrap::IsOnline());
}

// The width is fixed and the height follows the picture's proportions: a 1400 by 980 sprite gets a
// height of 0.7 * ArtWidth. The rectangle is centred on x = 0, and the lower bound of 1 prevents a
// division by zero for an empty size.
engine::Rect VRControllerDiagram::ArtRect(Vec2 spriteSize) {
    return {-ArtWidth / 2, ArtBottom, ArtWidth, spriteSize.y * ArtWidth / std::max(spriteSize.x, 1.0f)};
}

// Works in three steps: find each callout's controls and a first position for its label, spread
// the side columns, then run the lines from the final positions. `heights` is optional and is
// indexed by callout, not by layout.
std::vector<VRControllerDiagram::CalloutLayout> VRControllerDiagram::LayoutCallouts(
    const std::vector<Callout>& callouts, const std::vector<VRControllerArtSet::Marker>& markers,
    engine::Rect art, const std::vector<float>* heights) {
    const float cx = art.x + art.width / 2;
    // Distance from the middle of the drawing to the middle of a side label, the same on both
    // sides.
    const float column = art.width / 2 + SideLabelGap + SideLabelWidth / 2;
    const float bottomY = art.y + BottomLabelHeightRatio * art.height;
    std::vector<CalloutLayout> layouts;
    std::vector<std::vector<std::pair<Vec2, float>>> anchors;
    // Indexed by callout, since Spread looks it up through the layout's index.
    std::vector<float> meanX(callouts.size(), 0.0f);
    for (size_t i = 0; i < callouts.size(); ++i) {
        const Callout& callout = callouts[i];
        std::vector<std::pair<Vec2, float>> points;
        // Marker shares become positions on the drawing. With art at x = -500, y = 0, 1000 wide
        // and 700 high, a marker at (0.25, 0.5) with radius 0.02 lands at (-250, 350) with a ring
        // radius of 20 * RingScale. The radius scales with the width alone, so rings stay round.
        for (VRControlAction action : callout.targets)
            for (const auto& marker : markers)
                if (marker.action == action)
                    points.push_back({{art.x + art.width * marker.normalizedPosition.x,
                                       art.y + art.height * marker.normalizedPosition.y},
                                      art.width * marker.normalizedRadius * RingScale});
        // Besides dropping the callout, this keeps the averages below from dividing by zero.
        if (points.empty()) continue;
        CalloutLayout layout;
        layout.index = static_cast<int>(i);
        layout.text = callout.text;
        layout.side = callout.side;
        const float height = heights && i < heights->size() ? (*heights)[i]
                             : HasLineBreak(callout.text)   ? LabelTwoLineHeight
                                                            : LabelLineHeight;
        float sumX = 0, sumY = 0;
        for (const auto& p : points) sumX += p.first.x, sumY += p.first.y;
        meanX[i] = sumX / static_cast<float>(points.size());
        // A bottom label has a fixed size and place, so its height entry is not used and Spread
        // does not move it.
        if (callout.side == Side::Bottom) {
            layout.size = BottomLabelSize;
            layout.position = {cx, bottomY};
            layout.alignment = HAlign::Center;
        } else {
            const bool left = callout.side == Side::Left;
            layout.size = {SideLabelWidth, height};
            // A side label starts level with the average height of its controls; Spread moves it
            // only where room is short.
            layout.position = {left ? cx - column : cx + column, sumY / static_cast<float>(points.size())};
            layout.alignment = left ? HAlign::Right : HAlign::Left;  // toward the drawing
        }
        // The two lists grow together, so layouts[k] and anchors[k] belong to the same callout.
        layouts.push_back(std::move(layout));
        anchors.push_back(std::move(points));
    }
    for (Side side : {Side::Left, Side::Right}) {
        std::vector<CalloutLayout*> column;
        // Spread moves the labels through these pointers, which stay valid because nothing is
        // added to `layouts` any more.
        for (auto& layout : layouts)
            if (layout.side == side) column.push_back(&layout);
        Spread(column, meanX, side == Side::Left);
    }
    // Must follow the spreading, because each line starts from its label's final position.
    for (size_t k = 0; k < layouts.size(); ++k) {
        CalloutLayout& l = layouts[k];
        for (const auto& [t, r] : anchors[k]) {
            Vec2 start;
            if (l.side == Side::Left)
                start = {l.position.x + l.size.x / 2 + 8, l.position.y};
            else if (l.side == Side::Right)
                start = {l.position.x - l.size.x / 2 - 8, l.position.y};
            else
                start = LeaveRect(l.Bounds(), t);
            const Vec2 d = t - start;
            const float length = glm::length(d);
            // The line stops at the ring's edge instead of its centre: from (0, 0) to a control at
            // (100, 0) with radius 20 it ends at (80, 0). When start and control coincide there is
            // no direction to follow, so it ends at the control.
            const Vec2 end = length > 1e-6f ? t - d / length * r : t;
            l.targets.push_back({t, r, start, end});
        }
    }
    return layouts;
}

// Built once, on the first call, and then shared by all rings. The pixels are white so that the
// image's colour decides how the ring looks.
const Sprite& VRControllerDiagram::RingSprite() {
    static const Sprite sprite = [] {
        constexpr int Size = 128;
        std::vector<uint8_t> pixels(Size * Size * 4);
        for (int i = 0; i < Size; ++i)
            for (int j = 0; j < Size; ++j) {
                // Distance from the pixel's centre to the middle of the texture. The ring is solid
                // from 54.5 to 62.5 and fades over one pixel at either edge: at 63 the outer
                // factor is 0.5 and the alpha floor(127.5) = 127.
                const float d = std::hypot(j + 0.5f - 64, i + 0.5f - 64);
                const float a = std::clamp(63.5f - d, 0.0f, 1.0f), b = std::clamp(d - 53.5f, 0.0f, 1.0f);
                uint8_t* p = &pixels[static_cast<size_t>((i * Size + j) * 4)];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::floor(255 * a * b));
            }
        Sprite s;
        s.texture = Texture::FromPixels(Size, Size, TextureFormat::RGBA8, pixels);
        s.textureSize = {Size, Size};
        s.pixelsPerUnit = 100;
        return s;
    }();
    return sprite;
}

// Adds the text of each label it places to `lines` without clearing the list. An entry with no
// picture creates nothing and adds nothing.
void VRControllerDiagram::Draw(Object& canvas, const VRControllerArtSet::Entry& entry,
                               const std::vector<Callout>& callouts, std::vector<std::string>& lines,
                               const Object* fontContext) {
    if (!entry.HasIllustration()) return;
    const Vec2 pixels = entry.illustration.textureSize;
    const engine::Rect art = ArtRect(pixels);
    // Rect_ places by the middle, so half the height is added to the bottom edge.
    RectTransform& picture =
        Rect_(canvas, "ControllerArt", {art.width, art.height}, {0, art.height / 2 + ArtBottom});
    auto& image = picture.GetObject().AddComponent<Image>();
    image.sprite = entry.illustration;
    image.raycastTarget = false;

    // One label for each callout, hidden until laid out; its height follows its text.
    std::vector<Label*> labels(callouts.size(), nullptr);
    std::vector<float> heights(callouts.size(), LabelLineHeight);
    for (size_t i = 0; i < callouts.size(); ++i) {
        const Callout& c = callouts[i];
        const float width = c.side == Side::Bottom ? BottomLabelSize.x : SideLabelWidth;
        RectTransform& rect = Rect_(canvas, "Callout", {width, LabelTwoLineHeight}, {0, 0});
        auto& label = rect.GetObject().AddComponent<Label>();
        label.raycastTarget = false;
        label.color = PosterInkColor;
        label.SetFontSize(LabelFontSize);
        label.SetAutoSize(true, LabelFontSizeMin, LabelFontSize);
        label.SetAlignment(HAlign::Center, text::VerticalAlign::Middle);
        label.EditSettings().bold = true;
        label.SetWrap(HasSpace(c.text));
        // Font, wrapping and text must all be set before the measurement below, since the
        // preferred height depends on them.
        TextSetting::ApplyBodyFont(&label, fontContext);
        label.SetText(c.text);
        if (HasLineBreak(c.text)) {
            heights[i] = LabelTwoLineHeight;
        } else if (HasSpace(c.text)) {
            // Measured at the full font size in a box far taller than needed, so that neither
            // shrinking nor the box hides a wrap. Text that needs more than one line at that size
            // gets the two-line height, and automatic sizing is then switched back on.
            label.SetAutoSize(false, LabelFontSizeMin, LabelFontSize);
            rect.SetSizeDelta({width, 1000});
            if (label.PreferredHeight() > LabelLineHeight) heights[i] = LabelTwoLineHeight;
            label.SetAutoSize(true, LabelFontSizeMin, LabelFontSize);
        }
        rect.GetObject().SetActive(false);
        labels[i] = &label;
    }

    const std::vector<CalloutLayout> layouts = LayoutCallouts(callouts, entry.markers, art, &heights);
    // All rings are made before any line, and the labels are moved behind both in sibling order
    // further down.
    for (const CalloutLayout& l : layouts)
        for (const CalloutTarget& t : l.targets) {
            RectTransform& ring = Rect_(canvas, "CalloutRing", Vec2(2 * t.radius), t.center);
            auto& ringImage = ring.GetObject().AddComponent<Image>();
            ringImage.sprite = RingSprite();
            ringImage.color = CalloutColor;
            ringImage.raycastTarget = false;
        }
    for (const CalloutLayout& l : layouts)
        for (const CalloutTarget& t : l.targets) {
            // A line is a thin flat rectangle centred between its ends and turned to fit: a
            // difference of (30, 40) gives a length of 50 and an angle of about 53 degrees.
            const Vec2 d = t.lineEnd - t.lineStart;
            RectTransform& line = Rect_(canvas, "CalloutLine", {glm::length(d), CalloutLineWidth},
                                        (t.lineStart + t.lineEnd) * 0.5f);
            line.GetTransform().SetLocalRotation(
                Math::AngleAxis(std::atan2(d.y, d.x) * Math::Rad2Deg, Math::Forward));
            auto& lineImage = line.GetObject().AddComponent<Image>();
            lineImage.color = CalloutColor;
            lineImage.raycastTarget = false;
        }
    for (const CalloutLayout& l : layouts) {
        lines.push_back(l.text);
        Label* label = labels[static_cast<size_t>(l.index)];
        RectTransform& rect = AddRect(label->GetObject());
        rect.SetSizeDelta(l.size);
        rect.SetAnchoredPosition(l.position);
        label->SetAlignment(l.alignment, text::VerticalAlign::Middle);
        // The labels were created before the rings and lines, so they have to be moved to the end
        // of the sibling order.
        label->GetObject().SetAsLastSibling();
        label->GetObject().SetActive(true);
        // Marks the label as used, so that the clean-up loop below does not destroy it.
        labels[static_cast<size_t>(l.index)] = nullptr;
    }
    // Callouts with no control on this drawing leave nothing behind.
    for (Label* label : labels)
        if (label) label->GetObject().Destroy();
}

}  // namespace qz::vr
