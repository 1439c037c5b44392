/*
 * Builds a result board from LED-style text surfaces and lowers it from the ceiling, either as a
 * solo board with three ranking columns or as a net board with one list of placings. The Show
 * methods and SetTicker just write labels and mark a surface dirty; OnLateStep renders dirty
 * surfaces and ApplyDisplays passes their textures to the model's materials. The last data shown
 * is kept so that names can be checked again when the font changes. After landing, the displays
 * flicker on, and OnDestroyed releases the renderer, the materials and the separately parented
 * ceiling mount.
 */
#include "vr/menus/VRResultBoard.h"

#include <fmt/format.h>

#include <cmath>

#include "backend/leaderboard/RankingPlate.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/text/Font.h"
#include "foundation/core/DisplayNameFilter.h"
#include "shell/sound/SoundManager.h"
#include "shell/util/GameUtils.h"
#include "vr/menus/VRMenuKit.h"
#include "vr/menus/VRResultTexts.h"
#include "vr/scene/hud/VRMiniGameTexts.h"
#include "vr/scene/led/VRLedDisplay.h"

namespace qz::vr {

using namespace engine;
using text::HorizontalAlign;

namespace {

constexpr const char* Sample = "国Ag";  // a CJK character and Latin letters that reach up and down

// Plain digits without group separators, whatever the language: 12345 stays 12345.
std::string Invariant(int value) {
    return std::to_string(value);
}

}  // namespace

// ---- Building ----

VRResultBoard* VRResultBoard::Create(bool net, const VRResultBoardLayout::Placement& placement) {
    std::shared_ptr<Template> model =
        Assets::IsRegistered(TemplatePath) ? Assets::LoadNow(TemplatePath).Result<Template>() : nullptr;
    // Callers have to expect null: an unregistered template, or one that fails to load, gives a
    // warning and no board.
    if (!model) {
        Log::Warning("[VRResultBoard] LED掲示板のテンプレートが見つかりません: {}", TemplatePath);
        return nullptr;
    }
    Object& object = Object::Create("VRResultBoard");
    auto& board = object.AddComponent<VRResultBoard>();
    Object& instance = model->Instantiate(&object);
    board.Build(instance, net, placement);
    return &board;
}

WorldLabel& VRResultBoard::MakeLabel(const std::string& name, Vec2 size, Vec2 center, Color color,
                                     HorizontalAlign align) {
    // Sizes and centres are in dots, counted from the surface's top left with y growing downwards;
    // the ticker made at y 16 is later placed at -16 in its RectTransform.
    WorldLabel& label = led->Label(*main, name, size, center, color, align, text::VerticalAlign::Middle, "",
                                   true, 20, true, text::TextOverflow::Overflow);
    // Heavy strokes: a thin kanji stroke falls between the lamps and the letter fades.
    label.EditSettings().bold = true;
    return label;
}

void VRResultBoard::Build(Object& model, bool net, const VRResultBoardLayout::Placement& at) {
    isNet = net;
    placement = at;
    led = std::make_unique<VRLedTextRenderer>(&GetObject(), "VRResultBoard");
    // The surfaces have to exist before BuildNet or BuildSolo, since MakeLabel and the blocks draw
    // on main.
    main = &led->AddSurface("Main", MainDots);
    ticker_ = &led->AddSurface("Ticker", TickerDots);
    if (net)
        BuildNet();
    else
        BuildSolo();
    ticker = led->Label(*ticker_, "Ticker", {760, 28}, {384, 16}, Green, HorizontalAlign::Center,
                        text::VerticalAlign::Middle, "", true, 20, false, text::TextOverflow::Overflow);
    led->FixFontSize(*ticker, Sample);
    led->FinishBuild();

    Transform& transform = GetTransform();
    // The board is first put at its final hanging place, because PinMountToCeiling measures the
    // mount's world bounds there. Raising it to the start height earlier would give a wrong gap.
    transform.SetPositionAndRotation(placement.Position, placement.Rotation);
    transform.SetLocalScale(Vec3(placement.Scale));
    mainMaterial = VRLedDisplay::SetupMaterial(&model, "LED_Main", "VRResultBoard");
    tickerMaterial = VRLedDisplay::SetupMaterial(&model, "LED_Ticker", "VRResultBoard");
    lampMaterial = VRLedDisplay::SetupMaterial(&model, "PowerLamp", "VRResultBoard");

    PinMountToCeiling(model, placement.CeilingY);
    // The start height adds the board's scaled height and the mount's allowance to the ceiling
    // height, so the drop begins above the ceiling.
    startTop = placement.CeilingY + Size.y * placement.Scale + MountAboveBoard;
    transform.SetPosition({placement.Position.x, startTop, placement.Position.z});
    // Doubles as the drop's on switch: UpdateDrop works while this is not negative and sets it to
    // -1 when the show is over.
    dropStartedAt = Time::UnscaledSinceStart();
    ApplyDisplays();
}

void VRResultBoard::BuildSolo() {
    scoreCaption = MakeLabel("ScoreCaption", {96, 22}, {56, 29}, Amber, HorizontalAlign::Left);
    scoreValue = MakeLabel("ScoreValue", {142, 44}, {183, 29}, Yellow, HorizontalAlign::Right);
    highCaption = MakeLabel("HighCaption", {96, 22}, {310, 29}, Amber, HorizontalAlign::Left);
    highValue = MakeLabel("HighValue", {142, 44}, {437, 29}, Green, HorizontalAlign::Right);
    status = MakeLabel("Status", {236, 36}, {642, 29}, Red, HorizontalAlign::Center);
    led->Block(*main, "HeaderRule", {8, 56, 752, 2}, Dim);
    for (int c = 0; c < 3; ++c) {
        // Columns start at 8, 260 and 512 and are 248 wide, which leaves 4 dots between them. The
        // rule at x0 - 3, 2 dots wide, stands in that gap: 257 to 259 for the second column.
        const float x0 = 8.0f + 252.0f * static_cast<float>(c);
        if (c > 0) led->Block(*main, fmt::format("ColumnRule{}", c), {x0 - 3, 62, 2, 307}, Dim);
        columnTitles[c] = MakeLabel(fmt::format("ColumnTitle{}", c), {110, 22}, {x0 + 57, 74}, Amber,
                                    HorizontalAlign::Left);
        columnRemain[c] = MakeLabel(fmt::format("ColumnRemain{}", c), {132, 18}, {x0 + 180, 74}, Dim,
                                    HorizontalAlign::Right);
        led->Block(*main, fmt::format("ColumnUnderline{}", c), {x0, 87, 248, 2}, Dim);
        // Row tops are 92, 117, 142 and so on, below the underline at 87 to 89. The widths 46, 124
        // and 74 plus BuildRow's gap of 4 use up the 248 dots exactly.
        for (int r = 0; r < RankingRows; ++r)
            columns[c].push_back(BuildRow(fmt::format("C{}R{}", c, r), x0,
                                          92.0f + 25.0f * static_cast<float>(r), 248, 25, 46, 124, 74));
    }
}

void VRResultBoard::BuildNet() {
    netTitle = MakeLabel("NetTitle", {300, 44}, {166, 32}, Amber, HorizontalAlign::Left);
    netRank = MakeLabel("NetRank", {420, 44}, {542, 32}, Yellow, HorizontalAlign::Right);
    led->Block(*main, "HeaderRule", {8, 61, 752, 2}, Dim);
    // Same row builder with larger measures: tops at 74, 144, 214 and so on, in rows 744 dots wide
    // that start at x 12.
    for (int i = 0; i < NetRows; ++i)
        netRows.push_back(BuildRow(fmt::format("N{}", i), 12, 74.0f + 70.0f * static_cast<float>(i), 744, 70,
                                   120, 430, 170));
}

VRResultBoard::Row VRResultBoard::BuildRow(const std::string& name, float x, float top, float width,
                                           float height, float rankWidth, float nameWidth, float scoreWidth) {
    // Lays out rank, name and score from left to right. With the solo widths, rank covers x to
    // x+42, the name x+50 to x+174, and the score ends at x+246, 2 dots before the row's edge.
    Row row;
    // One dot less than the row's height, so neighbouring bars do not touch: a 25-dot row at 92 is
    // lit down to 116 and the next starts at 117. SetRow switches it on for the player's own row.
    SpriteRenderer& highlight =
        led->Block(*main, name + "Highlight", {x - 1, top, width + 2, height - 1}, Amber);
    highlight.SetEnabled(false);
    row.Highlight = Ref<SpriteRenderer>(highlight);
    const float y = top + height / 2;
    WorldLabel& rank = MakeLabel(name + "Rank", {rankWidth - 4, height - 3}, {x + rankWidth / 2 - 2, y}, Dim,
                                 HorizontalAlign::Right);
    WorldLabel& shown = MakeLabel(name + "Name", {nameWidth, height - 3},
                                  {x + rankWidth + 4 + nameWidth / 2, y}, Bright, HorizontalAlign::Left);
    // Names are player input, so markup in them must not be interpreted.
    shown.SetRichText(false);
    shown.SetOverflow(text::TextOverflow::Ellipsis);
    // Has to come before cap is read from this label's settings, because that size becomes the
    // upper limit for rank and score.
    led->FixFontSize(shown, Sample);
    WorldLabel& score = MakeLabel(name + "Score", {scoreWidth, height - 3},
                                  {x + width - scoreWidth / 2 - 2, y}, Yellow, HorizontalAlign::Right);
    // Rank and score shrink to fit but never outgrow the name beside them.
    const float cap = shown.Settings().fontSize;
    rank.SetAutoSize(true, 1, cap);
    score.SetAutoSize(true, 1, cap);
    row.Rank = Ref<WorldLabel>(rank);
    row.Name = Ref<WorldLabel>(shown);
    row.Score = Ref<WorldLabel>(score);
    return row;
}

// ---- Content ----

void VRResultBoard::SetRow(Row& row, const std::string& rank, const std::string& name,
                           const std::string& score, bool mine, Color nameColor) {
    // On the player's own row the highlight is lit, so all three texts change to Ink to stand out
    // against it. Other rows take the caller's name colour, which is Dim for placeholders and
    // Bright for real entries.
    row.RankColor = mine ? Ink : Dim;
    row.NameColor = mine ? Ink : nameColor;
    row.ScoreColor = mine ? Ink : Yellow;
    if (SpriteRenderer* h = row.Highlight.Get()) h->SetEnabled(mine);
    if (WorldLabel* l = row.Rank.Get()) {
        l->SetText(rank);
        l->color = row.RankColor;
    }
    if (WorldLabel* l = row.Name.Get()) {
        l->SetText(name);
        l->color = row.NameColor;
    }
    if (WorldLabel* l = row.Score.Get()) {
        l->SetText(score);
        l->color = row.ScoreColor;
    }
}

void VRResultBoard::ShowSolo(const Result::BoardData& data) {
    // A net board has no solo columns, so the call is ignored; ShowNet does the reverse.
    if (isNet) return;
    // Kept for the replay in OnLateStep, which passes this very object back in, so the line must
    // also cope with being assigned to itself.
    lastSolo = data;
    // Records which font the names below are checked against; OnLateStep compares it with the
    // current one.
    sanitizedFont = TickerFont();
    const bool time = data.IsTime;
    if (scoreCaption) scoreCaption->SetText(VRResultTexts::Score(time));
    if (scoreValue) scoreValue->SetText(RankingPlate::FormatScore(data.Score, time));
    if (highCaption) highCaption->SetText(VRResultTexts::HighScore(time));
    if (highValue)
        highValue->SetText(data.HighScore < 0 ? "---" : RankingPlate::FormatScore(data.HighScore, time));
    using State = Result::BoardData::State;
    if (status) {
        // A new record wins over the connection state: a record set while Phase is Error shows the
        // record text, not the offline one.
        if (data.IsNewRecord) {
            status->SetText(VRResultTexts::NewRecord());
            status->color = Red;
        } else if (data.Phase == State::Error) {
            status->SetText(VRResultTexts::Offline());
            status->color = Red;
        } else if (data.Phase == State::Connecting) {
            status->SetText(VRResultTexts::Receiving());
            status->color = Yellow;
        } else {
            status->SetText("");
        }
    }
    const std::string titles[] = {VRResultTexts::Total(), VRResultTexts::Daily(), VRResultTexts::Monthly()};
    const std::vector<RankingData>* lists[] = {&data.Total, &data.Daily, &data.Monthly};
    for (int c = 0; c < 3; ++c) {
        if (columnTitles[c]) columnTitles[c]->SetText(titles[c]);
        const std::vector<RankingData>& rows = *lists[c];
        // Runs over the board's rows, not the data's, so surplus entries are ignored and unused
        // rows are cleared of earlier text and highlight.
        for (int r = 0; r < static_cast<int>(columns[c].size()); ++r) {
            Row& row = columns[c][r];
            if (r < static_cast<int>(rows.size())) {
                const RankingData& d = rows[static_cast<size_t>(r)];
                WorldLabel* nameLabel = row.Name.Get();
                SetRow(row, Invariant(d.rank),
                       SanitizeName(d.name, nameLabel ? nameLabel->GetFont().get() : nullptr),
                       RankingPlate::FormatScore(d.score, time), d.isMine, Bright);
            } else {
                std::string empty;
                // The placeholder goes into the first row of an empty column and nowhere else: an
                // ellipsis while connecting, dashes after an error. In other phases an empty
                // column stays blank.
                if (r == 0 && rows.empty() && data.Phase == State::Connecting) empty = "…";
                if (r == 0 && rows.empty() && data.Phase == State::Error) empty = "---";
                SetRow(row, "", empty, "", false, Dim);
            }
        }
    }
    // Forced, so the labels are written even when the remaining times equal those already
    // recorded.
    UpdateRemainTimes(true);
    main->Dirty = true;
}

void VRResultBoard::ShowNet(const std::vector<Result_Net::ResultData>& rows) {
    // An empty list is ignored as well, so the board keeps what it showed before.
    if (!isNet || rows.empty()) return;
    lastNet = rows;
    sanitizedFont = TickerFont();
    if (netTitle) netTitle->SetText(VRMiniGameTexts::Result());
    // 0 means that the player's own row has not been met. Just the rows that fit on the board are
    // searched, so a player listed below them gets no rank in the header.
    int placing = 0;
    for (int i = 0; i < static_cast<int>(netRows.size()); ++i) {
        Row& row = netRows[i];
        if (i >= static_cast<int>(rows.size())) {
            SetRow(row, "", "", "", false, Dim);
            continue;
        }
        const Result_Net::ResultData& d = rows[static_cast<size_t>(i)];
        WorldLabel* nameLabel = row.Name.Get();
        SetRow(row, VRResultTexts::Rank(d.rank),
               SanitizeName(d.name, nameLabel ? nameLabel->GetFont().get() : nullptr), Invariant(d.score),
               d.isMine, Bright);
        if (d.isMine) placing = d.rank;
    }
    if (netRank) netRank->SetText(placing > 0 ? VRResultTexts::YourRank(placing) : "");
    main->Dirty = true;
}

std::string VRResultBoard::TrimSeconds(const std::string& text) {
    // Cuts the last colon and what follows: 12:34:56 becomes 12:34. Text without a colon, or whose
    // last colon is its first character, comes back unchanged.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return text;
    return text.substr(0, colon);
}

void VRResultBoard::UpdateRemainTimes(bool force) {
    if (isNet) return;
    auto [daily, monthly] = GameUtils::GetResetRemainTimes();
    daily = TrimSeconds(daily);
    monthly = TrimSeconds(monthly);
    // The separator keeps different pairs apart: without it, 1 with 23 and 12 with 3 would both
    // join to 123.
    const std::string joined = daily + "|" + monthly;
    // OnLateStep calls this each time, so unchanged text must stop here; otherwise the main
    // surface would be redrawn constantly. With the last field trimmed, a change in the seconds
    // alone does not count.
    if (!force && joined == shownRemain) return;
    shownRemain = joined;
    // The total column gets no remaining time; the other two count down to their resets.
    if (columnRemain[0]) columnRemain[0]->SetText("");
    if (columnRemain[1]) columnRemain[1]->SetText(daily);
    if (columnRemain[2]) columnRemain[2]->SetText(monthly);
    if (main) main->Dirty = true;
}

void VRResultBoard::SetTicker(std::string_view text) {
    WorldLabel* label = ticker.Get();
    // Repeated calls with the same text return here, without measuring or redrawing.
    if (!label || !led || label->Text() == text) return;
    // Set before measuring, since the width asked for is that of the label's current text.
    label->SetText(text);
    const float width = led->PreferredWidth(*label);
    RectTransform* rect = RectOf(label->GetObject());
    // A text that fits with 16 dots to spare stands still and centred. The branch restores surface
    // size, label size and alignment, because an earlier long text may have changed all three.
    if (width + 16 <= static_cast<float>(TickerDots.x)) {
        tickerScroll = false;
        led->Resize(*ticker_, TickerDots);
        if (rect) {
            rect->SetSizeDelta({760, 28});
            rect->SetAnchoredPosition({384, -16});
        }
        label->SetAlignment(HorizontalAlign::Center, text::VerticalAlign::Middle);
    } else {
        tickerScroll = true;
        // A long text gets its own strip: for a width of 900.3 it is 901 + 24 = 925 dots. The
        // label is 8 dots narrower, 917, centred at 462.5, and left-aligned so that the text
        // starts near the strip's beginning.
        const int strip = static_cast<int>(std::ceil(width)) + 24;
        led->Resize(*ticker_, {strip, TickerDots.y});
        if (rect) {
            rect->SetSizeDelta({static_cast<float>(strip - 8), 28});
            rect->SetAnchoredPosition({static_cast<float>(strip) / 2, -16});
        }
        label->SetAlignment(HorizontalAlign::Left, text::VerticalAlign::Middle);
    }
    // Besides redrawing the text, this brings the new size and scroll mode to the material,
    // because RenderNow ends in ApplyDisplays.
    ticker_->Dirty = true;
}

// ---- Showing ----

void VRResultBoard::PinMountToCeiling(Object& model, float ceilingY) {
    MeshRenderer* mount = nullptr;
    // The search does not stop at a match, so with several parts of that name the last one is
    // used. Without one, the board simply has no mount to pin.
    for (MeshRenderer* renderer : model.GetComponentsInChildren<MeshRenderer>(true))
        if (renderer->GetObject().Name() == "CeilingMount") mount = renderer;
    if (!mount) return;
    // Positive when the mount's top ends below the ceiling, and then the part is hidden instead of
    // hanging in the air. Otherwise it moves down by the excess: ceiling at 3.0 and top at 3.4
    // give -0.4, so the top comes to rest at 3.0.
    const float gap = ceilingY - mount->WorldBounds().max.y;
    if (gap > 0) {
        Log::Warning("[VRResultBoard] 吊りワイヤーが天井に届きません(不足 {:.2f}m)", gap);
        mount->GetObject().SetActive(false);
        return;
    }
    // The mount gets a root of its own so that it stays at the ceiling while the board moves. It
    // is therefore not destroyed with the board, and mountRoot is kept for OnDestroyed.
    Object& root = Object::Create("VRResultBoard.Mount");
    mountRoot = Ref<Object>(root);
    Transform& part = mount->GetTransform();
    part.SetPosition(part.Position() + Math::Up * gap);
    // Keeps the world pose set just above; a plain change of parent would let the new root's
    // transform alter it.
    mount->GetObject().SetParent(&root, true);
}

void VRResultBoard::UpdateDrop() {
    if (dropStartedAt < 0) return;
    const double now = Time::UnscaledSinceStart();
    // Progress of the fall, with 1 as the landing. It goes on growing during the flicker, as the
    // same start time is used.
    const float t = static_cast<float>(now - dropStartedAt) * DropSpeed;
    const float y = VRResultBoardLayout::EvaluateDrop(t, startTop, placement.Position.y);
    GetTransform().SetPosition({placement.Position.x, y, placement.Position.z});
    // landed makes this happen once, so the click sounds once and landedAt stays fixed as the zero
    // point of the flicker.
    if (t >= 1 && !landed) {
        landed = true;
        landedAt = now;
        if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SE_ID::Click, 0.55f, 0, false);
    }
    if (!landed) return;
    const double e = now - landedAt;
    // A power-on flicker: on, off, on for good.
    const bool on = (e >= 0.05 && e < 0.13) || e >= 0.24;
    // The displays are updated just when the state flips. At 0.10 s after landing they are lit, at
    // 0.20 s dark, and from 0.24 s on they stay lit.
    if (on != powered) {
        powered = on;
        ApplyDisplays();
    }
    // Must come after the power step and lie beyond 0.24. Even if one long frame jumps from 0.20
    // to 0.50, the displays are switched on first and the drop ends afterwards.
    if (e >= 0.3) dropStartedAt = -1;
}

