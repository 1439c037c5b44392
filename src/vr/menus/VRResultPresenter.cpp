/*
 * Runs the end of a headset match as a small state machine polled in OnLateStep: wait for a result
 * screen to become active, begin once, then keep the board, ticker and shortcuts up to date until
 * a choice is made. Begin solves a placement, builds the board, and only then hides the flat
 * screen and adds the chooser's stand and shortcuts. Stand presses and controller buttons both end
 * in Choose, whose `choosing` latch lets a single choice through to the delayed click on the flat
 * screen. The second half measures the room and tries placements in order: move the darts fixtures
 * aside, turn the board away from obstacles, then accept the plain solution.
 */
#include "vr/menus/VRResultPresenter.h"

#include <fmt/format.h>

#include <string_view>

#include "backend/WorldMeatCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "shell/app/SystemManager.h"
#include "vr/hands/rig/VRAvatarPose.h"
#include "vr/menus/VRMenuKit.h"
#include "vr/menus/VRResultBoard.h"
#include "vr/menus/VRResultTexts.h"
#include "vr/minigames/MeatVisualCopy.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRDartsGame.h"
#include "vr/minigames/VRFreeMiniGames.h"
#include "vr/minigames/guests/VRGuestOrderBubble.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRScoreLabelPresenter.h"
#include "vr/scene/wall/VRWorldPanel.h"
#include "vr/table/VRHeaterFixedPanel.h"

