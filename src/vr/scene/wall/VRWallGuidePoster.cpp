/*
 * Chooses a free place on the wall in front of the seat and builds two posters there, the controls
 * and the pachinko rules. Each goes through Place, which collects the stretches already taken,
 * searches outward for a gap, creates the object and then calls the builder it was handed for the
 * print. Enabled posters are kept in a shared list, so a later one avoids those already hanging.
 * If a wall hanger would cover the controls poster, a second gap is searched with the hanger
 * included, and a rail carries the poster between the two.
 */
#include "vr/scene/wall/VRWallGuidePoster.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "vr/controllers/VRControllerDiagram.h"
#include "vr/minigames/VRDartBoard.h"
#include "vr/minigames/VRFreeMiniGames.h"
#include "vr/minigames/pachinko/VRPachinkoBoard.h"
#include "vr/scene/VRNetBootstrap.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRMiniGameTexts.h"
#include "vr/scene/wall/IVRWallHanger.h"
#include "vr/scene/wall/VRMaterialAsset.h"
#include "vr/scene/wall/VRPosterRail.h"
#include "vr/scene/wall/VRWallGameBoard.h"
#include "vr/scene/wall/VRWallProps.h"
#include "vr/scene/wall/VRWallScoreboard.h"
#include "vr/scene/wall/VRWorldPanel.h"

