/*
 * Hangs the dart board and its scoreboard from the ceiling and drives the table button that calls
 * them down. Create builds two piece roots and moves the board under the first; EnsurePlaced later
 * fixes, once, where each piece lands and where it hides. SetLowered sets the goal, OnStep moves
 * one shared progress value towards it, and ApplyHeights turns that value into a height for each
 * piece. The button works in the late step, finds its own spot on the table and drives the hanger
 * through Toggle. Both classes keep a static list of their enabled instances.
 */
#include "vr/minigames/VRDartsHanger.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "foundation/core/GameDeltaTime.h"
#include "match/GameManager.h"
#include "match/vr/VRTabletop.h"
#include "shell/app/SystemManager.h"
#include "shell/sound/SoundManager.h"
#include "shell/text/TextSetting.h"
#include "vr/hands/interaction/HoverHighlight.h"
#include "vr/hands/interaction/VRMeatInteractor.h"
#include "vr/menus/VRResultPresenter.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRDartsGame.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/wall/VRGuideContent.h"
#include "vr/scene/wall/VRWallScoreboard.h"
#include "vr/scene/wall/VRWorldPanel.h"
#include "vr/table/VRHeatControlBox.h"
#include "vr/table/VRHeaterFixedPanel.h"

namespace qz::vr {

using namespace engine;

namespace {

// An unregistered path gives null, which lets the callers log the failure and give up before they
// create objects.
std::shared_ptr<Template> LoadTemplate(const char* path) {
    return Assets::IsRegistered(path) ? Assets::LoadNow(path).Result<Template>() : nullptr;
}

void PlayClick(float pitch) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SE_ID::Click, pitch, 0, false);
}

Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

// Lateral runs along the placement's left, so a negative value lies to its right. The scoreboard's
// centre is -(0.69 + 0.15) - 0.515 = -1.355 and its near edge -1.355 + 0.515 = -0.84, which leaves
// the 0.15 gap to the board's edge at -0.69. Entries are in the same order as pieces and
// MountTops.
const std::array<VRDartsHanger::PieceLayout, 2> VRDartsHanger::Layouts{{
    {0, 0.69f, 0.69f, 0},
    {-(BoardRadius + Gap) - 1.03f / 2, 1.03f / 2, 1.084f / 2, 0.156f},
}};

// ---- Hanger ----

VRDartsHanger* VRDartsHanger::Create(Transform& root) {
    VRDartBoard* board = root.GetObject().GetComponentInChildren<VRDartBoard>(true);
    std::array<std::shared_ptr<Template>, 2> templates{LoadTemplate(BoardTemplatePath),
                                                       LoadTemplate(ScoreboardTemplatePath)};
    // The templates and the board are all checked before the first object is created, so a failed
    // Create leaves the scene as it was.
    for (size_t i = 0; i < templates.size(); ++i)
        if (!templates[i]) {
            Log::Warning("[VRDartsHanger] 吊り下げテンプレートが見つかりません: {}",
                         i == 0 ? BoardTemplatePath : ScoreboardTemplatePath);
            return nullptr;
        }
    if (!board) {
        Log::Warning("[VRDartsHanger] 肉ダーツの的が見つかりません");
        return nullptr;
    }
    Object& object = Object::Create("VRDartsHanger", &root.GetObject());
    auto& hanger = object.AddComponent<VRDartsHanger>();
    for (int i = 0; i < PieceCount; ++i) {
        Piece& piece = hanger.pieces[static_cast<size_t>(i)];
        Object& pieceRoot = Object::Create(i == 0 ? "Board" : "Scoreboard", &object);
        piece.Root = Ref<Transform>(pieceRoot.GetTransform());
        piece.MountTop = MountTops[static_cast<size_t>(i)];
        Object& copy = templates[static_cast<size_t>(i)]->Instantiate(&pieceRoot);
        // The ceiling parts are remembered here because PinMountToCeiling later takes them off the
        // piece; after that they can no longer be found below it.
        for (MeshRenderer* renderer : copy.GetComponentsInChildren<MeshRenderer>(true))
            if (renderer->GetObject().Name().starts_with("CeilingMount"))
                piece.MountParts.emplace_back(renderer->GetTransform());
    }
    hanger.board = Ref<VRDartBoard>(*board);
    Transform& boardTransform = board->GetTransform();
    // The board takes over the piece root's pose, with its own local offset and rotation cleared,
    // so moving the root is enough to move the board.
    boardTransform.GetObject().SetParent(&hanger.pieces[0].Root->GetObject(), false);
    boardTransform.SetLocalPosition(Vec3(0.0f));
    boardTransform.SetLocalRotation(Math::Identity);
    boardTransform.SetLocalScale(Vec3(BoardScale));
    board->GetObject().SetActive(true);
    VRDartsGame* game = board->Game();
    if (!game) game = &board->GetObject().GetOrAddComponent<VRDartsGame>();
    game->MountScoreboard(*hanger.pieces[1].Root, Vec3(0.0f), 1);
    // The pieces have no landing or hidden height yet, so they stay switched off until SetLowered
    // has placed them.
    hanger.SetShown(false);
    return &hanger;
}