namespace qz::vr {

using namespace engine;
using Kind = VRResultButtonStand::Kind;

namespace {

constexpr std::string_view Gap = "\u3000\u3000";  // two ideographic spaces between the ticker's parts
constexpr std::string_view Slash = "\u3000／\u3000";

// Turns about the vertical axis, so a horizontal forward stays horizontal whatever the yaw.
Vec3 Rotated(Vec3 forward, float yawDegrees) {
    return Math::AngleAxis(yawDegrees, Math::Up) * forward;
}

}  // namespace

// ---- Shortcuts ----

std::optional<Kind> VRResultShortcutInput::PressedThisFrame() const {
    // Without an active headset session there is no hand state worth reading. If both buttons go
    // down in the same frame, Replay wins because it is tested first.
    if (!xr::XrSystem::IsActive()) return std::nullopt;
    const xr::HandState& right = xr::XrSystem::GetHand(xr::Hand::Right);
    if (right.primaryButton.WasPressedThisFrame()) return Kind::Replay;
    if (right.secondaryButton.WasPressedThisFrame()) return Kind::Title;
    return std::nullopt;
}

bool VRResultShortcutInput::ToggleBoardPressedThisFrame() const {
    return xr::XrSystem::IsActive() &&
           xr::XrSystem::GetHand(xr::Hand::Left).primaryButton.WasPressedThisFrame();
}

// ---- Presenting ----

VRResultPresenter* VRResultPresenter::Attach(Object* host, Result* result, Result_Net* resultNet) {
    // One of the two screens is enough. A second call on the same host reuses its component and
    // overwrites both references, so a null argument clears the one held before.
    if (!VRFeatureFlags::ResultLeaderboard || !host || (!result && !resultNet)) return nullptr;
    auto* presenter = host->GetComponent<VRResultPresenter>();
    if (!presenter) presenter = &host->AddComponent<VRResultPresenter>();
    presenter->result = result ? Ref<Result>(*result) : Ref<Result>();
    presenter->resultNet = resultNet ? Ref<Result_Net>(*resultNet) : Ref<Result_Net>();
    return presenter;
}

VRResultPresenter* VRResultPresenter::AttachToSceneScreens(Object* host) {
    if (!VRFeatureFlags::ResultLeaderboard || !host) return nullptr;
    auto* presenter = host->GetComponent<VRResultPresenter>();
    if (!presenter) presenter = &host->AddComponent<VRResultPresenter>();
    // The search itself is left to OnStart, because the screens may not exist yet when this is
    // called.
    presenter->findScreens = true;
    return presenter;
}

void VRResultPresenter::OnStart() {
    if (!findScreens) return;
    findScreens = false;
    // A screen already handed over by Attach is kept; only the empty references are searched for.
    if (!result)
        if (Result* r = World::FindFirst<Result>(true)) result = Ref<Result>(*r);
    if (!resultNet)
        if (Result_Net* n = World::FindFirst<Result_Net>(true)) resultNet = Ref<Result_Net>(*n);
    // With no screen to present, `failed` makes OnLateStep return at once from here on.
    if (!result && !resultNet) failed = true;
}

void VRResultPresenter::OnLateStep() {
    if (failed) return;
    // Finding a screen is not enough: presenting starts when it becomes active. The solo screen is
    // asked first. The early return leaves the regular updates to the next frame, since Begin has
    // already filled the board and ticker once.
    if (!begun) {
        if (Result* r = result.Get(); r && r->IsActive())
            Begin(false);
        else if (Result_Net* n = resultNet.Get(); n && n->IsActive())
            Begin(true);
        return;
    }
    VRResultBoard* b = board.Get();
    if (!b) return;
    RefreshContent();
    // This runs on every frame after the board has landed, not just on the first one.
    if (VRResultButtonStand* s = stand.Get(); s && b->Landed()) s->Rise();
    // Hiding the board works as soon as it has landed, but Replay and Title wait a further
    // ShortcutDelay, so a button still being pressed from play does not leave the results unread.
    // Landed at 10.0 s, the board accepts a choice from 10.6 s, in unscaled time.
    if (shortcuts && !choosing && b->Landed()) {
        if (shortcuts->ToggleBoardPressedThisFrame()) SetBoardHidden(!boardHidden);
        if (!choosing && Time::UnscaledSinceStart() - b->LandedAt() >= ShortcutDelay)
            if (auto kind = shortcuts->PressedThisFrame()) Choose(*kind, false);
    }
    // The ticker is rebuilt every frame, so a new meat total or a changed connection state shows
    // without any event to announce it.
    b->SetTicker(TickerContent());
}

void VRResultPresenter::Begin(bool net) {
    begun = true;
    isNet = net;
    // A solo player is always the chooser. Online the flat screen decides, and the answer is read
    // once here, so later frames keep the same role.
    isHost = net ? resultNet->ShowsHostButtons() : true;
    try {
        const VRResultBoardLayout::Placement placement = SolvePlacement();
        VRResultBoard* created = VRResultBoard::Create(net, placement);
        if (created) board = Ref<VRResultBoard>(*created);
        const Vec3 p = placement.Position;
        Log::Info(
            "[VRResultPresenter] 掲示板を降ろします: top={} distance={:.2f} scale={:.2f} ceiling={:.2f} {}",
            fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z), placement.Distance, placement.Scale,
            placement.CeilingY, placement.Note);
        // Set only when SolvePlacement chose the darts-aside solution; the offsets stored with it
        // clear the space the board drops into.
        if (VRDartsGame* darts = asideDarts.Get())
            darts->SetResultLayout(asideBoardOffset, asideScoreboardOffset, true, AsideSeconds);
    } catch (const std::exception& error) {
        Log::Error("[VRResultPresenter] 掲示板を作れません: {}", error.what());
        // If the exception came after the board was stored, that board is destroyed here so it
        // does not stay in the scene without a presenter driving it.
        if (VRResultBoard* half = board.Get()) half->GetObject().Destroy();
        board = {};
    }
    // This check must stay above HideFlatScreen: when no board could be made, the flat result is
    // still visible and remains the player's way on.
    if (!board) {
        failed = true;
        return;
    }
    HideFlatScreen();
    for (VRGuestOrderBubble* bubble : World::FindAll<VRGuestOrderBubble>(true))
        if (Canvas* canvas = bubble->GetObject().GetComponent<Canvas>()) canvas->SetEnabled(false);
    if (VRScoreLabelPresenter* labels = VRScoreLabelPresenter::Current()) labels->HideAll();
    RefreshContent();
    // Only the chooser gets a stand and shortcuts. The shortcuts are created even if the stand is
    // null, so a scene with no place for the stand still offers a choice.
    if (isHost) {
        if (VRResultButtonStand* s =
                VRResultButtonStand::Create(VRResultTexts::Replay(), VRResultTexts::Title())) {
            stand = Ref<VRResultButtonStand>(*s);
            s->Pressed.Subscribe(this, [this](Kind kind) { Choose(kind, true); });
            // The meat disappears when the lid arrives, not when the stand is created, so nothing
            // vanishes in plain sight during the fall. A stand at another table has no grill to
            // cover and skips this.
            if (s->IsOnGrill())
                s->Landed.Subscribe(this, [this] {
                    if (VRResultButtonStand* on = stand.Get()) CoverGrill(on->GetTransform().Position());
                });
        }
        shortcuts.emplace();
    }
    board->SetTicker(TickerContent());
}

