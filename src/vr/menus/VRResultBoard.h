// The LED leaderboard that drops from the ceiling at the end of a headset match. Its texts are drawn off
// screen onto two dot-matrix faces, a main panel and a ticker strip: alone, the score, the best, a status
// and the three boards (all time, today, this month) of eleven rows; at an online table the placings of
// up to four players. It falls for two seconds from above the ceiling to where the placement put it,
// flickers on, and keeps its ceiling mount hanging where it was. The result presenter feeds it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "online/table/Result_Net.h"
#include "shell/menus/Result.h"
#include "vr/menus/VRResultBoardLayout.h"
#include "vr/scene/led/VRLedTextRenderer.h"

namespace qz::engine::text {
class Font;
}

namespace qz::vr {

class VRResultBoard : public engine::Component {
public:
    static constexpr const char* TemplatePath = "VR/LEDLeaderboard";
    static inline const engine::Vec2 Size{2.394f, 1.359f};  // m at scale 1
    static inline const engine::IVec2 MainDots{768, 373};
    static inline const engine::IVec2 TickerDots{768, 32};
    static constexpr int RankingRows = 11, NetRows = 4;
    static constexpr float TickerSpeed = 48;  // dots a second
    static constexpr float DropSpeed = 0.5f;  // of the drop a second: two seconds down
    static constexpr float MountAboveBoard = 0.05f;

    static inline const engine::Color Amber{1, 0.66f, 0.12f, 1};
    static inline const engine::Color Yellow{1, 0.9f, 0.28f, 1};
    static inline const engine::Color Green{0.36f, 1, 0.4f, 1};
    static inline const engine::Color Red{1, 0.28f, 0.18f, 1};
    static inline const engine::Color Dim{0.78f, 0.5f, 0.12f, 1};
    static inline const engine::Color Bright{1, 0.93f, 0.62f, 1};
    static inline const engine::Color Ink{0, 0, 0, 1};
    static inline const engine::Color LampOn{0.25f, 1, 0.35f, 1};
    static inline const engine::Color LampOff{0.22f, 0.03f, 0.02f, 1};

    struct Row {
        engine::Ref<engine::WorldLabel> Rank, Name, Score;
        engine::Ref<engine::SpriteRenderer> Highlight;
        engine::Color RankColor = Dim, NameColor = Bright, ScoreColor = Yellow;
    };

    // Null, with a warning, when the board's model is missing.
    static VRResultBoard* Create(bool net, const VRResultBoardLayout::Placement& placement);

    void ShowSolo(const Result::BoardData& data);
    void ShowNet(const std::vector<Result_Net::ResultData>& rows);
    void SetTicker(std::string_view text);
    // Draws what is dirty and hands the faces their pictures now.
    void RenderNow();

    bool Landed() const { return landed; }
    double LandedAt() const { return landedAt; }
    bool IsPowered() const { return powered; }
    bool IsNet() const { return isNet; }
    const VRResultBoardLayout::Placement& Placement() const { return placement; }
    std::shared_ptr<engine::text::Font> TickerFont() const;

    // What the faces show, for tests and the tour.
    std::string HeaderText() const;
    std::string RowText(int column, int row) const;
    bool RowIsMine(int column, int row) const;
    std::string ColumnTitleText(int column) const;
    std::string ColumnRemainText(int column) const;
    std::string StatusText() const { return TextOf(status); }
    std::string TickerText() const { return TextOf(ticker); }
    bool TickerScrolls() const { return tickerScroll; }
    std::shared_ptr<engine::RenderTexture> MainTexture() const;
    std::shared_ptr<engine::RenderTexture> TickerTexture() const;
    engine::Object* MountRoot() const { return mountRoot.Get(); }

    // "---" for no name; a character outside the basic plane (or one the font lacks) shows as "?",
    // control characters and stray surrogate halves are dropped.
    static std::string SanitizeName(std::string_view name, const engine::text::Font* font);
    // "12:34:56" -> "12:34": the countdowns drop their seconds.
    static std::string TrimSeconds(const std::string& text);

protected:
    void OnLateStep() override;
    void OnDestroyed() override;

private:
    void Build(engine::Object& model, bool net, const VRResultBoardLayout::Placement& at);
    void BuildSolo();
    void BuildNet();
    Row BuildRow(const std::string& name, float x, float top, float width, float height, float rankWidth,
                 float nameWidth, float scoreWidth);
    engine::WorldLabel& MakeLabel(const std::string& name, engine::Vec2 size, engine::Vec2 center,
                                  engine::Color color, engine::text::HorizontalAlign align);
    void SetRow(Row& row, const std::string& rank, const std::string& name, const std::string& score,
                bool mine, engine::Color nameColor);
    void UpdateRemainTimes(bool force);
    void UpdateDrop();
    void PinMountToCeiling(engine::Object& model, float ceilingY);
    void ApplyDisplays();
    static std::string TextOf(const engine::Ref<engine::WorldLabel>& label) {
        return label ? label->Text() : std::string();
    }

    std::unique_ptr<VRLedTextRenderer> led;
    VRLedTextRenderer::Surface* main = nullptr;
    VRLedTextRenderer::Surface* ticker_ = nullptr;
    std::shared_ptr<engine::Material> mainMaterial, tickerMaterial, lampMaterial;
    engine::Ref<engine::Object> mountRoot;
    engine::Ref<engine::WorldLabel> scoreCaption, scoreValue, highCaption, highValue, status;
    std::array<engine::Ref<engine::WorldLabel>, 3> columnTitles, columnRemain;
    std::array<std::vector<Row>, 3> columns;
    std::string shownRemain;
    engine::Ref<engine::WorldLabel> netTitle, netRank;
    std::vector<Row> netRows;
    engine::Ref<engine::WorldLabel> ticker;
    bool tickerScroll = false;
    std::optional<Result::BoardData> lastSolo;
    std::optional<std::vector<Result_Net::ResultData>> lastNet;
    std::shared_ptr<engine::text::Font> sanitizedFont;
    float startTop = 0;
    double dropStartedAt = -1;
    bool landed = false;
    double landedAt = 0;
    bool powered = false;
    bool isNet = false;
    VRResultBoardLayout::Placement placement;
};

}  // namespace qz::vr