// The instance enabled first among those still enabled, or null when there is none.
VRDartsHanger* VRDartsHanger::Current() {
    return active.empty() ? nullptr : active.front();
}

void VRDartsHanger::OnEnabled() {
    if (std::find(active.begin(), active.end(), this) == active.end()) active.push_back(this);
    // The shared wall slot is taken only when it is free; a hanger enabled later waits in the list
    // and can inherit the slot in OnDisabled.
    if (!IVRWallHanger::Current()) IVRWallHanger::SetCurrent(this);
}

void VRDartsHanger::OnDisabled() {
    // This instance leaves the list before a successor is looked for, otherwise active.front()
    // could hand the slot back to the hanger being disabled.
    std::erase(active, this);
    IVRWallHanger::ClearCurrent(this);
    if (!IVRWallHanger::Current() && !active.empty()) IVRWallHanger::SetCurrent(active.front());
}

// The mount object is a sibling of the hanger, not a child, so it does not go away with the hanger
// and has to be destroyed here.
void VRDartsHanger::OnDestroyed() {
    if (Transform* mount = mountRoot.Get()) mount->GetObject().Destroy();
}

void VRDartsHanger::OnStart() {
    StartRoutine([this] { return PlaceAfterDelayAsync(); });
}

Task<> VRDartsHanger::PlaceAfterDelayAsync() {
    // The wait runs on unscaled time and ends with the component. If SetLowered has already placed
    // the pieces by then, the EnsurePlaced call below does nothing.
    co_await Delay(PlacementDelay, Clock::Unscaled, DestroyToken());
    EnsurePlaced();
}

Transform* VRDartsHanger::PieceRoot(int index) const {
    return index >= 0 && index < PieceCount ? pieces[static_cast<size_t>(index)].Root.Get() : nullptr;
}

// Switches the piece roots only. Ceiling parts that have moved under mountRoot keep their own
// state, so they remain while the pieces are away.
void VRDartsHanger::SetShown(bool value) {
    shown = value;
    for (Piece& piece : pieces)
        if (Transform* root = piece.Root.Get()) root->GetObject().SetActive(value);
}

void VRDartsHanger::EnsurePlaced() {
    if (placed) return;
    // Set before the work starts, so the placement is solved a single time and later calls keep
    // the first result.
    placed = true;
    placement = VRResultBoardLayout::Solve(VRResultPresenter::CollectLayoutInput(LayoutSize, std::nullopt));
    const Vec3 left = placement.Rotation * -Math::Right;
    const Vec3 fwd = placement.Rotation * Math::Forward;
    // Must come before boardY is computed, because it may replace the solved position. The wall
    // lies against the placement's forward, hence the minus sign.
    AlignWithChallenge(-fwd);
    const float boardY = placement.Position.y - BoardRadius;
    Log::Info("[VRDartsHanger] center={} dist={:.2f} boardY={:.2f} ceiling={:.2f} {}",
              fmt::format("({:.2f}, {:.2f}, {:.2f})", placement.Position.x, placement.Position.y,
                          placement.Position.z),
              placement.Distance, boardY, placement.CeilingY, placement.Note);
    Object& mount = Object::Create("VRDartsHanger.Mount", GetObject().Parent());
    mountRoot = Ref<Transform>(mount.GetTransform());
    for (int i = 0; i < PieceCount; ++i) {
        Piece& piece = pieces[static_cast<size_t>(i)];
        const PieceLayout& l = Layouts[static_cast<size_t>(i)];
        const float y = i == 0 ? boardY : SideCenterY;
        Transform* root = piece.Root.Get();
        if (!root) continue;
        const Vec3 p = placement.Position;
        // FrontDepth shifts a piece against the placement's forward, towards the wall: 0 for the
        // board, 0.156 for the scoreboard.
        root->SetPositionAndRotation({p.x + left.x * l.Lateral - fwd.x * l.FrontDepth, y,
                                      p.z + left.z * l.Lateral - fwd.z * l.FrontDepth},
                                     placement.Rotation);
        piece.LandedY = y;
        // At this height the piece's lower edge is HiddenClearance above the ceiling: with a
        // ceiling at 3.0 the board's root hides at 0.69 + 3.0 + 0.05 = 3.74, its lower edge at
        // 3.05.
        piece.HiddenY = l.HalfHeight + placement.CeilingY + HiddenClearance;
        PinMountToCeiling(piece, placement.CeilingY);
    }
    // PinMountToCeiling has left the pieces at their landed height; this moves them to the height
    // that fits the current progress.
    ApplyHeights();
}