void VRResultPresenter::HideFlatScreen() {
    Component* screen =
        isNet ? static_cast<Component*>(resultNet.Get()) : static_cast<Component*>(result.Get());
    if (!screen) return;
    CanvasGroup* group = screen->GetObject().GetComponent<CanvasGroup>();
    if (!group) group = &screen->GetObject().AddComponent<CanvasGroup>();
    // The screen is made invisible and untouchable through its group rather than deactivated,
    // because it keeps supplying data and its buttons are clicked from code later.
    group->alpha = 0;
    group->blocksRaycasts = false;
    group->interactable = false;
}

void VRResultPresenter::RefreshContent() {
    VRResultBoard* b = board.Get();
    if (!b) return;
    if (isNet) {
        // Content is pushed only when the version differs from the one last shown. `shownVersion`
        // starts at -1, so a first version of 0 already counts as new.
        if (Result_Net* n = resultNet.Get(); n && n->DataVersion() != shownVersion) {
            shownVersion = n->DataVersion();
            b->ShowNet(n->LastResults());
        }
    } else if (Result* r = result.Get(); r && r->DataVersion() != shownVersion) {
        shownVersion = r->DataVersion();
        b->ShowSolo(r->Data());
    }
}

void VRResultPresenter::Choose(Kind kind, bool fromStand) {
    if (choosing) return;
    // Online, only the server may choose, unless HostOverride is set and answers instead. The test
    // comes before the latch, so a refused choice changes nothing and a later one can still
    // succeed.
    if (isNet && !(HostOverride ? HostOverride() : GameManager::NetIsServer())) return;
    // Set before the ticker is refreshed below, because TickerContent returns the loading text
    // only while this is true.
    choosing = true;
    if (VRResultButtonStand* s = stand.Get()) {
        // A press on the stand itself needs no echo; a controller shortcut has to make the
        // matching button move.
        if (!fromStand) s->ShowPressed(kind);
        s->Lock();
    }
    PlayDecideSound();
    if (VRResultBoard* b = board.Get()) b->SetTicker(TickerContent());
    StartRoutine([this, kind] { return ClickAfterDelayAsync(kind); });
}

Task<> VRResultPresenter::ClickAfterDelayAsync(Kind kind) {
    // The wait uses unscaled time, so it also ends while the game is paused, and the destroy token
    // ties it to this component's life. The screen is looked up only afterwards, since it may have
    // gone during the wait.
    co_await Delay(ChooseDelay, Clock::Unscaled, DestroyToken());
    Button* button = nullptr;
    if (isNet) {
        if (Result_Net* n = resultNet.Get())
            button = kind == Kind::Title ? n->TitleButton() : n->ReplayButton();
    } else if (Result* r = result.Get()) {
        button = kind == Kind::Title ? r->TitleButton() : r->ReplayButton();
    }
    if (button) button->Click();
}

void VRResultPresenter::SetBoardHidden(bool hidden) {
    VRResultBoard* b = board.Get();
    if (!b || hidden == boardHidden) return;
    boardHidden = hidden;
    b->GetObject().SetActive(!hidden);
    // Darts fixtures that were moved aside return to their own places while the board is hidden
    // and move away again when it comes back, using the offsets kept from placement.
    if (VRDartsGame* darts = asideDarts.Get()) {
        if (hidden)
            darts->SetResultLayout(Vec3(0.0f), Vec3(0.0f), false, AsideToggleSeconds);
        else
            darts->SetResultLayout(asideBoardOffset, asideScoreboardOffset, true, AsideToggleSeconds);
    }
    if (SystemManager::Current()) PlayDecideSound();
}