// The checks that may change labels run before the dirty test, so their changes are rendered in
// this same step.
void VRResultBoard::OnLateStep() {
    UpdateDrop();
    UpdateRemainTimes(false);
    if (TickerFont() != sanitizedFont) {
        // The body font changed (a new language): the names are checked against the new one.
        if (lastSolo)
            ShowSolo(*lastSolo);
        else if (lastNet)
            ShowNet(*lastNet);
        // Also needed when no results have been shown yet: neither Show method has then recorded
        // the font, and the comparison would succeed again in each step.
        sanitizedFont = TickerFont();
    }
    if (led && led->CheckDirty()) RenderNow();
}

void VRResultBoard::RenderNow() {
    if (!led) return;
    led->RenderDirty();
    // Follows the rendering because resizing the ticker changes what the material needs: texture,
    // strip size and whether it scrolls.
    ApplyDisplays();
}

void VRResultBoard::ApplyDisplays() {
    // While unpowered a null texture is passed, so text rendered before or between the flickers
    // does not appear until power is on.
    VRLedDisplay::Apply(mainMaterial.get(), powered ? MainTexture() : nullptr, MainDots);
    // When scrolling, the material is given both the visible window, TickerDots, and the full
    // strip size, along with the speed.
    if (tickerScroll)
        VRLedDisplay::Apply(tickerMaterial.get(), powered ? TickerTexture() : nullptr, TickerDots,
                            ticker_ ? ticker_->Dots() : TickerDots, TickerSpeed);
    else
        VRLedDisplay::Apply(tickerMaterial.get(), powered ? TickerTexture() : nullptr, TickerDots);
    if (lampMaterial) lampMaterial->SetColor(powered ? LampOn : LampOff);
}