// Replaces the solved position and distance with the challenge board's mount point on the wall
// found in the direction away from the seat. Without a bootstrap or a wall the solved placement
// stays as it is. The rotation is not touched in either case.
void VRDartsHanger::AlignWithChallenge(Vec3 away) {
    VRSceneBootstrap* bootstrap = VRSceneBootstrap::Find();
    if (!bootstrap) return;
    const Vec3 seat = bootstrap->SeatPosition();
    float wall = 0;
    if (!VRWorldPanel::TryFindWall({seat.x, VRDartBoard::WallCenterY, seat.z}, away, 0.3f, wall)) {
        Log::Warning("[VRDartsHanger] 席の正面の壁が見つからないので、的をチャレンジと同じ位置に置けません");
        return;
    }
    const Vec3 m = VRDartBoard::WallMountPoint(seat, away, wall);
    Camera* camera = Camera::Main();
    const Vec3 eye = camera ? camera->GetTransform().Position() : seat;
    // BoardRadius is added because EnsurePlaced subtracts it again, which puts the board's centre
    // exactly at WallCenterY.
    placement.Position = {m.x, VRDartBoard::WallCenterY + BoardRadius, m.z};
    // Measured along the view direction only, from the camera, or from the seat when there is no
    // main camera. OccludedSpansOnWall divides by this value.
    placement.Distance = glm::dot(away, Vec3(m.x - eye.x, VRDartBoard::WallCenterY - eye.y, m.z - eye.z));
    placement.Note += " challenge-aligned";
    // If the solver left no note, the appended text would start with a space; it is trimmed for
    // the log.
    while (!placement.Note.empty() && placement.Note.front() == ' ')
        placement.Note.erase(placement.Note.begin());
}

// Fixes the wires to the ceiling so that they stay still while the piece travels. The piece is
// first put at its landed height, because the parts' world positions are taken from there.
// mountRoot must already exist.
void VRDartsHanger::PinMountToCeiling(Piece& piece, float ceiling) {
    Transform* root = piece.Root.Get();
    if (!root) return;
    Vec3 at = root->Position();
    at.y = piece.LandedY;
    root->SetPosition(at);
    // Positive when the wires end below the ceiling. A landed height of 1.1 with a mount top of
    // 3.142 reaches 4.242: a ceiling at 3.0 gives -1.242 and the parts move down by that much,
    // while one at 4.5 gives 0.258 and the parts are hidden.
    const float gap = ceiling - (piece.LandedY + piece.MountTop);
    if (gap > 0) {
        Log::Warning("[VRDartsHanger] 吊りワイヤーが天井に届きません({}、不足 {:.2f}m)",
                     root->GetObject().Name(), gap);
        for (auto& part : piece.MountParts)
            if (Transform* t = part.Get()) t->GetObject().SetActive(false);
        return;
    }
    for (auto& part : piece.MountParts) {
        Transform* t = part.Get();
        if (!t) continue;
        // Keeping the world pose while changing the parent makes the following shift by gap the
        // whole change in position.
        t->GetObject().SetParent(&mountRoot->GetObject(), true);
        t->Translate(Math::Up * gap, Space::World);
        t->GetObject().SetActive(true);
    }
}

// Placement comes first, so the pieces have valid heights before they are shown. Raising does not
// hide them here; OnStep does that once progress has come back down to 0. A call in mid-travel
// just turns the motion round from where it is.
void VRDartsHanger::SetLowered(bool value) {
    EnsurePlaced();
    if (lowered == value) return;
    lowered = value;
    if (value) SetShown(true);
}