std::string VRResultPresenter::TickerContent() const {
    if (choosing) return VRResultTexts::Loading();
    const std::string meat = WorldMeatCounter::GetSummaryText() + std::string(Gap);
    // A waiting guest sees the meat total and the waiting text, without help for buttons that
    // would do nothing.
    if (!isHost) return meat + VRResultTexts::WaitingHost();
    std::string prefix;
    if (!isNet)
        if (Result* r = result.Get()) {
            const Result::BoardData& data = r->Data();
            if (data.IsNewRecord) {
                std::string star;
                // The star is added only when the ticker's font can draw it; otherwise the
                // new-record text stands alone instead of showing a missing glyph.
                if (VRResultBoard* b = board.Get())
                    if (auto font = b->TickerFont(); font && font->HasGlyphs("★")) star = "★";
                prefix += star + VRResultTexts::NewRecord() + star + std::string(Gap);
            }
            if (data.Phase == Result::BoardData::State::Error)
                prefix += VRResultTexts::ConnectionFailed() + std::string(Gap);
            else if (data.Phase == Result::BoardData::State::Connecting)
                prefix += VRResultTexts::Receiving() + "…" + std::string(Gap);
        }
    std::string help = VRResultTexts::Shortcut(VRResultTexts::Replay(), VRResultTexts::Title()) +
                       std::string(Slash) + VRResultTexts::HideBoard();
    // The hint about the table buttons appears only if a stand was really created.
    if (stand) help += std::string(Slash) + VRResultTexts::TableButtons();
    return prefix + meat + help;
}

void VRResultPresenter::CoverGrill(Vec3 grateCenter) {
    for (Meat* meat : World::FindAll<Meat>()) {
        const Vec3 p = meat->GetTransform().Position();
        const float dx = p.x - grateCenter.x, dz = p.z - grateCenter.z;
        // Selects meat inside a flat cylinder around the grate: horizontal distance up to 0.3 m
        // and a height strictly between 5 cm below and 12 cm above. With the grate at y = 0.80, a
        // piece at 0.85 and offset (0.2, 0.2) is 0.283 m away and gets hidden; one held at 1.0
        // stays.
        if (std::sqrt(dx * dx + dz * dz) <= CoveredMeatRadius && p.y > grateCenter.y - 0.05f &&
            p.y < grateCenter.y + 0.12f)
            MeatVisualCopy::Hide(meat);
    }
    if (GameManager* manager = GameManager::Instance()) manager->CloseGrill();
    VRCoalGlow::Extinguish();
}

void VRResultPresenter::OnDestroyed() {
    shortcuts.reset();
}

// ---- Placing the board ----

VRResultBoardLayout::Input VRResultPresenter::CollectLayoutInput(Vec2 boardSize,
                                                                 std::optional<Vec3> forwardOverride) {
    VRResultBoardLayout::Input input;
    VRSceneBootstrap* seat = VRSceneBootstrap::Find();
    Camera* camera = Camera::Main();
    // The first available source wins: the caller's override, the seat, the camera, then the
    // world's forward. The result is flattened, so looking up or down does not tilt the layout.
    Vec3 forward = forwardOverride ? *forwardOverride
                   : seat          ? seat->SeatForward()
                   : camera        ? camera->GetTransform().Forward()
                                   : Math::Forward;
    input.Forward = VRResultBoardLayout::HorizontalDirection(forward);
    Collider* table = VRHeaterFixedPanel::ResolveTable();
    input.TableTopY = table ? table->WorldBounds().max.y : 0.0f;
    input.Eye = camera ? camera->GetTransform().Position()
                       : (seat ? seat->SeatPosition() : Vec3(0.0f)) + Math::Up * (input.TableTopY + 0.5f);
    float ceiling = INFINITY;
    for (MeshRenderer* renderer : World::FindAll<MeshRenderer>()) {
        const std::string_view name = renderer->GetObject().Name();
        const Bounds b = renderer->WorldBounds();
        // Fixtures are recognised by object name, so renaming them in the scene changes the
        // layout. Ducts and lanterns can block both the view and the drop, other tables only the
        // drop. Of several ceiling pieces the lowest underside counts: 2.6 and 2.4 give 2.4.
        if (name == "Ceiling")
            ceiling = std::min(ceiling, b.min.y);
        else if (name.starts_with("Duct_") || name.starts_with("Lantern_")) {
            input.SightBlockers.push_back(b);
            input.ColumnBlockers.push_back(b);
        } else if (name.starts_with("OtherTable_"))
            input.ColumnBlockers.push_back(b);
    }
    // No renderer named Ceiling was found, so a ray goes up from the eye for at most 10 m. A hit
    // on the player's own rig is ignored, and the fixed height remains if nothing usable is hit.
    if (std::isinf(ceiling)) {
        ceiling = FallbackCeilingY;
        if (auto hit =
                Physics::Raycast({input.Eye, Math::Up}, 10.0f, Physics::AllLayers, TriggerQuery::Ignore))
            if (Collider* c = hit->collider.Get(); c && !c->GetObject().GetComponentInParent<xr::XrRig>(true))
                ceiling = hit->point.y;
    }
    input.CeilingY = ceiling;
    float wall = 0;
    input.WallDistance = VRWorldPanel::TryFindWall(input.Eye, input.Forward, 0.3f, wall) ? wall : INFINITY;
    input.BoardSize = boardSize;
    return input;
}

