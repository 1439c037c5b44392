/*
 * Runs a throw scoreboard made of LED displays: texts are laid out on main, total and ticker
 * surfaces, drawn into textures, and those are handed to the materials of a model instance.
 * CreateBeside and CreateOn make the object and call Build, before which Refresh and SetPowered do
 * nothing. Refresh turns a score sheet into texts and colours and marks surfaces dirty; OnLateStep
 * then has them drawn and the textures applied again. Total and ticker share one display, so one
 * replaces the other.
 */
#include "vr/scene/wall/VRWallScoreboard.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Template.h"
#include "vr/scene/hud/VRMiniGameTexts.h"
#include "vr/scene/led/VRLedDisplay.h"
#include "vr/scene/wall/VRWallProps.h"
#include "vr/scene/wall/VRWorldPanel.h"

namespace qz::vr {

using namespace engine;
using text::HorizontalAlign;

namespace {

// Live hands out this same vector, so enabling or disabling a board while looping over it
// invalidates the loop.
std::vector<VRWallScoreboard*>& LiveList() {
    static std::vector<VRWallScoreboard*> live;
    return live;
}

constexpr const char* TickerSample = "国Ag";  // a CJK character and Latin letters that reach up and down

}  // namespace

const std::vector<VRWallScoreboard*>& VRWallScoreboard::Live() {
    return LiveList();
}

void VRWallScoreboard::OnEnabled() {
    LiveList().push_back(this);
}

void VRWallScoreboard::OnDisabled() {
    std::erase(LiveList(), this);
}

// Settles a level facing, then a side, then a point beside the board at CenterY, and last the wall
// behind that point. The new object is a sibling of the board, so it does not follow when the
// board moves later.
VRWallScoreboard* VRWallScoreboard::CreateBeside(Transform& board, float boardHalfWidth, float wallDepth,
                                                 const std::string& heading, int maxThrows, Side side,
                                                 Vec3 facing) {
    // The way the board faces the room, level.
    Vec3 f = glm::dot(facing, facing) <= 1e-6f ? board.Forward() : facing;
    f.y = 0;
    // A facing straight up or down has no length left once levelled and could not be normalised,
    // so -z stands in.
    if (glm::dot(f, f) < 1e-6f) f = {0, 0, -1};
    f = Math::Normalized(f);
    const Quat rotation = Math::LookRotation(f, Math::Up);
    // Facing the board, the player has this axis on their left.
    const Vec3 r = rotation * Math::Right;

    float s = static_cast<float>(side);
    // A viewer more than 0.3 along r, to the left, gets s = 1, which puts the scoreboard on the
    // right; otherwise, also with no camera, s = -1 puts it on the left.
    if (side == Side::Auto) {
        Camera* camera = Camera::Main();
        const Vec3 viewer = camera ? camera->GetTransform().Position() : board.Position() + f * 3.0f;
        s = glm::dot(r, viewer - board.Position()) > 0.3f ? 1.0f : -1.0f;
    }
    const float offset = s * (boardHalfWidth + SideGap + Size.x / 2);
    Vec3 p = board.Position() - r * offset;
    p.y = CenterY;

    float d = 0;
    Vec3 position;
    // A wall found less than 1.5 behind the point decides the depth, with WallGap left in front of
    // it; failing that, wallDepth shifts the point along the facing.
    if (VRWorldPanel::TryFindWall(p, -f, 0, d) && d < 1.5f)
        position = p - f * (d - WallGap);
    else
        position = p + f * wallDepth;

    Object& object = Object::Create("VRWallScoreboard", board.GetObject().Parent());
    object.GetTransform().SetPositionAndRotation(position, rotation);
    auto& scoreboard = object.AddComponent<VRWallScoreboard>();
    scoreboard.Build(heading, maxThrows);
    return &scoreboard;
}

VRWallScoreboard* VRWallScoreboard::CreateOn(Transform& parent, Vec3 localPosition, float scale,
                                             const std::string& heading, int maxThrows) {
    Object& object = Object::Create("VRWallScoreboard", &parent.GetObject());
    object.GetTransform().SetLocalPositionAndRotation(localPosition, Math::Identity);
    object.GetTransform().SetLocalScale(Vec3(scale));
    auto& scoreboard = object.AddComponent<VRWallScoreboard>();
    scoreboard.Build(heading, maxThrows);
    return &scoreboard;
}

WorldLabel& VRWallScoreboard::MakeLabel(VRLedTextRenderer::Surface& surface, const char* name, Vec2 size,
                                        Vec2 center, Color color, HorizontalAlign align) {
    return led->Label(surface, name, size, center, color, align, text::VerticalAlign::Middle, "", true, 20,
                      true, text::TextOverflow::Overflow);
}

// The texts come first and do not depend on the model: without the template the labels still exist
// and take scores, but there are no display materials and no collider.
void VRWallScoreboard::Build(const std::string& heading, int throws) {
    maxThrows = throws;
    led = std::make_unique<VRLedTextRenderer>(&GetObject(), "VRWallScoreboard");
    mainSurface = &led->AddSurface("Main", MainDots);
    totalSurface = &led->AddSurface("Total", TotalDots);
    BuildMainTexts(heading, throws);
    total = MakeLabel(*totalSurface, "Total", {308, 28}, {160, 15}, Green, HorizontalAlign::Right);
    tickerSurface = &led->AddSurface("Ticker", TotalDots);
    ticker = MakeLabel(*tickerSurface, "Ticker", {312, 26}, {160, 15}, Green, HorizontalAlign::Left);
    led->FixFontSize(*ticker, TickerSample);
    led->FinishBuild();

    std::shared_ptr<Template> model =
        Assets::IsRegistered(TemplatePath) ? Assets::LoadNow(TemplatePath).Result<Template>() : nullptr;
    if (!model) {
        Log::Warning("[VRWallScoreboard] 電光掲示板のテンプレートが見つかりません: {}", TemplatePath);
        return;
    }
    Object& instance = model->Instantiate(&GetObject());
    mainMaterial = VRLedDisplay::SetupMaterial(&instance, "LED_Main", "VRWallScoreboard");
    totalMaterial = VRLedDisplay::SetupMaterial(&instance, "LED_Ticker", "VRWallScoreboard");
    lampMaterial = VRLedDisplay::SetupMaterial(&instance, "PowerLamp", "VRWallScoreboard");
    const std::string conduit[] = {"Conduit"};
    // Has to follow the instantiation, because the box is measured from the renderers present now.
    // The conduit is left out so that it cannot stretch the box.
    VRWallProps::AddBoundsCollider(&GetObject(), conduit);
    ApplyDisplays();
}

void VRWallScoreboard::BuildMainTexts(const std::string& heading, int throws) {
    constexpr float W = 320 - 8;
    title = MakeLabel(*mainSurface, "Title", {W, 24}, {160, 14}, Amber, HorizontalAlign::Center);
    title->SetText(heading);
    status = MakeLabel(*mainSurface, "Status", {W, 22}, {160, 39}, Yellow, HorizontalAlign::Center);

    // Up to SingleColumnMax throws stand in one column with the points inside the row text; above
    // that there are two columns, and the points get labels of their own.
    inlinePoints = throws < SingleColumnMax + 1;
    const int columns = inlinePoints ? 1 : 2;
    // Rounded up, so 21 throws in two columns give 11 and 10. At least 1, because it is a divisor
    // below even when there are no throws.
    const int perColumn = std::max(1, (throws + columns - 1) / columns);
    const float bottomTop = 293 - 3 - 20;
    // Rows share the 215 dots from 53 to 268: with 10 per column each gets 21.5, while 8 would get
    // 26.9 and are held to 26.
    const float h = std::min((bottomTop - 2 - 53) / static_cast<float>(perColumn), 26.0f);
    const float cw = W / static_cast<float>(columns);
    const float pw = inlinePoints ? 56.0f : 48.0f;
    // With two columns this is 156 - 48 - 10 - 6 = 92 dots; a single column leaves 306.
    const float tw = inlinePoints ? cw - 6 : cw - pw - 10 - 6;
    for (int i = 0; i < throws; ++i) {
        const int column = i / perColumn, line = i % perColumn;
        const float x0 = cw * static_cast<float>(column) + 6;
        const float y = 53 + h * static_cast<float>(line) + h / 2;
        const std::string rowName = "Row" + std::to_string(i), pointsName = "RowPoints" + std::to_string(i);
        rows.emplace_back(MakeLabel(*mainSurface, rowName.c_str(), {tw, h - 1}, {x0 + tw / 2, y}, Dim,
                                    HorizontalAlign::Left));
        rowPoints.emplace_back(MakeLabel(*mainSurface, pointsName.c_str(), {pw, h - 1},
                                         {x0 + tw + 4 + pw / 2, y}, PointsColor, HorizontalAlign::Right));
    }
    best = MakeLabel(*mainSurface, "Best", {W, 20}, {160, 280}, Dim, HorizontalAlign::Right);
}

std::string VRWallScoreboard::RowNumber(int index) {
    return fmt::format("({:02})", index + 1);
}

// The points need a colour tag of their own because the rest of the row takes the label's colour.
// A channel of 0.5 rounds to 128 and is written 80.
std::string VRWallScoreboard::InlinePoints(int points, Color color) {
    const auto channel = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return fmt::format("  <color=#{:02X}{:02X}{:02X}>＝ {}</color>", channel(color.r), channel(color.g),
                       channel(color.b), points);
}

void VRWallScoreboard::Refresh(const ThrowScoreSheet* sheet, bool active, bool freeMode, int thrown,
                               bool promptStart) {
    if (!sheet || !status) return;
    const int count = sheet->Count();
    if (sheet->IsComplete()) {
        status->SetText(freeMode ? VRMiniGameTexts::Result() + "!  " + VRMiniGameTexts::HitToRestart()
                                 : VRMiniGameTexts::Result() + "!");
        status->color = Green;
    } else if (active) {
        // A negative thrown means that the sheet's count is used. The cap below matters when the
        // last throw is made but not yet scored: 10 thrown of 10 shows 10, not 11.
        const int n = thrown < 0 ? count : thrown;
        status->SetText(VRMiniGameTexts::ThrowCount(std::min(n + 1, maxThrows), maxThrows));
        status->color = Yellow;
    } else {
        status->SetText(VRMiniGameTexts::HitToStart());
        status->color = Green;
    }

    const auto entries = sheet->Entries();
    for (int i = 0; i < RowCount(); ++i) {
        WorldLabel* row = rows[i].Get();
        WorldLabel* points = rowPoints[i].Get();
        if (!row) continue;
        const std::string number = RowNumber(i);
        if (i < count) {
            const ThrowScoreSheet::Entry& e = entries[static_cast<size_t>(i)];
            const Color pointsColor = e.Highlight ? Red : PointsColor;
            row->SetText(number + " " + e.Label + (inlinePoints ? InlinePoints(e.Points, pointsColor) : ""));
            row->color = e.Highlight ? Red : Amber;
            if (points) {
                points->SetText(inlinePoints ? "" : std::to_string(e.Points));
                points->color = pointsColor;
            }
        } else {
            // The marker follows the sheet's count and not thrown, so it can stay behind the
            // status line until a throw is scored.
            const bool next = active && i == count;
            row->SetText(number + " " + (next ? ">" : "-"));
            row->color = next ? Yellow : Dim;
            if (points) points->SetText("");
        }
    }
    if (total)
        total->SetText("<size=60%>" + VRMiniGameTexts::Total() + "</size>  " +
                       std::to_string(sheet->Total()));
    if (best)
        best->SetText(sheet->Best() > 0 ? VRMiniGameTexts::Best() + " " + std::to_string(sheet->Best()) : "");
    mainSurface->Dirty = true;
    totalSurface->Dirty = true;

    // A complete sheet keeps the total on show. Before that, the prompt takes its place in free
    // mode while no game is active, or when promptStart is set and nothing has been scored.
    const bool prompt = ((freeMode && !active) || (promptStart && count == 0)) && !sheet->IsComplete();
    if (prompt && ticker && ticker->Text() != VRMiniGameTexts::HitToStart()) {
        ticker->SetText(VRMiniGameTexts::HitToStart());
        tickerSurface->Dirty = true;
    }
    if (prompt != tickerOn) {
        tickerOn = prompt;
        ApplyDisplays();
    }
}

void VRWallScoreboard::SetPowered(bool on) {
    if (on == powered || !led) return;
    powered = on;
    ApplyDisplays();
}

void VRWallScoreboard::OnLateStep() {
    if (led && led->CheckDirty()) RenderNow();
}

// Layout goes before drawing because it resizes the ticker surface; ApplyDisplays goes last so
// that the materials get the textures and dot width that result.
void VRWallScoreboard::RenderNow() {
    if (!led) return;
    if (tickerSurface && tickerSurface->Dirty) LayoutTicker();
    led->RenderDirty();
    ApplyDisplays();
}

void VRWallScoreboard::LayoutTicker() {
    WorldLabel* label = ticker.Get();
    if (!label) return;
    // A text 400.2 dots wide gives 401 + 24 = 425, and a short one still fills the display. The
    // label is 8 narrower than the surface and centred, which leaves 4 free at each end.
    const int width = std::max(static_cast<int>(std::ceil(led->PreferredWidth(*label))) + 24, TotalDots.x);
    led->Resize(*tickerSurface, {width, TotalDots.y});
    if (RectTransform* rect = RectOf(label->GetObject())) {
        rect->SetSizeDelta({static_cast<float>(width - 8), 26});
        rect->SetAnchoredPosition({static_cast<float>(width) / 2, -15});
    }
}

// Power does not govern the ticker: while the prompt is on, it scrolls and the lamp is lit even
// with the board switched off. The main display goes by power alone.
void VRWallScoreboard::ApplyDisplays() {
    VRLedDisplay::Apply(mainMaterial.get(), powered ? MainTexture() : nullptr, MainDots);
    if (tickerOn)
        VRLedDisplay::Apply(totalMaterial.get(), tickerSurface ? tickerSurface->Texture() : nullptr,
                            TotalDots, tickerSurface ? tickerSurface->Dots() : TotalDots, TickerSpeed);
    else
        VRLedDisplay::Apply(totalMaterial.get(), powered ? TotalTexture() : nullptr, TotalDots);
    if (lampMaterial) lampMaterial->SetColor(powered || tickerOn ? LampOn : LampOff);
}

std::shared_ptr<RenderTexture> VRWallScoreboard::MainTexture() const {
    return mainSurface ? mainSurface->Texture() : nullptr;
}

std::shared_ptr<RenderTexture> VRWallScoreboard::TotalTexture() const {
    return totalSurface ? totalSurface->Texture() : nullptr;
}

std::string VRWallScoreboard::RowText(int i) const {
    return i >= 0 && i < RowCount() ? TextOf(rows[i]) : std::string();
}

std::string VRWallScoreboard::RowPointsText(int i) const {
    return i >= 0 && i < RowCount() ? TextOf(rowPoints[i]) : std::string();
}

Color VRWallScoreboard::RowColor(int i) const {
    WorldLabel* row = Row(i);
    return row ? row->color : Colors::Clear;
}

// The surface pointers refer to what led handed out, so they are cleared along with it; RenderNow
// and SetPowered then return early on the null led.
void VRWallScoreboard::OnDestroyed() {
    if (led) led->Dispose();
    led.reset();
    mainSurface = totalSurface = tickerSurface = nullptr;
    mainMaterial.reset();
    totalMaterial.reset();
    lampMaterial.reset();
}

}  // namespace qz::vr