// Maps the shared progress to one piece, each starting Stagger seconds after the one before. At
// total 0.5, 1.175 s have passed: the board is at 1.175 / 2 = 0.5875, the scoreboard at 0.825 / 2
// = 0.4125. On the way up the order reverses, and the board waits 0.35 s.
float VRDartsHanger::PieceProgress(float total, int index) {
    // Returned directly, because rounding in the formula could stop just short of 1 and the
    // landing test in ApplyHeights would never pass.
    if (total >= 1) return 1;
    return Math::Clamp01((Math::Clamp01(total) * TotalDuration - static_cast<float>(index) * Stagger) /
                         TravelDuration);
}

// One sine swing that fades out over BobDuration. After 0.1 s u is 0.25 and the offset is 0.75 * 1
// * -0.012 = -0.009, so the piece first dips and then rises a little. It is zero at both ends,
// which avoids a jump.
float VRDartsHanger::BobOffset(double sinceLanding) {
    const float u = static_cast<float>(sinceLanding) / BobDuration;
    if (u <= 0 || u >= 1) return 0;
    return (1 - u) * std::sin(2 * Math::Pi * u) * -0.012f;
}

void VRDartsHanger::OnStep() {
    if (!placed || GameDeltaTime::IsPause) return;
    HideConduit();
    const float target = lowered ? 1.0f : 0.0f;
    if (progress != target) {
        // A full run takes TotalDuration seconds of unscaled time, whatever the time scale; only
        // the pause check above stops it.
        const float step = Time::UnscaledDeltaTime() / TotalDuration;
        progress = lowered ? std::min(1.0f, progress + step) : std::max(0.0f, progress - step);
        if (!lowered && progress <= 0) {
            // Reached in the one step where progress arrives at 0, so the click sounds once for
            // each trip up.
            SetShown(false);
            PlayClick(0.4f);
        }
    }
    ApplyHeights();
}

void VRDartsHanger::ApplyHeights() {
    const double now = Time::UnscaledSinceStart();
    for (int i = 0; i < PieceCount; ++i) {
        Piece& piece = pieces[static_cast<size_t>(i)];
        const float p = PieceProgress(progress, i);
        // True only in the frame where the piece arrives, since piece.Progress still holds the
        // previous value. The time is stored for the bob, and only the board clicks.
        if (p >= 1 && lowered && piece.Progress < 1) {
            piece.LandedAt = now;
            if (i == 0) PlayClick(0.55f);
        }
        // Leaving the landed position clears the time, so no bob is added in travel and the next
        // landing starts a new one.
        if (p < 1) piece.LandedAt = -1;
        piece.Progress = p;
        Transform* root = piece.Root.Get();
        if (!root) continue;
        // Smoothstep easing between hidden and landed height: p = 0.25 has covered about 0.16 of
        // the way, p = 0.5 exactly half.
        float height = piece.HiddenY + (piece.LandedY - piece.HiddenY) * (3 * p * p - 2 * p * p * p);
        if (piece.LandedAt >= 0) height += BobOffset(now - piece.LandedAt);
        Vec3 at = root->Position();
        at.y = height;
        root->SetPosition(at);
    }
}

// The scoreboard may not exist yet when the hanger starts, so OnStep calls this until it is found;
// the flag is set only then.
void VRDartsHanger::HideConduit() {
    if (conduitHidden) return;
    VRDartsGame* game = board ? board->Game() : nullptr;
    VRWallScoreboard* scoreboard = game ? game->Scoreboard() : nullptr;
    if (!scoreboard) return;
    conduitHidden = true;
    for (MeshRenderer* renderer : scoreboard->GetObject().GetComponentsInChildren<MeshRenderer>(true))
        if (renderer->GetObject().Name() == "Conduit") renderer->SetEnabled(false);
}