VRResultBoardLayout::Placement VRResultPresenter::SolvePlacement() {
    const VRResultBoardLayout::Input input = CollectLayoutInput(VRResultBoard::Size, std::nullopt);
    VRResultBoardLayout::Placement placement;
    // Moving the darts fixtures is preferred, as it can keep the board straight ahead; success
    // also stores the offsets that Begin applies.
    if (TrySolveDartsAside(input, placement)) return placement;
    const std::vector<Bounds> avoid = CollectAvoidBounds(GetObject().GetScene());
    if (avoid.empty()) return VRResultBoardLayout::Solve(input);
    std::optional<VRResultBoardLayout::Placement> fallback;
    for (float yaw : VRResultBoardLayout::AvoidYawSteps) {
        const VRResultBoardLayout::Input turned =
            CollectLayoutInput(VRResultBoard::Size, Rotated(input.Forward, yaw));
        VRResultBoardLayout::Placement p = VRResultBoardLayout::Solve(turned);
        bool overlaps = false;
        for (const Bounds& box : avoid)
            if (VRResultBoardLayout::Overlaps(p, box, VRResultBoard::Size, turned.Eye, input.Forward, 2)) {
                overlaps = true;
                break;
            }
        if (overlaps) continue;
        p.Note = TrimBlanks(fmt::format("avoid-yaw={:.0f} ", yaw) + p.Note);
        // The first yaw that clears both the obstacles and the drop column is taken at once. A yaw
        // that clears only the obstacles is remembered, and the earliest such one is used if no
        // better turns up.
        if (!p.ColumnBlocked) return p;
        if (!fallback) fallback = p;
    }
    if (fallback) return *fallback;
    VRResultBoardLayout::Placement p = VRResultBoardLayout::Solve(input);
    p.Note = TrimBlanks("avoid-failed " + p.Note);
    return p;
}

