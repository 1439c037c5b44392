// The controller drawing of the controls poster with its callouts: each control the player needs is
// ringed on the drawing and joined by a thin red line to its label; "Grab" stands under the drawing, the
// pause and table-distance labels on its left, the table-height and recentre labels on its right. The
// layout keeps the labels of one side from overlapping and inside the poster, and is a plain function of
// the callouts, the markers and the drawing's rectangle. Coordinates are canvas units of the poster
// (1580 x 1030, origin at its centre, x to the viewer's right, y up).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "vr/controllers/VRControllerArtSet.h"

namespace qz::vr {

class VRControllerDiagram {
public:
    static constexpr float ArtWidth = 700, ArtBottom = -205;
    static constexpr float SideLabelWidth = 365, SideLabelGap = 35;
    static constexpr float LabelFontSize = 60, LabelFontSizeMin = 44;
    static constexpr float LabelLineHeight = 90, LabelTwoLineHeight = 175, LabelSpacing = 18;
    static constexpr float RingScale = 0.75f;
    static constexpr float LabelAreaTop = 300, LabelAreaBottom = -215;
    static inline const engine::Vec2 BottomLabelSize{240, 90};
    static constexpr float BottomLabelHeightRatio = 0.09f;
    static constexpr float CalloutLineWidth = 7;
    static inline const engine::Color PosterInkColor{0.12f, 0.05f, 0.02f, 1.0f};
    static inline const engine::Color CalloutColor{0.72f, 0.12f, 0.08f, 1.0f};

    enum class Side { Left, Right, Bottom };
    struct Callout {
        std::string text;
        Side side = Side::Left;
        std::vector<VRControlAction> targets;
    };
    struct CalloutTarget {
        engine::Vec2 center{0.0f};
        float radius = 0;
        engine::Vec2 lineStart{0.0f}, lineEnd{0.0f};
    };
    struct CalloutLayout {
        int index = 0;
        std::string text;
        Side side = Side::Left;
        engine::Vec2 position{0.0f}, size{0.0f};
        engine::text::HorizontalAlign alignment = engine::text::HorizontalAlign::Center;
        std::vector<CalloutTarget> targets;
        engine::Rect Bounds() const {
            return {position.x - size.x / 2, position.y - size.y / 2, size.x, size.y};
        }
    };

    // The callouts in their order; online the menu button leads back to the title.
    static std::vector<Callout> BuildCallouts(bool isOnline);
    static std::vector<Callout> BuildCalloutsForScene();
    static std::string GetTableDepthLabel();
    static std::string GetMenuLabel(bool isOnline);
    static std::string GetTableHeightLabel();
    static std::string GetRecenterLabel();
    static std::string GetGrabLabel();

    // Where a drawing of `spriteSize` pixels lies: 700 wide, its bottom edge at y -205.
    static engine::Rect ArtRect(engine::Vec2 spriteSize);
    // The labels' places around the drawing; `heights` (by callout, may be short) overrides a label's
    // height. A callout without a marker on this drawing gets no layout.
    static std::vector<CalloutLayout> LayoutCallouts(const std::vector<Callout>& callouts,
                                                     const std::vector<VRControllerArtSet::Marker>& markers,
                                                     engine::Rect artRect, const std::vector<float>* heights);
    // Draws the drawing, the rings, the lines and the labels under `canvas`; appends each shown label's
    // text to `lines`. Nothing for an entry without a drawing.
    static void Draw(engine::Object& canvas, const VRControllerArtSet::Entry& entry,
                     const std::vector<Callout>& callouts, std::vector<std::string>& lines,
                     const engine::Object* fontContext);
    // The ring picture of the callouts, made once.
    static const engine::Sprite& RingSprite();
};

}  // namespace qz::vr
