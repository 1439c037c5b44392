// The dot-matrix LED scoreboard of the throwing games, hung on the wall beside a dart or pachinko board
// or carried by the darts hanger. Its main display shows the game's name, a status line, one row per
// throw with its label and points, and the best total; the lower display shows the total or, while a
// game waits for its first throw, a scrolling prompt. The games power it and refresh it from their
// score sheet whenever something changes; the texts are drawn off screen into the board's LED faces.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "vr/minigames/ThrowScoreSheet.h"
#include "vr/scene/led/VRLedTextRenderer.h"

namespace qz::vr {

class VRWallScoreboard : public engine::Component {
public:
    static constexpr const char* TemplatePath = "VR/LEDScoreboard";
    static inline const engine::Vec2 Size{1.03f, 1.084f};  // m, the model's outer width and height
    static inline const engine::IVec2 MainDots{320, 293};
    static inline const engine::IVec2 TotalDots{320, 30};
    static constexpr int SuperSample = VRLedTextRenderer::SuperSample;
    static constexpr float CenterY = 1.06f;  // m, the centre of a board hung on the wall
    static constexpr int SingleColumnMax = 12;
    static constexpr float SideGap = 0.15f;   // m between the game board's edge and this one
    static constexpr float WallGap = 0.003f;  // m in front of the wall's face
    static constexpr float TickerSpeed = 40;  // dots a second

    static inline const engine::Color Amber{1, 0.66f, 0.12f, 1};
    static inline const engine::Color Yellow{1, 0.9f, 0.28f, 1};
    static inline const engine::Color Green{0.36f, 1, 0.4f, 1};
    static inline const engine::Color Red{1, 0.28f, 0.18f, 1};
    static inline const engine::Color Dim{0.78f, 0.5f, 0.12f, 1};
    static inline const engine::Color PointsColor{1, 0.93f, 0.62f, 1};
    static inline const engine::Color LampOn{0.25f, 1, 0.35f, 1};
    static inline const engine::Color LampOff{0.22f, 0.03f, 0.02f, 1};

    // On which side of the game board, as the player sees it, the scoreboard hangs.
    enum class Side { ViewerLeft = -1, Auto = 0, ViewerRight = 1 };

    // Hung on the wall beside `board`, whose half width is `boardHalfWidth`; `wallDepth` is where it
    // stands along `facing` when no wall is found behind it; a zero `facing` takes the board's forward.
    static VRWallScoreboard* CreateBeside(engine::Transform& board, float boardHalfWidth, float wallDepth,
                                          const std::string& heading, int maxThrows, Side side,
                                          engine::Vec3 facing);
    // Mounted on `parent` (the darts hanger) at a local point, unturned, at a uniform scale.
    static VRWallScoreboard* CreateOn(engine::Transform& parent, engine::Vec3 localPosition, float scale,
                                      const std::string& heading, int maxThrows);

    // Redraws everything from the sheet. `thrown` < 0 takes the sheet's count; `promptStart` scrolls the
    // start prompt on the lower display while the sheet is empty.
    void Refresh(const ThrowScoreSheet* sheet, bool active, bool freeMode, int thrown, bool promptStart);
    void SetPowered(bool on);
    // Lays out the ticker, draws what is dirty and hands the faces their pictures.
    void RenderNow();

    // "(01)" for index 0.
    static std::string RowNumber(int index);
    // The points written inside a row: "  <color=#RRGGBB>＝ " points "</color>".
    static std::string InlinePoints(int points, engine::Color color);

    bool IsPowered() const { return powered; }
    bool IsTickerShown() const { return tickerOn; }
    std::string TickerText() const { return TextOf(ticker); }
    std::string Heading() const { return TextOf(title); }
    std::string StatusText() const { return TextOf(status); }
    std::string TotalText() const { return TextOf(total); }
    std::string BestText() const { return TextOf(best); }
    std::string RowText(int i) const;
    std::string RowPointsText(int i) const;
    engine::Color RowColor(int i) const;
    engine::Color StatusColor() const { return status ? status->color : engine::Colors::Clear; }
    int Columns() const { return maxThrows < SingleColumnMax + 1 ? 1 : 2; }
    int RowCount() const { return static_cast<int>(rows.size()); }
    engine::WorldLabel* Row(int i) const { return i >= 0 && i < RowCount() ? rows[i].Get() : nullptr; }
    engine::WorldLabel* RowPoints(int i) const {
        return i >= 0 && i < RowCount() ? rowPoints[i].Get() : nullptr;
    }
    const VRLedTextRenderer::Surface* TickerSurface() const { return tickerSurface; }
    std::shared_ptr<engine::RenderTexture> MainTexture() const;
    std::shared_ptr<engine::RenderTexture> TotalTexture() const;
    engine::Material* MainMaterial() const { return mainMaterial.get(); }
    engine::Material* TotalMaterial() const { return totalMaterial.get(); }
    engine::Material* LampMaterial() const { return lampMaterial.get(); }
    // Every scoreboard live in the loaded scenes.
    static const std::vector<VRWallScoreboard*>& Live();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateStep() override;
    void OnDestroyed() override;

private:
    void Build(const std::string& heading, int throws);
    void BuildMainTexts(const std::string& heading, int throws);
    void LayoutTicker();
    void ApplyDisplays();
    static std::string TextOf(const engine::Ref<engine::WorldLabel>& label) {
        return label ? label->Text() : std::string();
    }
    engine::WorldLabel& MakeLabel(VRLedTextRenderer::Surface& surface, const char* name, engine::Vec2 size,
                                  engine::Vec2 center, engine::Color color,
                                  engine::text::HorizontalAlign align);

    engine::Ref<engine::WorldLabel> title, status, total, ticker;
    bool tickerOn = false;
    engine::Ref<engine::WorldLabel> best;
    std::vector<engine::Ref<engine::WorldLabel>> rows, rowPoints;
    bool inlinePoints = true;
    int maxThrows = 0;
    std::unique_ptr<VRLedTextRenderer> led;
    VRLedTextRenderer::Surface* mainSurface = nullptr;
    VRLedTextRenderer::Surface* totalSurface = nullptr;
    VRLedTextRenderer::Surface* tickerSurface = nullptr;
    std::shared_ptr<engine::Material> mainMaterial, totalMaterial, lampMaterial;
    bool powered = true;
};

}  // namespace qz::vr
