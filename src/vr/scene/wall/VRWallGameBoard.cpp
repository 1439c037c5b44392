/*
 * Builds the monitor once in Create and then copies the match onto it in OnStep. Create hides the
 * flat score and time, lays out the panels for the parts it was given and finishes with Place,
 * which finds the wall. In each step the score text and the clock are compared with what was last
 * shown, and labels are rewritten when the string differs. Shown values pass through the text
 * helpers: format, group, pad to a template, then wrap in fixed-width tags; VisibleText undoes
 * those tags for readers. The font size comes from the same template, so it stays put while the
 * value changes.
 */
#include "vr/scene/wall/VRWallGameBoard.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "match/GameTimer.h"
#include "match/modes/GameController_BestFriend.h"
#include "match/modes/GameController_Combo.h"
#include "match/modes/GameController_GrillMaster.h"
#include "match/modes/GameController_Score.h"
#include "match/modes/GameController_TimeAttack.h"
#include "shell/app/SystemManager.h"
#include "shell/save/SaveDataContainer.h"
#include "shell/text/GameLocalization.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "vr/scene/hud/VRHudSuppressor.h"
#include "vr/scene/hud/VRMiniGameTexts.h"
#include "vr/scene/wall/VRWallProps.h"
#include "vr/scene/wall/VRWallSeat.h"
#include "vr/scene/wall/VRWorldPanel.h"