bool VRResultPresenter::TrySolveDartsAside(const VRResultBoardLayout::Input& input,
                                           VRResultBoardLayout::Placement& placement) {
    placement = {};
    VRDartBoard* dartBoard = VRDartBoard::ForScene(GetObject().GetScene());
    VRDartsGame* game = dartBoard ? dartBoard->Game() : nullptr;
    if (!game || !game->IsChallenge()) return false;
    const std::optional<Bounds> boardBounds = game->TryGetBoardBounds();
    if (!boardBounds) return false;
    const float ceiling =
        std::isinf(input.CeilingY) ? boardBounds->max.y + 2 * boardBounds->Extents().y : input.CeilingY;
    // Raises the dart board until its lower edge is 0.1 m above the ceiling, out of sight. With
    // the ceiling at 2.28 and the lower edge at 1.20, the lift is 1.18; a board already higher
    // gets 0, never a negative lift.
    const float lift = std::max(0.0f, ceiling + BoardLiftAboveCeiling - boardBounds->min.y);

    Vec3 side = glm::cross(Math::Up, input.Forward);
    float sign = 1, maxShift = 0;
    const std::optional<Bounds> score = game->TryGetScoreboardBounds();
    if (score) {
        // Points `side` toward where the scoreboard already hangs relative to the dart board, so
        // it slides outward and does not cross in front of the result board.
        sign = glm::dot(side, score->Center() - boardBounds->Center()) < 0 ? -1.0f : 1.0f;
        side *= sign;
        const Vec3 e = score->Extents();
        // Half the scoreboard's width measured along `side`. The wall ray starts at that outer
        // edge, 0.3 m toward the player, so the distance found is the room left to slide. A wall
        // at 1.0 m allows 0.85 m; without a wall the limit is 3 m.
        const float reach = std::abs(side.x) * e.x + std::abs(side.z) * e.z;
        const Vec3 origin = score->Center() + side * reach - input.Forward * 0.3f;
        float wall = 0;
        maxShift = VRWorldPanel::TryFindWall(origin, side, 0, wall) ? std::max(0.0f, wall - 0.15f) : 3.0f;
    }
    for (float yaw : {0.0f, 5.0f, 10.0f}) {
        // The opposite sign turns the result board away from the scoreboard. Smaller turns come
        // first, and at each turn full scale is tried before 0.9.
        const float angle = yaw * -sign;
        const VRResultBoardLayout::Input turned =
            angle == 0 ? input : CollectLayoutInput(input.BoardSize, Rotated(input.Forward, angle));
        const VRResultBoardLayout::Placement solved = VRResultBoardLayout::Solve(turned);
        for (float scale : {1.0f, 0.9f}) {
            VRResultBoardLayout::Placement candidate = solved;
            candidate.Scale = std::min(solved.Scale, scale);
            float shift = 0;
            // Without a scoreboard nothing needs to slide, so the first candidate is accepted with
            // a shift of 0.
            if (score && !VRResultBoardLayout::SolveAside(candidate, *score, shift, input.BoardSize,
                                                          turned.Eye, input.Forward, side, maxShift))
                continue;
            candidate.Note =
                TrimBlanks(fmt::format("darts-lift={:.2f} score-aside={:.2f} yaw={:.0f} scale={:.2f} ", lift,
                                       shift, angle, candidate.Scale) +
                           candidate.Note);
            // Members are written only on success, so a failed attempt leaves no darts game for
            // Begin to move.
            asideDarts = Ref<VRDartsGame>(*game);
            asideBoardOffset = Math::Up * lift;
            asideScoreboardOffset = side * shift;
            placement = candidate;
            return true;
        }
    }
    Log::Info("[VRResultPresenter] 的を上げてもスコア表が掲示板と重なる(壁まで {:.2f}m)。掲示板を横へ振る",
              maxShift);
    return false;
}

std::vector<Bounds> VRResultPresenter::CollectAvoidBounds(const Scene* scene) {
    std::vector<Bounds> list;
    if (VRDartBoard* dartBoard = VRDartBoard::ForScene(scene)) {
        // The dart board, its scoreboard and the pachinko board each add their own box, so the
        // free space between them is not counted as blocked.
        AddRendererBounds(&dartBoard->GetObject(), list);
        if (VRDartsGame* game = dartBoard->Game())
            if (VRWallScoreboard* score = game->Scoreboard()) AddRendererBounds(&score->GetObject(), list);
    }
    if (VRPachinkoBoard* pachinko = VRPachinkoBoard::ForScene(scene))
        AddRendererBounds(&pachinko->GetObject(), list);
    return list;
}

void VRResultPresenter::AddRendererBounds(Object* root, std::vector<Bounds>& list) {
    if (!root) return;
    // Starts empty and takes the first visible renderer's box as it is; starting from a default
    // box would stretch the result to the world origin. If nothing is visible no box is added,
    // which lets SolvePlacement see an empty list.
    std::optional<Bounds> all;
    for (Renderer* renderer : root->GetComponentsInChildren<Renderer>(true)) {
        if (!renderer->Enabled() || !renderer->GetObject().ActiveInHierarchy()) continue;
        if (dynamic_cast<ParticleSystem*>(renderer)) continue;
        const Bounds b = renderer->WorldBounds();
        if (all)
            all->Encapsulate(b);
        else
            all = b;
    }
    if (all) list.push_back(*all);
}

}  // namespace qz::vr