std::vector<std::pair<float, float>> VRDartsHanger::OccludedSpansOnWall(Vec3 eye, Vec3 viewerRight,
                                                                        float wallDistance) {
    std::vector<std::pair<float, float>> spans;
    // Nothing is reported before placement, and a distance near zero would blow up the division
    // below.
    if (!placed || placement.Distance <= 0.01f) return spans;
    const Vec3 left = placement.Rotation * -Math::Right;
    for (const PieceLayout& l : Layouts) {
        float ends[2];
        int k = 0;
        for (float s : {l.Lateral - l.HalfWidth, l.Lateral + l.HalfWidth}) {
            const Vec3 point{placement.Position.x + left.x * s, eye.y + left.y * s,
                             placement.Position.z + left.z * s};
            // Scales an offset at the board's distance to the wall behind, as seen from the eye:
            // with the board at 2 and the wall at 3, an edge 0.69 to the side covers up to 0.69 *
            // 3 / 2 = 1.035. FrontDepth is ignored, and the result does not depend on whether the
            // board is lowered.
            ends[k++] = glm::dot(point - eye, viewerRight) * wallDistance / placement.Distance;
        }
        // The placement's left may run with or against viewerRight, so the two ends are sorted.
        spans.emplace_back(std::min(ends[0], ends[1]), std::max(ends[0], ends[1]));
    }
    return spans;
}

// The object itself counts too. Ceiling parts moved under mountRoot are no longer below the hanger
// and give false.
bool VRDartsHanger::Carries(const Object& object) const {
    for (const Object* o = &object; o; o = o->Parent())
        if (o == &GetObject()) return true;
    return false;
}

// ---- Call button ----

VRDartsCallButton* VRDartsCallButton::Create(VRDartsHanger* hanger) {
    std::shared_ptr<Template> made = LoadTemplate(TemplatePath);
    if (!hanger || !made) {
        Log::Warning("[VRDartsCallButton] ボタンを作れません (hanger={}, template={})",
                     hanger ? "True" : "False", made ? "True" : "False");
        return nullptr;
    }
    Object& object = Object::Create("VRDartsCallButton");
    auto& button = object.AddComponent<VRDartsCallButton>();
    button.hanger = Ref<VRDartsHanger>(*hanger);
    Object& model = made->Instantiate(&object);
    button.model = Ref<Object>(model);
    std::map<std::string, MeshRenderer*> byName;
    // If two renderers share a name, the later one replaces the earlier.
    for (MeshRenderer* renderer : model.GetComponentsInChildren<MeshRenderer>(true))
        byName[renderer->GetObject().Name()] = renderer;
    auto find = [&byName](const char* name) -> MeshRenderer* {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    };
    if (MeshRenderer* lamp = find("Lamp_Ring")) button.lamp = Ref<MeshRenderer>(*lamp);
    MeshRenderer* cap = find("Button");
    MeshRenderer* mark = find("Button_Mark");
    if (cap && mark) {
        // This marker hangs on the button's root, not on the moving parts, so touch distances are
        // measured to the rest position even while the cap sinks.
        Object& topObject = Object::Create("Button_Top", &object);
        topObject.GetTransform().SetPosition(mark->WorldBounds().Center());
        button.top = Ref<Transform>(topObject.GetTransform());
        auto& press = cap->GetObject().AddComponent<PressButton>();
        press.Owner = Ref<VRDartsCallButton>(button);
        button.button = Ref<PressButton>(press);
        for (MeshRenderer* part : {cap, mark}) {
            button.parts.emplace_back(part->GetTransform());
            // Same order as parts; UpdateButton pairs the two vectors by index.
            button.restLocalPositions.push_back(part->GetTransform().LocalPosition());
        }
        // Without both meshes there is no PressButton and FindHoverButton skips this button, but
        // poking still works, measured to the root position.
        VRHoverHighlightSource::Attach(cap->GetObject(), false, {cap, mark});
    } else {
        Log::Warning("[VRDartsCallButton] ボタンが見つかりません");
    }
    if (MeshRenderer* plate = find("Label")) {
        Object& text = Object::Create("Label_Text", &model);
        text.GetTransform().SetPosition(plate->WorldBounds().Center());
        // Lifts the text 0.0012 along the plate's normal, which is (0, cos, sin) of SlopeDegrees,
        // about (0, 0.967, 0.253), so that it does not lie in the plate's own surface.
        text.GetTransform().SetLocalPosition(text.GetTransform().LocalPosition() +
                                             Vec3(0, 0.0011609336f, 0.00030369914f));
        const float s = std::sin(glm::radians(SlopeDegrees)), c = std::cos(glm::radians(SlopeDegrees));
        // The text looks into the sloped plate, and its upper side points away from the player,
        // towards local -Z.
        text.GetTransform().SetLocalRotation(Math::LookRotation({0, -c, -s}, {0, s, -c}));
        text.GetTransform().SetLocalScale(Vec3(0.001f));
        RectTransform& rect = AddRect(text);
        rect.SetSizeDelta({108, 30});
        auto& label = text.AddComponent<WorldLabel>();
        label.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
        label.SetWrap(false);
        label.SetOverflow(text::TextOverflow::Overflow);
        label.SetAutoSize(true, 1, 400);
        label.EditSettings().bold = true;
        label.SetRichText(false);
        label.color = {LabelInk.r, LabelInk.g, LabelInk.b, LabelInk.a};
        label.EditSettings().margins = Vec4(0.0f);
        label.SetText(VRGuideContent::MeatDartsLabel());
        label.castShadows = false;
        TextSetting::ApplyBodyFont(&label, VRWorldPanel::FontSearchRoot());
    }
    return &button;
}