namespace qz::vr {

using namespace engine;
using text::HorizontalAlign;
using text::VerticalAlign;

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first run that starts with a digit and goes on with digits and commas, from `from`.
std::pair<size_t, size_t> NumberRun(const std::string& s, size_t from) {
    size_t start = from;
    while (start < s.size() && !IsDigit(s[start])) ++start;
    size_t end = start;
    while (end < s.size() && (IsDigit(s[end]) || s[end] == ',')) ++end;
    // With no digit left both ends equal s.size(), which callers test through `start`. Commas are
    // taken without checking their places, so a trailing one belongs to the run: "12, 5" gives
    // "12,".
    return {start, end};
}

// Drops the commas and needs every remaining character to be consumed, so "1,200" gives 1200. A
// number too large for int64_t gives nullopt instead of a clipped value.
std::optional<int64_t> ParseRun(std::string_view run) {
    std::string digits;
    for (char c : run)
        if (c != ',') digits += c;
    int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string Grouped(int64_t value) {
    std::string digits = std::to_string(value), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the count of digits still to come is a multiple of three: for
        // 1234567 that is before index 1 (six left) and index 4 (three left), giving 1,234,567.
        // The values come from runs that start with a digit, so there is no sign to upset the
        // count.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Takes the first number anywhere in the text, not just at its start; "1,200/5,000" gives 1200 and
// the second number is ignored.
std::optional<int64_t> LeadingNumber(const std::string& s) {
    auto [start, end] = NumberRun(s, 0);
    if (start >= s.size()) return std::nullopt;
    return ParseRun(std::string_view(s).substr(start, end - start));
}

}  // namespace

// ---- Text helpers ----

int VRWallGameBoard::RemainingSeconds(float remaining) {
    // Rounds up so that the last second shows as 1 until it is over: 59.2 gives 60. The 0.001
    // absorbs float noise, so 10.0005 gives 10 and not 11. Negative times give 0.
    return std::max(0, static_cast<int>(std::ceil(remaining - 0.001f)));
}

// Minutes are not padded or capped: 75 gives "1:15", 5 gives "0:05".
std::string VRWallGameBoard::FormatSeconds(int seconds) {
    seconds = std::max(seconds, 0);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::string VRWallGameBoard::FormatElapsed(float seconds) {
    // Counts whole tenths and cuts off the rest, so 12.38 gives 123 and shows "12.3"; time never
    // runs ahead of the clock by rounding up. The upper bound 9999 stops the display at 999.9, the
    // longest value ElapsedTemplate has room for.
    const int tenths =
        std::clamp(static_cast<int>(std::floor(std::max(seconds, 0.0f) * 10 + 0.0001f)), 0, 9999);
    return fmt::format("{}.{}", tenths / 10, tenths % 10);
}

// Regroups each number and copies what lies between unchanged: "1200/5000" becomes "1,200/5,000".
// Commas already there are dropped first, so a grouped text comes out the same again. Leading
// zeros are lost, as the run goes through an integer.
std::string VRWallGameBoard::GroupDigits(const std::string& value) {
    std::string out;
    size_t at = 0;
    while (at < value.size()) {
        auto [start, end] = NumberRun(value, at);
        out.append(value, at, start - at);
        // No further number: the append above has already copied the tail.
        if (start >= value.size()) break;
        const std::string run = value.substr(start, end - start);
        const std::optional<int64_t> number = ParseRun(run);
        // A run that does not fit int64_t is kept as it was written.
        out += number ? Grouped(*number) : run;
        at = end;
    }
    return out;
}

std::string VRWallGameBoard::Monospace(const std::string& value) {
    std::string out;
    size_t i = 0;
    while (i < value.size()) {
        const bool digits = IsDigit(value[i]);
        size_t j = i;
        // A run of digits, or a run of anything else (kept whole, so a UTF-8 character is never split).
        while (j < value.size() && IsDigit(value[j]) == digits) ++j;
        out += fmt::format("<mspace={}em>{}</mspace>", digits ? "0.6" : "0.36", value.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string VRWallGameBoard::FixedWidth(const std::string& value, const std::string& templateText) {
    // Signed on purpose: a value longer than its template gives a negative count and simply gets
    // no padding, where an unsigned difference would wrap to a huge length. Lengths are in bytes.
    const long n = static_cast<long>(templateText.size()) - static_cast<long>(value.size());
    std::string out;
    // The missing left part is taken from the template and written fully transparent: "850" in
    // "00,000" is preceded by a hidden "00,". Alpha is set back before the value, or the value
    // would be invisible too.
    if (n > 0) out = "<alpha=#00>" + templateText.substr(0, static_cast<size_t>(n)) + "<alpha=#FF>";
    return out + Monospace(value);
}

// Undoes FixedWidth for ScoreText and TimeText. The hidden padding has to go first, while its
// alpha tags still mark it; once the tags are stripped its zeros would look like part of the
// value.
std::string VRWallGameBoard::VisibleText(const std::string& rich) {
    std::string s = rich;
    for (size_t start = s.find("<alpha=#00>"); start != std::string::npos;
         start = s.find("<alpha=#00>", start)) {
        const size_t end = s.find("<alpha=#FF>", start);
        if (end == std::string::npos) break;
        // 11 is the length of the closing alpha tag. The text behind it moves up to `start`, so
        // the search goes on from there.
        s.erase(start, end + 11 - start);
    }
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            const size_t close = s.find('>', i + 1);
            // A tag needs a closing bracket and at least one character inside; a lone "<" or an
            // empty "<>" is kept as text.
            if (close != std::string::npos && close > i + 1) {
                i = close;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Decides whether the score swells. With a number on both sides the first ones are compared, so in
// "1,200/5,000" a new second number alone is no gain, and neither is a falling score. If either
// side has no number, any change counts.
bool VRWallGameBoard::IsScoreGain(const std::string& previous, const std::string& current) {
    const auto a = LeadingNumber(previous), b = LeadingNumber(current);
    if (a && b) return *a < *b;
    return previous != current;
}

// Width of the template in em: "00,000" is 5 × 0.6 + 0.36 = 3.36. It counts bytes, so a template
// has to be plain ASCII.
float VRWallGameBoard::TemplateEm(const std::string& templateText) {
    float em = 0;
    for (char c : templateText) em += IsDigit(c) ? DigitEm : SeparatorEm;
    return em;
}

// Takes the smallest of maxSize, 0.8 of the height and the size at which the template fills 95% of
// the width. A 680 × 510 box with "00,000" and a maximum of 260 gives 0.95 × 680 / 3.36, about
// 192. An empty template has no width to divide by and gets the height limit.
float VRWallGameBoard::FitFontSize(const std::string& templateText, float width, float height,
                                   float maxSize) {
    const float em = TemplateEm(templateText);
    const float cap = std::min(maxSize, FontHeightRatio * height);
    return em <= 0 ? cap : std::min(cap, 0.95f * width / em);
}

// The first id is the mode's name, the second its goal. A null controller fails each cast and
// gives nullopt, as does a mode not named here; BuildHeader then leaves the header out.
std::optional<std::pair<int, int>> VRWallGameBoard::ModeTextIds(const GameControllerBase* c) {
    if (dynamic_cast<const GameController_Score*>(c)) return std::pair{150, 2105};
    if (dynamic_cast<const GameController_TimeAttack*>(c)) return std::pair{151, 2106};
    if (dynamic_cast<const GameController_Combo*>(c)) return std::pair{152, 2107};
    if (dynamic_cast<const GameController_GrillMaster*>(c)) return std::pair{153, 2108};
    if (dynamic_cast<const GameController_BestFriend*>(c)) return std::pair{154, 2109};
    return std::nullopt;
}

std::string VRWallGameBoard::ScoreCaption() {
    return TextUtils::GetTextOrFallback(TextIdScore, "スコア", "SCORE", "分数", "分數");
}

std::string VRWallGameBoard::TimeLeftCaption() {
    return TextUtils::GetTextOrFallback(TextIdTimeLeft, "残り時間", "TIME LEFT", "剩余时间", "剩餘時間");
}

std::string VRWallGameBoard::TimeElapsedCaption() {
    return TextUtils::GetTextOrFallback(TextIdTimeElapsed, "経過時間", "TIME", "经过时间", "經過時間");
}

// ---- Building ----

std::vector<VRWallGameBoard*> VRWallGameBoard::All() {
    std::vector<VRWallGameBoard*> boards;
    for (Object* object : World::AllObjects())
        if (auto* board = object->GetComponent<VRWallGameBoard>()) boards.push_back(board);
    return boards;
}

// The guide poster calls this before it measures the free wall, so that it reads final board
// positions.
void VRWallGameBoard::EnsureAllPlaced() {
    for (VRWallGameBoard* board : All()) board->EnsurePlaced();
}

void VRWallGameBoard::SetAllDimmed(bool on) {
    for (VRWallGameBoard* board : All()) board->SetDimmed(on);
}

VRWallGameBoard* VRWallGameBoard::Create(GameControllerBase* controller, RectTransform* score,
                                         RectTransform* time, RectTransform* comboOrder,
                                         RectTransform* comboIndicator) {
    // Leaves before the dimmer is installed or an object exists, so a refused call has no side
    // effects.
    if (!score && !time && !comboOrder && !comboIndicator) return nullptr;
    // The head-following HUD dims every monitor while a result is up.
    VRHudSuppressor::WallBoardsDimmer = [](bool on) { SetAllDimmed(on); };
    Object& object = Object::Create("VRWallGameBoard");
    auto& board = object.AddComponent<VRWallGameBoard>();
    board.controller = controller;

    // Without the model the board still gets its screen and works; just the monitor's body is
    // absent.
    std::shared_ptr<Template> model =
        Assets::IsRegistered(TemplatePath) ? Assets::LoadNow(TemplatePath).Result<Template>() : nullptr;
    if (model) {
        model->Instantiate(&object);
        const std::string cable[] = {"Cable"};
        VRWallProps::AddBoundsCollider(&object, cable);
    } else {
        Log::Warning("[VRWallGameBoard] モニターのテンプレートが見つかりません: {}", TemplatePath);
    }

    Object& screen = Object::Create("Screen", &object);
    screen.GetTransform().SetLocalPosition({0, 0, ScreenDepth + CanvasLift});
    board.canvas = VRWorldPanel::CreateCanvas(&screen, "Canvas", ScreenSize);

    board.scoreSource = score;
    board.timeSource = time;
    // The flat parts are made transparent but stay in the scene: StepScore keeps reading the
    // score's label, and ResolveClock may look for a GameTimer below the time.
    for (RectTransform* flat : {score, time}) {
        if (!flat) continue;
        auto& group = flat->GetObject().GetOrAddComponent<CanvasGroup>();
        group.alpha = 0;
        group.blocksRaycasts = false;
        group.interactable = false;
    }

    const bool header = board.BuildHeader();
    const bool combo = comboOrder || comboIndicator;
    // Centre and height of the panel row. A header pushes the row down, combo parts shorten it to
    // leave space below: with both, 95 and 370 put it between 280 and -90, under the goal line,
    // which ends at 306. The header must therefore be built first.
    const Row row = combo ? (header ? Row{95, 370} : Row{190, 420}) : (header ? Row{-70, 700} : Row{0, 700});
    if (score && time) {
        // With the indicator, 620-wide panels at ±460 leave a 300-wide gap in the middle for it.
        // Without it, 740-wide panels at ±400 leave 60.
        const float x = comboIndicator ? 460.0f : 400.0f, w = comboIndicator ? 620.0f : 740.0f;
        board.BuildTimePanel(-x, row.y, w, row.height);
        board.BuildScorePanel(x, row.y, w, row.height);
    } else if (time) {
        board.BuildTimePanel(0, row.y, 1500, row.height);
    } else if (score) {
        board.BuildScorePanel(0, row.y, 1500, row.height);
    }
    if (comboOrder) {
        board.MoveOntoScreen(*comboOrder, {0, header ? -320.0f : -265.0f}, OrderScale);
        // The caption hangs 16 below the row: its centre lies another 42 down, half its height of
        // 84. For the combo row with a header that is 95 - 185 - 58 = -148.
        Label& caption = VRWorldPanel::AddLabel(board.canvas->GetObject(), "OrderCaption", {1400, 84},
                                                {0, row.y - row.height / 2 - 16 - 42}, 72, CaptionColor,
                                                HorizontalAlign::Center, VerticalAlign::Middle,
                                                VRMiniGameTexts::ComboOrderCaption());
        caption.SetAutoSize(true, 36, 72);
        board.orderCaption = caption;
        // Stays empty if the save data is not ready yet; StepLanguage then writes the caption
        // again as soon as a language is known.
        board.captionLanguage = CurrentLanguage();
    }
    if (comboIndicator) board.MoveOntoScreen(*comboIndicator, {0, row.y}, IndicatorScale);
    // Needs board.controller, which decides the height, so it cannot run before that is set.
    board.Place();
    return &board;
}

bool VRWallGameBoard::BuildHeader() {
    // The ids are kept, not just the texts, so that RefreshHeader can fetch the texts again in
    // another language.
    modeTextIds = ModeTextIds(controller.Get());
    if (!modeTextIds) return false;
    Object& screen = canvas->GetObject();
    modeName = VRWorldPanel::AddLabel(screen, "ModeName", {1500, 72}, {0, 398}, 64, CaptionColor,
                                      HorizontalAlign::Center, VerticalAlign::Middle,
                                      TextUtils::GetText(modeTextIds->first));
    Label& goal = VRWorldPanel::AddLabel(screen, "ModeGoal", {1500, 56}, {0, 334}, 46, ValueColor,
                                         HorizontalAlign::Center, VerticalAlign::Middle,
                                         TextUtils::GetText(modeTextIds->second));
    goal.SetAutoSize(true, 24, 46);
    modeGoal = goal;
    headerLanguage = CurrentLanguage();
    return true;
}

namespace {

Label& ValueLabel(Object& panel, const char* name, Vec2 size, Vec2 at, const std::string& templateText) {
    Label& value = VRWorldPanel::AddLabel(panel, name, size, at, 260, VRWallGameBoard::ValueColor,
                                          HorizontalAlign::Center, VerticalAlign::Middle, "");
    // Automatic sizing is off because the size follows from the template; otherwise the digits
    // would grow and shrink with the value. A value longer than the template spills over the box
    // and is not cut.
    value.SetAutoSize(false, value.Settings().minSize, 260);
    value.SetOverflow(text::TextOverflow::Overflow);
    value.SetFontSize(VRWallGameBoard::FitFontSize(templateText, size.x, size.y, 260));
    return value;
}

}  // namespace

void VRWallGameBoard::BuildTimePanel(float x, float y, float w, float h) {
    RectTransform& panel = VRWorldPanel::CreateRect("TimePanel", canvas->GetObject(), {w, h}, {x, y});
    VRWorldPanel::AddImage(panel, PanelColor);
    // Caption, template, gauge and StepTime all depend on this flag, so it is settled first. Just
    // time attack counts up; a null controller counts down.
    countsDown = !dynamic_cast<GameController_TimeAttack*>(controller.Get());
    timeCaption = VRWorldPanel::AddLabel(panel.GetObject(), "Caption", {w - 60, 90}, {0, h / 2 - 75}, 76,
                                         CaptionColor, HorizontalAlign::Center, VerticalAlign::Middle,
                                         countsDown ? TimeLeftCaption() : TimeElapsedCaption());
    timeTemplate = countsDown ? CountdownTemplate : ElapsedTemplate;
    Label& value = ValueLabel(panel.GetObject(), "Value", {w - 60, h - 260}, {0, -20}, timeTemplate);
    timeValue = value;
    RectTransform& gauge =
        VRWorldPanel::CreateRect("Gauge", panel.GetObject(), {w - 140, 34}, {0, 60 - h / 2});
    VRWorldPanel::AddImage(gauge, GaugeBackColor);
    RectTransform& fillRect = VRWorldPanel::CreateRect("Fill", gauge.GetObject(), {w - 140, 34}, {0, 0});
    Image& fill = VRWorldPanel::AddImage(fillRect, GaugeColor);
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillAmount = 1;
    gaugeFill = fill;
    gaugeRoot = gauge;
    // In time attack the gauge exists but is switched off, so the references to it stay filled in
    // every mode with a time panel.
    gauge.GetObject().SetActive(countsDown);
    // Shown until the clock is found: 120 s gives "2:00", or "0.0" when counting up.
    value.SetText(countsDown ? FixedWidth(FormatSeconds(RemainingSeconds(DefaultTimeMax)), timeTemplate)
                             : FixedWidth(FormatElapsed(0), timeTemplate));
}

void VRWallGameBoard::BuildScorePanel(float x, float y, float w, float h) {
    RectTransform& panel = VRWorldPanel::CreateRect("ScorePanel", canvas->GetObject(), {w, h}, {x, y});
    VRWorldPanel::AddImage(panel, PanelColor);
    VRWorldPanel::AddLabel(panel.GetObject(), "Caption", {w - 60, 90}, {0, h / 2 - 75}, 76, CaptionColor,
                           HorizontalAlign::Center, VerticalAlign::Middle, ScoreCaption());
    GameControllerBase* c = controller.Get();
    // Time attack shows two numbers in one line, hence the much wider template and smaller type;
    // the template sets both padding and font size.
    scoreTemplate = dynamic_cast<GameController_TimeAttack*>(c)    ? TimeAttackScoreTemplate
                    : dynamic_cast<GameController_GrillMaster*>(c) ? GrillMasterScoreTemplate
                                                                   : ScoreTemplate;
    Label& value = ValueLabel(panel.GetObject(), "Value", {w - 60, h - 190}, {0, -45}, scoreTemplate);
    value.SetText(FixedWidth("0", scoreTemplate));
    scoreValue = value;
}

void VRWallGameBoard::MoveOntoScreen(RectTransform& element, Vec2 at, float scale) {
    element.GetObject().SetParent(&canvas->GetObject(), false);
    // Anchors and pivot go to the centre before the position is set, so that `at` counts from the
    // middle of the screen whatever layout the element had in the flat HUD.
    element.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    element.SetPivot({0.5f, 0.5f});
    element.GetTransform().SetLocalScale(Vec3(scale));
    element.GetTransform().SetLocalRotation(Math::Identity);
    element.SetAnchoredPosition(at);
    // Read after the anchored position is set: x and y are kept, and any depth left from the old
    // layout is removed so the element lies in the screen's plane.
    Vec3 local = element.GetTransform().LocalPosition();
    element.GetTransform().SetLocalPosition({local.x, local.y, 0});
}

// ---- Placing and dimming ----

float VRWallGameBoard::CenterYFor(const GameControllerBase* c) {
    return dynamic_cast<const GameController_BestFriend*>(c) ? GuestsCenterY : CenterY;
}

// Looks for the wall from the seat; without a seat from the main camera, and failing both from a
// fixed point at 0.88 m. In the latter two cases the direction is world +z, not where the camera
// looks.
void VRWallGameBoard::Place() {
    const float centerY = CenterYFor(controller.Get());
    Vec3 direction{0, 0, 1};
    Vec3 eye{0, 0.88f, 0};
    if (std::optional<VRWallSeat> seat = VRWallSeat::FromBootstrap(false)) {
        direction = seat->forward;
        eye = seat->eye;
    } else if (Camera* camera = Camera::Main()) {
        eye = camera->GetTransform().Position();
    }
    float d = 0;
    Vec3 n;
    Vec3 position;
    Quat rotation;
    if (VRWorldPanel::TryFindWall(eye, direction, 0.3f, d, n)) {
        position = eye + Math::Normalized(direction) * d + n * WallGap;
        // The height comes from the mode, not from where the ray met the wall. The n.y term keeps
        // the vertical share of the gap on a wall that is not upright.
        position.y = centerY + n.y * WallGap;
        rotation = Math::LookRotation(n, Math::Up);
    } else {
        Log::Warning("[VRWallGameBoard] 席の正面の壁が見つからないので、席の正面に浮かせます");
        position = eye + Math::Normalized(direction) * FallbackDistance;
        position.y = centerY;
        rotation = Math::LookRotation(-direction, Math::Up);
    }
    GetTransform().SetPositionAndRotation(position, rotation);
    // Set for the floating fallback too, so EnsurePlaced does not search again; once a wall or
    // seat has changed, Place has to be called directly.
    placed = true;
    GetObject().SetActive(true);
}

void VRWallGameBoard::SetDimmed(bool on) {
    // The flag is stored even without a canvas. The group is added at the first call, and until
    // then ScreenAlpha reports 1.
    dimmed = on;
    if (!canvas) return;
    if (!screenGroup) {
        auto& group = canvas->GetObject().GetOrAddComponent<CanvasGroup>();
        group.blocksRaycasts = false;
        group.interactable = false;
        screenGroup = group;
    }
    screenGroup->alpha = on ? DimmedAlpha : 1.0f;
}

float VRWallGameBoard::ScreenAlpha() const {
    return screenGroup ? screenGroup->alpha : 1.0f;
}

// ---- Every frame ----

void VRWallGameBoard::OnStep() {
    // The score comes before the pulse, so that a gain starts its swell in the same frame.
    StepScore();
    StepTime();
    StepPulse();
    StepLanguage();
}

void VRWallGameBoard::StepScore() {
    if (!scoreValue || !scoreSource) return;
    // Picks the label that holds the score: the first containing a digit, else the first of all,
    // since captions may sit beside it. The choice is kept and made again if that label is
    // destroyed.
    if (!scoreSourceText) {
        TextContent* first = nullptr;
        std::vector<TextContent*> texts;
        for (Label* label : scoreSource->GetObject().GetComponentsInChildren<Label>(true))
            texts.push_back(label);
        for (TextContent* t : texts) {
            if (!first) first = t;
            if (std::any_of(t->Text().begin(), t->Text().end(), IsDigit)) {
                first = t;
                break;
            }
        }
        if (!first) return;
        scoreSourceText = Ref<TextContent>(first);
        if (!scoreSourceText) return;
    }
    const std::string text = scoreSourceText->Text();
    if (lastScore && *lastScore == text) return;
    // The first reading has nothing to compare with, so a board created in mid-match does not
    // swell.
    if (lastScore && IsScoreGain(*lastScore, text)) scorePulse = 1;
    lastScore = text;
    scoreValue->SetText(FixedWidth(GroupDigits(text), scoreTemplate));
}

// Finds the clock once and keeps it as a function. Combo and time attack supply their own time;
// other modes use the GameTimer below the flat time, which may appear later, hence the repeated
// search. The functions hold a Ref, so after the clock's owner is gone they return 0 instead of
// reading a dead object.
bool VRWallGameBoard::ResolveClock() {
    if (clockSeconds) return true;
    if (!timeSource) return false;
    const double now = Time::UnscaledSinceStart();
    // A failed search is repeated every 0.25 s at most, as it may walk the children. Unscaled time
    // keeps it going while the game is paused.
    if (now < nextTimeSearch) return false;
    nextTimeSearch = now + 0.25;
    GameControllerBase* c = controller.Get();
    if (auto* combo = dynamic_cast<GameController_Combo*>(c)) {
        Ref<GameController_Combo> ref(combo);
        clockSeconds = [ref] { return ref ? ref->RemainingTime() : 0.0f; };
        clockMax = combo->TimeMax();
        return true;
    }
    if (auto* attack = dynamic_cast<GameController_TimeAttack*>(c)) {
        Ref<GameController_TimeAttack> ref(attack);
        clockSeconds = [ref] { return ref ? ref->ElapsedTime() : 0.0f; };
        return true;
    }
    if (GameTimer* timer = timeSource->GetObject().GetComponentInChildren<GameTimer>(true)) {
        Ref<GameTimer> ref(timer);
        clockSeconds = [ref] { return ref ? ref->RemainingTime() : 0.0f; };
        clockMax = GameTimer::TimeMax();
        return true;
    }
    return false;
}

void VRWallGameBoard::StepTime() {
    if (!timeValue || !ResolveClock()) return;
    float v = clockSeconds();
    std::string text;
    bool hurry = false;
    if (countsDown) {
        // A countdown that has not yet been above zero has not begun. Until then the full time is
        // shown, for example 2:00 with a full gauge, not 0:00 in red.
        if (v > 0) clockStarted = true;
        if (!clockStarted) v = clockMax;
        const int s = RemainingSeconds(v);
        text = FormatSeconds(s);
        // Updated ahead of the text comparison, so the gauge drains smoothly between two seconds:
        // 45 of 120 s fills 0.375.
        if (gaugeFill) gaugeFill->fillAmount = clockMax <= 0 ? 0.0f : std::clamp(v / clockMax, 0.0f, 1.0f);
        hurry = s <= HurrySeconds && clockStarted;
    } else {
        text = FormatElapsed(v);
    }
    // The text changes once a second or tenth, so the label is left alone in other frames. The
    // colours are set with it: red arrives as 0:11 turns into 0:10.
    if (lastTime && *lastTime == text) return;
    lastTime = text;
    timeValue->SetText(FixedWidth(text, timeTemplate));
    timeValue->color = hurry ? HurryColor : ValueColor;
    if (gaugeFill) gaugeFill->color = hurry ? HurryColor : GaugeColor;
}

void VRWallGameBoard::StepPulse() {
    if (!scoreValue) return;
    // Runs from 1 to 0 in 0.25 s, also while the game is paused. The sine is zero at both ends, so
    // the label starts and finishes at its normal size and reaches 1.12 halfway.
    scorePulse = std::max(0.0f, scorePulse - 4 * Time::UnscaledDeltaTime());
    scoreValue->GetTransform().SetLocalScale(Vec3(1 + 0.12f * std::sin(Math::Pi * scorePulse)));
}

// Has no value until the system and its save settings exist; StepLanguage then does nothing and
// tries again next frame.
std::optional<int> VRWallGameBoard::CurrentLanguage() {
    if (!SystemManager::IsInitialized()) return std::nullopt;
    SystemManager* system = SystemManager::Current();
    if (!system || !system->SaveData || !system->SaveData->settings) return std::nullopt;
    return system->SaveData->settings->language;
}

bool VRWallGameBoard::RefreshOrderCaption(int language, Object* fontSearchRoot) {
    // An unset captionLanguage differs from every language, so the first known one triggers a
    // rewrite. The result tells whether the caption was rewritten.
    if (!orderCaption || captionLanguage == language) return false;
    captionLanguage = language;
    orderCaption->SetText(VRMiniGameTexts::ComboOrderCaption());
    TextSetting::ApplyBodyFont(orderCaption.Get(), fontSearchRoot);
    return true;
}

void VRWallGameBoard::RefreshHeader(int language, Object* searchRoot) {
    if (!modeName || !modeTextIds) return;
    // An empty name is fetched again even in the same language, because the header may have been
    // built before the texts were loaded.
    if (headerLanguage == language && !modeName->Text().empty()) return;
    // headerLanguage is left untouched here, so the change is not forgotten and is tried again in
    // the next frame.
    if (!GameLocalization::IsReady()) return;
    modeName->SetText(TextUtils::GetText(modeTextIds->first));
    TextSetting::ApplyBodyFont(modeName.Get(), searchRoot);
    if (modeGoal) {
        modeGoal->SetText(TextUtils::GetText(modeTextIds->second));
        TextSetting::ApplyBodyFont(modeGoal.Get(), searchRoot);
    }
    headerLanguage = language;
}

void VRWallGameBoard::StepLanguage() {
    if (!orderCaption && !modeName) return;
    const std::optional<int> language = CurrentLanguage();
    if (!language) return;
    Object* root = VRWorldPanel::FontSearchRoot();
    RefreshOrderCaption(*language, root);
    RefreshHeader(*language, root);
}

}  // namespace qz::vr