void VRResultBoard::OnDestroyed() {
    // The surfaces behind main and ticker_ come from led, so both raw pointers are cleared once it
    // is gone. MainTexture() and TickerTexture() then return null.
    if (led) led->Dispose();
    led.reset();
    main = ticker_ = nullptr;
    // The mount hangs under its own root, so it would stay at the ceiling if it were not destroyed
    // here.
    if (Object* mount = mountRoot.Get()) mount->Destroy();
    mainMaterial.reset();
    tickerMaterial.reset();
    lampMaterial.reset();
}

// ---- Reading ----

std::shared_ptr<text::Font> VRResultBoard::TickerFont() const {
    // The ticker label's font stands for the body font as a whole; OnLateStep watches it to notice
    // a change.
    return ticker ? ticker->GetFont() : nullptr;
}

std::shared_ptr<RenderTexture> VRResultBoard::MainTexture() const {
    return main ? main->Texture() : nullptr;
}

std::shared_ptr<RenderTexture> VRResultBoard::TickerTexture() const {
    return ticker_ ? ticker_->Texture() : nullptr;
}

std::string VRResultBoard::HeaderText() const {
    // Fields left empty would leave stray blanks at the ends, which TrimBlanks takes off.
    if (isNet) return TrimBlanks(TextOf(netTitle) + "  " + TextOf(netRank));
    return TrimBlanks(TextOf(scoreCaption) + " " + TextOf(scoreValue) + "  " + TextOf(highCaption) + " " +
                      TextOf(highValue) + "  " + TextOf(status));
}