void VRDartsCallButton::OnEnabled() {
    if (std::find(active.begin(), active.end(), this) == active.end()) active.push_back(this);
}

void VRDartsCallButton::OnDisabled() {
    std::erase(active, this);
}

Vec3 VRDartsCallButton::TopPosition() const {
    return top ? top->Position() : GetTransform().Position();
}

// Distance from a point to a short stick through the attach point, from ToolBack behind it to
// ToolFront ahead. A point 0.05 straight ahead is 0.02 away, which is within TouchRadius.
float VRDartsCallButton::ToolDistance(const Transform& attach, Vec3 point) {
    const Vec3 at = attach.Position(), f = attach.Forward();
    return VRHeatControlBox::SegmentDistance(at - f * ToolBack, at + f * ToolFront, point);
}

void VRDartsCallButton::OnLateStep() {
    if (!placed) TryPlace();
    UpdateLamp();
    UpdateButton();
}

// Called each late step until the pan, the table and the seat can all be found; after one success
// the button never moves again.
void VRDartsCallButton::TryPlace() {
    CapsuleCollider* pan = VRHeaterFixedPanel::ResolvePan();
    Collider* table = VRHeaterFixedPanel::ResolveTable();
    VRSceneBootstrap* seat = VRSceneBootstrap::Find();
    if (!pan || !table || !seat) return;
    const Vec3 c = pan->WorldBounds().Center();
    Vec3 t = -Flat(seat->SeatForward());
    // A seat looking straight up or down leaves no horizontal direction to normalize, so a fixed
    // one is used.
    t = glm::dot(t, t) > 1e-10f ? glm::normalize(t) : Vec3(0, 0, -1);
    const Vec3 l = glm::normalize(glm::cross(t, Math::Up));
    const Bounds tb = table->WorldBounds();
    // A point far towards the player, clamped to the table's bounds, gives the near edge. The
    // button's centre then sits EdgeMargin + HalfDepth = 0.095 inside it: an edge 0.60 from the
    // pan's centre gives d = 0.505.
    const Vec3 e = glm::clamp(c + t * 100.0f, tb.min, tb.max);
    const float d = glm::dot(t, e - c) - EdgeMargin - HalfDepth;
    const Vec3 base = c + t * d;
    const float tableTop = tb.max.y;
    std::optional<Vec3> chosen;
    // Tried in order of preference: 0.70 to the player's left, then 0.76, 0.64 and 0.58. The first
    // free spot wins.
    for (float k : LateralCandidates) {
        const Vec3 p{base.x + l.x * k, tableTop + l.y * k, base.z + l.z * k};
        if (IsFree(p, t, table)) {
            chosen = p;
            break;
        }
    }
    if (!chosen) {
        Log::Warning("[VRDartsCallButton] 卓の左手前に空きがないので既定の位置に置きます");
        // With no free spot the first candidate is used even though it is occupied, so the player
        // always gets a button.
        const float k = LateralCandidates[0];
        chosen = Vec3(base.x + l.x * k, tableTop + l.y * k, base.z + l.z * k);
    }
    const Vec3 position = VRTabletopPresentation::ToDisplay(GetObject().GetScene(), *chosen);
    Vec3 f = t;
    const Vec3 toSeat = Flat(seat->SeatPosition() - position);
    // Turns only part of the way, TurnToSeat, from square with the table towards the seat. The
    // direction is taken from the display position, so that conversion has to come first.
    if (glm::length(toSeat) > 0.01f) f = Math::Slerp(t, glm::normalize(toSeat), TurnToSeat);
    GetTransform().SetPositionAndRotation(position, Math::LookRotation(f, Math::Up));
    placed = true;
}