namespace qz::vr {

using namespace engine;
using text::HorizontalAlign;
using text::VerticalAlign;
using Icon = VRGuideContent::Icon;

namespace {

std::vector<VRWallGuidePoster*>& LiveList() {
    // Created at first use, so it exists whichever caller comes first.
    static std::vector<VRWallGuidePoster*> live;
    return live;
}

std::shared_ptr<Material> IconMaterial() {
    // Null when the material is not registered or does not load; the builders then leave the icons
    // out and still print the text.
    if (!Assets::IsRegistered(VRWallGuidePoster::IconMaterialPath)) return nullptr;
    auto asset = Assets::LoadNow(VRWallGuidePoster::IconMaterialPath).Result<VRMaterialAsset>();
    return asset ? asset->material : nullptr;
}

std::shared_ptr<Template> LoadTemplate(const char* path) {
    return Assets::IsRegistered(path) ? Assets::LoadNow(path).Result<Template>() : nullptr;
}

// What the hanger carries is not a fixed part of the wall; Place counts the hanger's own cover
// separately through OccludedSpansOnWall.
bool UnderHanger(const Object& object) {
    IVRWallHanger* hanger = IVRWallHanger::Current();
    return hanger && hanger->Carries(object);
}

}  // namespace

const std::vector<VRWallGuidePoster*>& VRWallGuidePoster::Live() {
    return LiveList();
}

void VRWallGuidePoster::OnEnabled() {
    LiveList().push_back(this);
}

void VRWallGuidePoster::OnDisabled() {
    // A disabled poster frees its stretch of wall for the next search.
    std::erase(LiveList(), this);
}

// Even without a delay it waits for one frame before building. The controls go first and get first
// choice of the wall; the rules poster then has to fit around them.
Task<> VRWallGuidePoster::CreateWhenReady(float delay, CancellationToken token) {
    if (delay > 0)
        co_await Delay(delay, token);
    else
        co_await NextFrame(token);
    TryCreate();
    TryCreateRules();
}

// ---- Free stretch of wall ----

float VRWallGuidePoster::FindFreeOffset(const std::vector<Span>& spans, float halfWidth, bool preferRight) {
    // Returns the signed distance from the seat's point on the wall, positive to the right. Spans
    // may overlap and come in any order. A poster may touch its neighbour, as the comparison is
    // strict: with -0.5 to 0.5 taken and a half width of 0.6, the first step at 1.1 or beyond is
    // free. With no room within the search range it returns 0, even though that place is taken.
    const auto free = [&](float x) {
        return std::none_of(spans.begin(), spans.end(), [&](const Span& s) {
            return s.first < x + halfWidth && x - halfWidth < s.second;
        });
    };
    if (preferRight)
        for (int k = 0; k <= SearchSteps; ++k)
            if (const float x = SearchStep * static_cast<float>(k); free(x)) return x;
    // Goes outward on both sides in turn, so the nearest gap wins and the right one at equal
    // distance. With preferRight this is reached once the whole right side has proved full.
    for (int k = 0; k <= SearchSteps; ++k) {
        const float x = SearchStep * static_cast<float>(k);
        if (free(x)) return x;
        if (free(-x)) return -x;
    }
    return 0;
}

// ---- Placing ----

VRWallGuidePoster* VRWallGuidePoster::TryCreate() {
    // The drawing of the controller in the player's hands, with its callouts.
    const VRControllerArtSet::Entry* entry = nullptr;
    // `entry` is a plain pointer obtained from this set, so the builder below captures `art` as
    // well to keep it alive while drawing.
    std::shared_ptr<VRControllerArtSet> art = VRControllerArtSet::Default();
    if (art) entry = art->ResolveForCurrentDevice();
    // An entry without a drawing is treated like none: BuildControls then prints just the row of
    // gestures.
    if (entry && !entry->HasIllustration()) entry = nullptr;
    if (!entry)
        Log::Warning(
            "[VRWallGuidePoster] コントローラーの線画が見つからないので、操作説明は行動の段だけになります");
    const std::vector<VRControllerDiagram::Callout> callouts = VRControllerDiagram::BuildCalloutsForScene();
    const std::vector<VRGuideContent::Gesture> gestures = VRGuideContent::BuildGestures();
    return Place(
        "VRWallGuidePoster", WideSize,
        [art, entry, callouts, gestures](VRWallGuidePoster& poster) {
            poster.BuildControls(entry, callouts, gestures);
        },
        true, true);
}

VRWallGuidePoster* VRWallGuidePoster::TryCreateRules() {
    // The wall poster carries the pachinko rules only.
    const std::vector<VRGuideContent::Line> rules =
        VRGuideContent::BuildRules(false, !VRPachinkoBoard::Boards().empty());
    // With no rules to show there is no poster, and no wall is taken up.
    if (rules.empty()) return nullptr;
    // A free-play corner of throwing games tells the player how to start one.
    const std::string notice =
        World::FindFirst<VRFreeMiniGames>(true) ? VRMiniGameTexts::HitToStart() : std::string();
    const std::string heading = VRMiniGameTexts::RulesPosterTitle();
    return Place(
        "VRWallRulesPoster", Size,
        [heading, notice, rules](VRWallGuidePoster& poster) { poster.BuildRules(heading, notice, rules); },
        false, false);
}

// Returns null when there is neither an active bootstrap nor a camera, or no wall is found.
// `build` runs before this returns, on a poster that already stands at its resting place. `slide`
// allows a rail; `preferRight` affects the resting place but not the place beside the hanger.
VRWallGuidePoster* VRWallGuidePoster::Place(const std::string& name, Vec2 size, const Builder& build,
                                            bool slide, bool preferRight) {
    VRSceneBootstrap* bootstrap = VRSceneBootstrap::Find();
    if (bootstrap && !bootstrap->IsActiveAndEnabled()) bootstrap = nullptr;
    Camera* camera = Camera::Main();
    if (!bootstrap && !camera) return nullptr;
    // Without a bootstrap the camera gives just the eye point; the direction is world forward, so
    // a turned head does not move the poster.
    const Vec3 direction = bootstrap ? bootstrap->SeatForward() : Math::Forward;
    const Vec3 eye = bootstrap ? bootstrap->SeatEye() : camera->GetTransform().Position();

    float d = 0;
    Vec3 n;
    if (!VRWorldPanel::TryFindWall(eye, direction, 0.3f, d, n)) {
        Log::Warning("[VRWallGuidePoster] 席の正面の壁が見つからないのでポスターを貼りません");
        return nullptr;
    }
    // The viewer's right along the wall: for a wall ahead along +z, n is (0, 0, -1) and this gives
    // (1, 0, 0). Spans and offsets below are measured along it.
    const Vec3 right = glm::cross(n, Math::Up);
    const Vec3 unit = Math::Normalized(direction);
    // The zero point of the spans: the ray's hit on the wall, but at the poster's fixed height.
    const Vec3 wall{eye.x + unit.x * d, CenterY, eye.z + unit.z * d};

    // What already hangs on this wall.
    std::vector<Span> spans;
    const auto occupy = [&](Vec3 centre, float hw) {
        // Things standing further out than WallProximity are not on this wall and take no room.
        // The others become a span around their centre: 0.9 m to the right with a half width of
        // 0.4 occupies 0.5 to 1.3.
        if (glm::dot(n, centre - wall) > WallProximity) return;
        const float s = glm::dot(right, centre - wall);
        spans.push_back({s - hw, s + hw});
    };
    for (VRDartBoard* board : VRDartBoard::Boards())
        if (!UnderHanger(board->GetObject()))
            occupy(board->GetTransform().Position(),
                   DartBoardHalfWidth * board->GetTransform().LossyScale().x);
    for (VRWallScoreboard* board : VRWallScoreboard::Live())
        if (!UnderHanger(board->GetObject()))
            occupy(board->GetTransform().Position(), VRWallScoreboard::Size.x / 2);
    for (VRWallGuidePoster* poster : LiveList())
        if (!UnderHanger(poster->GetObject())) occupy(poster->GetTransform().Position(), poster->Width() / 2);
    for (VRPachinkoBoard* board : VRPachinkoBoard::Boards())
        if (board->IsAvailable())
            occupy(board->GetTransform().Position(),
                   PachinkoBoardHalfWidth * board->GetTransform().LossyScale().x);
    // Has to precede the loop, or a board not yet hung would be measured at a position it is about
    // to leave.
    VRWallGameBoard::EnsureAllPlaced();
    for (VRWallGameBoard* board : VRWallGameBoard::All())
        if (board->GetObject().ActiveInHierarchy())
            occupy(board->GetTransform().Position(), VRWallGameBoard::Size.x / 2);

    const float halfFootprint = size.x / 2 + Margin;
    const float rest = FindFreeOffset(spans, halfFootprint, preferRight);
    // Stays equal to `rest` without a hanger, so the test for the rail fails by itself.
    float slid = rest;
    IVRWallHanger* hanger = slide ? IVRWallHanger::Current() : nullptr;
    if (hanger) {
        // The hanger must be in place before its cover can be measured.
        hanger->EnsurePlaced();
        // Shifts the hanger's spans from the eye's zero point to the wall point used by `spans`.
        // With k = 0.2, a cover of 0.5 to 1.1 becomes 0.3 to 0.9. If the ray meets the wall
        // squarely, k is 0.
        const float k = glm::dot(right, wall - eye);
        std::vector<Span> withHanger = spans;
        for (auto [lo, hi] : hanger->OccludedSpansOnWall(eye, right, d))
            withHanger.push_back({lo - k, hi - k});
        // Tested against the wall's own things and the hanger together, so the second place must
        // be clear of both.
        slid = FindFreeOffset(withHanger, halfFootprint, false);
    }
    // Two places within 1 cm count as the same: the hanger does not cover the poster and no rail
    // is needed.
    const bool onRail = hanger && std::abs(slid - rest) > 0.01f;

    Object& object = Object::Create(name);
    // A poster on a rail stands out from the wall by RailOffset so that it can move; a fixed one
    // is sunk into it by EmbedDepth. Both face the room along n.
    object.GetTransform().SetPositionAndRotation(
        wall + right * rest + n * (onRail ? RailOffset : -EmbedDepth), Math::LookRotation(n, Math::Up));
    auto& poster = object.AddComponent<VRWallGuidePoster>();
    poster.width = size.x;
    // Comes before the rail and HideWallHanging: the latter looks for renderers that exist once
    // the builder has instantiated the model.
    build(poster);
    if (onRail)
        VRPosterRail::Create(&poster, hanger, right, slid - rest);
    else
        poster.HideWallHanging();
    return &poster;
}

// ---- Building ----

RectTransform& VRWallGuidePoster::BuildShell(const char* templatePath, Vec2 paperSize,
                                             const std::string& posterTitle, const std::string* notice) {
    // Common ground of both posters: model, print canvas and title. It sets printHolder, which
    // AddIcon needs, and empties `lines`, so the builders must call it before adding either. If
    // the model is missing, the print is still made and hangs without its paper. A null `notice`
    // leaves the bottom line out.
    title = posterTitle;
    if (std::shared_ptr<Template> model = LoadTemplate(templatePath)) {
        model->Instantiate(&GetObject());
        const std::string hanging[] = {"Cord", "Nail"};
        VRWallProps::AddBoundsCollider(&GetObject(), hanging);
    } else {
        Log::Warning("[VRWallGuidePoster] ポスターのテンプレートが見つかりません: {}", templatePath);
    }
    Object& holder = Object::Create("Print", &GetObject());
    holder.GetTransform().SetLocalPosition({0, 0, PaperDepth + TextLift});
    printHolder = holder;
    RectTransform& canvas = VRWorldPanel::CreateCanvas(&holder, "Canvas", paperSize);
    canvas.GetTransform().SetLocalScale(canvas.GetTransform().LocalScale() * GetTransform().LossyScale().x);
    print = canvas;
    VRWorldPanel::AddLabel(canvas.GetObject(), "Title", {paperSize.x - 280, 96}, {0, 411}, 84, TitleColor,
                           HorizontalAlign::Center, VerticalAlign::Middle, posterTitle);
    if (notice)
        VRWorldPanel::AddLabel(canvas.GetObject(), "Notice", {paperSize.x - 270, 70}, {0, -435},
                               NoticeFontSize, NoticeColor, HorizontalAlign::Center, VerticalAlign::Middle,
                               *notice);
    lines.clear();
    return canvas;
}

void VRWallGuidePoster::BuildRules(const std::string& posterTitle, const std::string& notice,
                                   const std::vector<VRGuideContent::Line>& rules) {
    RectTransform& canvas = BuildShell(RulesTemplatePath, PaperSize, posterTitle, &notice);
    std::shared_ptr<Material> material = IconMaterial();
    // At least 1, so an empty list does not divide by zero.
    const float n = static_cast<float>(std::max<size_t>(rules.size(), 1));
    // Shares a height of 638 among the rules, with at most 130 each. Six rules give rows of about
    // 106, icons of 91 and a font of 53; three would get 212 and are held to 130, with icons of 96
    // and a font of 60.
    const float step = std::min(638.0f / n, 130.0f);
    const float iconSize = std::min(0.86f * step, 96.0f);
    const float baseFont = std::min(step / 2, 60.0f);
    // Centre of the first row. The rows start at 278 and reach down to -360 at most, above the
    // notice, whose top edge is at -400.
    float y = 278 - step / 2;
    for (const VRGuideContent::Line& line : rules) {
        lines.push_back(line.Text);
        const bool bullet = line.icon == Icon::None;
        // Text beside an icon starts at -290: the icon is centred at -345 and at most 96 wide, so
        // it ends at -297. A line without an icon gets a bullet and smaller type instead.
        const float left = bullet ? -270.0f : -290.0f, rightEdge = 395;
        Label& label = VRWorldPanel::AddLabel(
            canvas.GetObject(), "Line", {rightEdge - left, step - 6}, {(left + rightEdge) / 2, y},
            bullet ? 0.85f * baseFont : baseFont, PosterInkColor, HorizontalAlign::Left,
            VerticalAlign::Middle, bullet ? "・" + line.Text : line.Text);
        label.EditSettings().bold = true;
        label.SetWrap(true);
        // Long rules wrap, then shrink as far as 22, to stay inside their row.
        label.SetAutoSize(true, 22, bullet ? 0.85f * baseFont : baseFont);
        if (!bullet && material) AddIcon(line.icon, {-345, y}, iconSize, material);
        y -= step;
    }
}

void VRWallGuidePoster::BuildControls(const VRControllerArtSet::Entry* entry,
                                      const std::vector<VRControllerDiagram::Callout>& callouts,
                                      const std::vector<VRGuideContent::Gesture>& gestures) {
    RectTransform& canvas =
        BuildShell(ControlsTemplatePath, WidePaperSize, VRMiniGameTexts::PosterTitle(), nullptr);
    if (entry) {
        // Without an entry the upper part stays empty, while the divider and gestures keep their
        // places.
        diagramArt = entry->illustration;
        VRControllerDiagram::Draw(canvas.GetObject(), *entry, callouts, lines,
                                  VRWorldPanel::FontSearchRoot());
    }
    VRWorldPanel::AddImage(VRWorldPanel::CreateRect("GestureDivider", canvas.GetObject(),
                                                    {WidePaperSize.x - 200, 3}, {0, GestureDividerY}),
                           DividerColor);
    std::shared_ptr<Material> material = IconMaterial();
    const float n = static_cast<float>(gestures.size());
    for (size_t i = 0; i < gestures.size(); ++i) {
        const VRGuideContent::Gesture& g = gestures[i];
        // Centres the columns whatever their number: four lie at -1.5, -0.5, 0.5 and 1.5 times the
        // spacing. Both operands are floats; integer division would shift an even count off
        // centre.
        const float c = (static_cast<float>(i) - (n - 1) / 2) * GestureColumnSpacing;
        lines.push_back(g.Title);
        // The label spans c - 100 to c + 230, to the right of its icon, which is centred at c -
        // 170.
        Label& label =
            VRWorldPanel::AddLabel(canvas.GetObject(), "Gesture", {330, 140}, {c + 65, GestureRowY}, 60,
                                   PosterInkColor, HorizontalAlign::Left, VerticalAlign::Middle,
                                   g.Title + "\n<size=80%>" + g.Description + "</size>");
        label.EditSettings().bold = true;
        if (material) AddIcon(g.icon, {c - 170, GestureRowY}, GestureIconSize, material);
    }
}

void VRWallGuidePoster::AddIcon(Icon icon, Vec2 center, float size, std::shared_ptr<Material> material) {
    // Filled by BuildShell; without a holder there is nothing to attach the icon to.
    Object* holder = printHolder.Get();
    if (!holder) return;
    Object& object = Object::Create(std::string("Icon_") + VRGuideContent::IconName(icon), holder);
    // The holder's x runs to the viewer's left; the icon lies just behind the print.
    object.GetTransform().SetLocalPosition({-center.x * 0.001f, center.y * 0.001f, -0.00075f});
    auto& renderer = object.AddComponent<MeshRenderer>();
    // The print is laid out in millimetres, the mesh in metres.
    renderer.mesh = IconMesh(icon, size * 0.001f);
    renderer.materials = {std::move(material)};
    renderer.castShadows = false;
}

// Builds a square per icon and size and shares it between posters, so a returned mesh must not be
// altered. The cache holds its meshes until the program ends.
std::shared_ptr<Mesh> VRWallGuidePoster::IconMesh(Icon icon, float size) {
    static std::map<std::pair<int, float>, std::shared_ptr<Mesh>> cache;
    // Rounded to 0.1 mm, so that sizes differing by float noise share one entry: 0.09144 and
    // 0.09141 both become 0.0914.
    const float key = Math::RoundHalfEven(size * 10000.0f) / 10000.0f;
    auto& entry = cache[{static_cast<int>(icon), key}];
    if (entry) return entry;
    const float s = size / 2;
    const Rect uv = VRGuideContent::IconUV(icon);
    MeshData data;
    data.name = std::string("GuidePosterIcon_") + VRGuideContent::IconName(icon);
    // Starts at positive x, the viewer's left, and the UVs below start at the left edge of the
    // icon's rectangle to match. Changing the order of just one of the two would mirror or turn
    // the picture.
    data.positions = {{s, -s, 0}, {s, s, 0}, {-s, s, 0}, {-s, -s, 0}};
    data.uvs = {
        {uv.x, uv.y}, {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}};
    data.normals.assign(4, Vec3(0, 0, 1));
    data.indices = {0, 1, 2, 0, 2, 3};
    data.subMeshes = {{0, 6}};
    data.RecalculateBounds();
    entry = Mesh::Create(std::move(data));
    return entry;
}

void VRWallGuidePoster::HideWallHanging() {
    // Matches the exact object names in the model, inactive children included. Just the renderers
    // are switched off; the objects remain.
    for (MeshRenderer* renderer : GetObject().GetComponentsInChildren<MeshRenderer>(true)) {
        const std::string& name = renderer->GetObject().Name();
        if (name == "Cord" || name == "Nail") renderer->SetEnabled(false);
    }
}

}  // namespace qz::vr