std::string VRResultBoard::RowText(int column, int row) const {
    // A net board has a single list, so column is ignored there. On a solo board a column outside
    // 0 to 2, or a row outside the list, gives an empty string.
    const std::vector<Row>* rows =
        isNet ? &netRows : (column >= 0 && column < 3 ? &columns[column] : nullptr);
    if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return {};
    const Row& r = (*rows)[static_cast<size_t>(row)];
    return TrimBlanks(TextOf(r.Rank) + " " + TextOf(r.Name) + " " + TextOf(r.Score));
}

bool VRResultBoard::RowIsMine(int column, int row) const {
    const std::vector<Row>* rows =
        isNet ? &netRows : (column >= 0 && column < 3 ? &columns[column] : nullptr);
    if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return false;
    // Read from the highlight itself, which SetRow switches with its mine argument, so no separate
    // flag has to be kept in step.
    const SpriteRenderer* h = (*rows)[static_cast<size_t>(row)].Highlight.Get();
    return h && h->Enabled();
}

std::string VRResultBoard::ColumnTitleText(int column) const {
    return column >= 0 && column < 3 ? TextOf(columnTitles[column]) : std::string();
}

std::string VRResultBoard::ColumnRemainText(int column) const {
    return column >= 0 && column < 3 ? TextOf(columnRemain[column]) : std::string();
}