bool VRDartsCallButton::IsFree(Vec3 position, Vec3 toPlayer, const Collider* table) const {
    return VRHeaterFixedPanel::IsTabletopSpotFree(position, 0.05f, {0.08f, 0.04f, 0.075f}, toPlayer, table);
}

void VRDartsCallButton::UpdateLamp() {
    VRDartsHanger* h = hanger.Get();
    bool lit = h && h->IsLowered();
    if (h && h->IsMoving()) {
        // Three blinks a second, lit for the first half of each.
        const double phase = Time::UnscaledSinceStart() * BlinkRate;
        lit = phase - std::floor(phase) < 0.5;
    }
    const int state = lit ? 1 : 0;
    // The colour is written only on a change. shownLamp starts at -1, which matches neither state,
    // so the first call always writes it.
    if (state == shownLamp) return;
    shownLamp = state;
    if (MeshRenderer* r = lamp.Get()) {
        const Vec4 c = lit ? LampOn : LampOff;
        r->Overrides().Set("_BaseColor", c);
        r->Overrides().Set(MaterialProperty::Color, c);
    }
}

void VRDartsCallButton::UpdateButton() {
    // The cap goes down and back within PressDuration, deepest at 0.075 s. This stands before the
    // input check, so a press finishes its motion even if input is blocked meanwhile.
    const float a = Math::Clamp01(static_cast<float>(Time::UnscaledSinceStart() - pressedAt) / PressDuration);
    const float depth = std::sin(Math::Pi * a) * PressDepth;
    for (size_t i = 0; i < parts.size(); ++i)
        if (Transform* t = parts[i].Get())
            t->SetLocalPosition(restLocalPositions[i] - PressAxisLocal * depth);

    GameManager* manager = GameManager::Instance();
    if (!placed || !manager || !manager->CanInput()) return;
    VRMeatInteractor* nearest = nullptr;
    float best = INFINITY;
    const Vec3 at = TopPosition();
    for (VRMeatInteractor* hand : VRMeatInteractor::Active()) {
        // A hand that is holding something cannot poke, so carrying an item past does not call the
        // board.
        if (!hand || !hand->IsActiveAndEnabled() || !hand->AttachPoint() || hand->IsHolding()) continue;
        const float d = ToolDistance(*hand->AttachPoint(), at);
        if (d < best) {
            best = d;
            nearest = hand;
        }
    }
    // After a press the nearest free hand must go beyond ReleaseRadius, or there must be none,
    // before a poke counts again. A finger at 0.02 presses, at 0.04 nothing happens, at 0.06 it
    // arms again. Without this a resting finger would toggle in every frame.
    if (!armed) {
        if (!nearest || best > ReleaseRadius) armed = true;
        return;
    }
    if (nearest && best <= TouchRadius) Press(nearest, false);
}

// A grab works even while the button is disarmed, but it disarms as well, so the hand that has
// just grabbed does not also poke. A null hand only loses the haptic pulse.
void VRDartsCallButton::Press(VRMeatInteractor* hand, bool byGrab) {
    VRDartsHanger* h = hanger.Get();
    if (!h || (!byGrab && !armed)) return;
    armed = false;
    pressedAt = Time::UnscaledSinceStart();
    h->Toggle();
    if (SystemManager::IsInitialized())
        if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
    if (hand) hand->SendHaptic(0.35f, 0.05f);
}

// The nearest placed button within HoverRadius of the tool, or null. At equal distance the one
// enabled later wins.
VRDartsCallButton::PressButton* VRDartsCallButton::FindHoverButton(const Transform* attachPoint) {
    if (!attachPoint) return nullptr;
    PressButton* found = nullptr;
    float best = INFINITY;
    for (VRDartsCallButton* b : active) {
        if (!b || !b->placed || !b->button) continue;
        const float d = ToolDistance(*attachPoint, b->TopPosition());
        if (d <= HoverRadius && d <= best) {
            best = d;
            found = b->button.Get();
        }
    }
    return found;
}

void VRDartsCallButton::PressButton::Press(VRMeatInteractor* hand) {
    if (VRDartsCallButton* owner = Owner.Get()) owner->Press(hand, true);
}

}  // namespace qz::vr
