// The monitor on the wall in front of the seat in a headset grilling scene: its screen mirrors the flat
// match HUD in large type: the mode's name and goal (challenges only), the time left with a draining
// gauge (or the time taken, in time attack), the score with a short swell when it rises, and in combo
// mode the flat next-order card with a caption and the combo indicator. It computes nothing of the
// match: it hides the flat time and score, reads their text and the match clock every frame, and moves
// the combo pieces onto its screen. Screen units are millimetres, origin at the centre, y up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace qz {
class GameControllerBase;
}

namespace qz::vr {

class VRWallGameBoard : public engine::Component {
public:
    static constexpr const char* TemplatePath = "VR/WallMonitor";
    static inline const engine::Vec2 Size{1.644f, 0.962f};  // m; the posters keep clear of half of it
    static inline const engine::Vec2 ScreenSize{1600, 900};
    static constexpr float ScreenDepth = 0.078f, CanvasLift = 0.0015f;
    static constexpr float CenterY = 0.88f, WallGap = 0.003f, FallbackDistance = 3;
    // m: in best friend the guests' order bubbles stand before the wall up to 1.15 m as the seat sees
    // them; hung this high, the screen's lower edge clears them and the score stays readable.
    static constexpr float GuestsCenterY = 1.66f;
    static constexpr float DefaultTimeMax = 120;
    static constexpr int HurrySeconds = 10;
    static constexpr float OrderScale = 1.1f, IndicatorScale = 0.9f;
    static constexpr int TextIdScore = 2064, TextIdTimeLeft = 2065, TextIdTimeElapsed = 2066;
    static constexpr float DimmedAlpha = 0.2f;
    static constexpr float DigitEm = 0.6f, SeparatorEm = 0.36f;
    static constexpr const char* ScoreTemplate = "00,000";
    static constexpr const char* GrillMasterScoreTemplate = "000,000";
    static constexpr const char* TimeAttackScoreTemplate = "0,000/0,000";
    static constexpr const char* CountdownTemplate = "0:00";
    static constexpr const char* ElapsedTemplate = "000.0";
    static constexpr float FontHeightRatio = 0.8f;

    static inline const engine::Color CaptionColor{1, 0.72f, 0.3f, 1};
    static inline const engine::Color ValueColor{0.98f, 0.97f, 0.94f, 1};
    static inline const engine::Color HurryColor{1, 0.3f, 0.2f, 1};
    static inline const engine::Color GaugeBackColor{1, 1, 1, 0.12f};
    static inline const engine::Color GaugeColor{1, 0.72f, 0.3f, 1};
    static inline const engine::Color PanelColor{0.07f, 0.08f, 0.12f, 1};

    // Builds and hangs a board; none when all four parts are missing.
    static VRWallGameBoard* Create(GameControllerBase* controller, engine::RectTransform* score,
                                   engine::RectTransform* time, engine::RectTransform* comboOrder,
                                   engine::RectTransform* comboIndicator);
    static void EnsureAllPlaced();
    static void SetAllDimmed(bool dimmed);
    static std::optional<std::pair<int, int>> ModeTextIds(const GameControllerBase* controller);
    // The height of the board's centre in the mode of `controller`.
    static float CenterYFor(const GameControllerBase* controller);
    static std::string ScoreCaption();
    static std::string TimeLeftCaption();
    static std::string TimeElapsedCaption();

    static std::string FormatSeconds(int seconds);
    static int RemainingSeconds(float remaining);
    static std::string FormatElapsed(float seconds);
    static std::string GroupDigits(const std::string& value);
    static std::string FixedWidth(const std::string& value, const std::string& templateText);
    static std::string Monospace(const std::string& value);
    static bool IsScoreGain(const std::string& previous, const std::string& current);
    static float TemplateEm(const std::string& templateText);
    static float FitFontSize(const std::string& templateText, float width, float height, float maxSize);
    static std::string VisibleText(const std::string& rich);

    // Hangs the board on the wall in front of the seat; again after the seat has moved.
    void Place();
    void EnsurePlaced() {
        if (!placed) Place();
    }
    void SetDimmed(bool dimmed);
    bool RefreshOrderCaption(int language, engine::Object* fontSearchRoot);

    bool IsPlaced() const { return placed; }
    bool IsDimmed() const { return dimmed; }
    float ScreenAlpha() const;
    std::string ScoreText() const { return scoreValue ? VisibleText(scoreValue->Text()) : std::string(); }
    std::string TimeText() const { return timeValue ? VisibleText(timeValue->Text()) : std::string(); }
    float ScoreFontSize() const { return scoreValue ? scoreValue->Settings().fontSize : 0.0f; }
    engine::Label* ModeName() const { return modeName.Get(); }
    engine::Label* ModeGoal() const { return modeGoal.Get(); }
    engine::Label* OrderCaption() const { return orderCaption.Get(); }
    engine::Label* ScoreValue() const { return scoreValue.Get(); }
    engine::Label* TimeValue() const { return timeValue.Get(); }
    engine::Image* GaugeFill() const { return gaugeFill.Get(); }
    engine::RectTransform* Gauge() const { return gaugeRoot.Get(); }
    engine::RectTransform* Screen() const { return canvas.Get(); }
    // Every board of the loaded scenes, inactive ones included.
    static std::vector<VRWallGameBoard*> All();

protected:
    void OnStep() override;

private:
    struct Row {
        float y, height;
    };
    bool BuildHeader();
    void BuildTimePanel(float x, float y, float w, float h);
    void BuildScorePanel(float x, float y, float w, float h);
    void MoveOntoScreen(engine::RectTransform& element, engine::Vec2 at, float scale);
    void StepScore();
    void StepTime();
    void StepPulse();
    void StepLanguage();
    bool ResolveClock();
    void RefreshHeader(int language, engine::Object* searchRoot);
    static std::optional<int> CurrentLanguage();

    engine::Ref<engine::RectTransform> scoreSource, timeSource;
    engine::Ref<engine::RectTransform> canvas;
    engine::Ref<engine::Label> scoreValue, timeValue, timeCaption;
    engine::Ref<engine::Image> gaugeFill;
    engine::Ref<engine::RectTransform> gaugeRoot;
    engine::Ref<engine::TextContent> scoreSourceText;
    engine::Ref<GameControllerBase> controller;
    std::function<float()> clockSeconds;
    float clockMax = DefaultTimeMax;
    bool countsDown = true;
    bool clockStarted = false;
    double nextTimeSearch = 0;
    std::optional<std::string> lastScore, lastTime;
    float scorePulse = 0;
    bool placed = false;
    std::string scoreTemplate = ScoreTemplate, timeTemplate = CountdownTemplate;
    engine::Ref<engine::Label> modeName, modeGoal;
    std::optional<std::pair<int, int>> modeTextIds;
    std::optional<int> headerLanguage;
    engine::Ref<engine::Label> orderCaption;
    std::optional<int> captionLanguage;
    engine::Ref<engine::CanvasGroup> screenGroup;
    bool dimmed = false;
};

}  // namespace qz::vr