// Turns a player's name into something the board can draw. Control characters are dropped, and
// characters above U+FFFF or missing from the font become a question mark. A tab between A and B
// gives AB, an emoji there gives A?B. A null font skips the glyph check, and the result is never
// empty.
std::string VRResultBoard::SanitizeName(std::string_view name, const text::Font* font) {
    if (network::TrimWhiteSpace(name).empty()) return "---";
    std::string out;
    size_t offset = 0;
    while (offset < name.size()) {
        // Next also moves offset past the character it read, which is what carries the loop to its
        // end.
        const char32_t c = Utf8::Next(name, offset);
        if (c > 0xFFFF) {  // a pair of surrogates in the board's own counting
            out += '?';
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF)) continue;
        std::string one;
        Utf8::Append(one, c);
        // The space is exempt, so a font without a glyph for it does not turn the gaps between
        // words into question marks.
        if (font && c != U' ' && !font->HasGlyphs(one)) {
            out += '?';
            continue;
        }
        out += one;
    }
    // Trimmed a second time because dropped characters can expose blanks: a U+0001 followed by a
    // space and Bob leaves a leading space. A name made up of dropped characters alone ends as
    // dashes.
    out = network::TrimWhiteSpace(out);
    return out.empty() ? "---" : out;
}

}  // namespace qz::vr
