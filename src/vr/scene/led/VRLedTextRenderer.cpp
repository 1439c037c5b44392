/*
 * Builds flat scenes of labels and blocks far from the room and draws them, one surface at a time,
 * into render textures. The constructor makes a workspace with its camera, AddSurface, Label and
 * Block fill it, and FinishBuild puts it to sleep. From then on CheckDirty finds what is out of
 * date, and RenderDirty wakes the workspace for each surface it draws. Since the workspace sleeps
 * between draws, the methods that create or measure labels first wake the branch they need through
 * ScopedActivation.
 */
#include "vr/scene/led/VRLedTextRenderer.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/scene/Scene.h"
#include "engine/text/Font.h"
#include "shell/text/TextSetting.h"
#include "vr/scene/wall/VRWorldPanel.h"

namespace qz::vr {

using namespace engine;

namespace {

// Wakes every sleeping object from `from` up to the workspace for as long as it lives, and puts them
// back to sleep in the reverse order afterwards, also when the work in between throws.
class ScopedActivation {
public:
    // `stop` is woken as well before the climb ends. Objects that were already active are not
    // recorded, so they stay active afterwards.
    ScopedActivation(Object* from, const Object* stop) {
        for (Object* o = from; o; o = o->Parent()) {
            if (!o->ActiveSelf()) {
                o->SetActive(true);
                woken.push_back(o);
            }
            if (o == stop) break;
        }
    }
    ~ScopedActivation() {
        for (auto it = woken.rbegin(); it != woken.rend(); ++it) (*it)->SetActive(false);
    }
    // A copy would hold the same list and put the objects to sleep while the first holder still
    // needs them awake.
    ScopedActivation(const ScopedActivation&) = delete;
    ScopedActivation& operator=(const ScopedActivation&) = delete;

private:
    std::vector<Object*> woken;
};

}  // namespace

VRLedTextRenderer::VRLedTextRenderer(Object* owner, std::string name) : textureName(name) {
    Object& root = Object::Create(name + ".Text");
    root.SetLayer(WorkspaceLayer);
    if (owner && owner->GetScene() && owner->GetScene()->IsPersistent()) root.KeepAcrossLoads();
    // Far below the room, sixteen workspaces 30 m apart before the places repeat.
    const int k = workspaceCount++;
    // The first renderer (k = 0) sits at y = -600, the sixteenth (k = 15) at -1050, and the
    // seventeenth is back at -600.
    root.GetTransform().SetPosition({0.0f, -static_cast<float>(k % 16) * 30.0f - 600.0f, 0.0f});
    workspace = root;

    // As a child of the root, the camera sleeps and is destroyed together with the workspace.
    Object& cameraObject = Object::Create("TextCamera", &root);
    cameraObject.SetLayer(WorkspaceLayer);
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.SetEnabled(false);  // it draws only when asked
    camera.orthographic = true;
    camera.clearMode = ClearMode::ColorAndDepth;
    // Clearing to zero in all four channels leaves every pixel that no text or block covers black
    // with zero alpha.
    camera.backgroundColor = Vec4(0.0f);
    camera.cullingMask = 1u << WorkspaceLayer;
    camera.nearClip = 0.01f;
    camera.farClip = 1.0f;
    camera.followsRenderScale = false;
    camera.bloom = false;
    camera.shadows = false;
    camera.cacheStaticScene = false;
    textCamera = camera;
    // Labels take the body font when they are made, so this name is the starting point from which
    // ReapplyFontOnLanguageChange detects a switch.
    appliedFontName = TextSetting::CurrentBodyFontSdfName();
}

VRLedTextRenderer::~VRLedTextRenderer() {
    Dispose();
}

// The returned reference stays valid while more surfaces are added, because the vector holds
// pointers and growing it does not move the Surface objects. Dispose ends its life.
VRLedTextRenderer::Surface& VRLedTextRenderer::AddSurface(std::string name, IVec2 dots) {
    auto surface = std::make_unique<Surface>();
    Object& group = Object::Create(name, workspace.Get());
    group.SetLayer(WorkspaceLayer);
    // Surfaces are stacked downward by their index: the third one (index 2) lies 20 units below
    // the root.
    group.GetTransform().SetLocalPosition(
        {0.0f, -SurfaceSpacing * static_cast<float>(surfaces.size()), 0.0f});
    group.GetTransform().SetLocalScale(Vec3(DotUnit));  // one local unit is one dot
    surface->Name = std::move(name);
    surface->Group = group;
    surface->dots = dots;
    surfaces.push_back(std::move(surface));
    return *surfaces.back();
}

WorldLabel& VRLedTextRenderer::Label(Surface& surface, std::string name, Vec2 size, Vec2 center, Color color,
                                     text::HorizontalAlign horizontal, text::VerticalAlign vertical,
                                     std::string_view content, bool autoSize, float fontSize, bool richText,
                                     text::TextOverflow overflow) {
    // The group may be asleep here, after FinishBuild or after another surface was drawn, so the
    // branch is woken while the label is set up.
    ScopedActivation awake(surface.Group.Get(), workspace.Get());
    Object& object = Object::Create(std::move(name), surface.Group.Get());
    object.SetLayer(WorkspaceLayer);
    RectTransform& rect = AddRect(object);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    // Surface y runs downward and the scene's y upward, hence the minus: a center of (48, 16) is
    // placed at (48, -16). With the pivot in the middle, that point is the centre of the text's
    // rectangle.
    rect.SetAnchoredPosition({center.x, -center.y});
    auto& label = object.AddComponent<WorldLabel>();
    label.SetAlignment(horizontal, vertical);
    label.SetWrap(false);
    label.SetOverflow(overflow);
    label.SetAutoSize(autoSize, 1.0f, 400.0f);
    if (!autoSize) label.SetFontSize(fontSize);
    label.EditSettings().bold = false;
    label.SetRichText(richText);
    label.color = color;
    label.EditSettings().margins = Vec4(0.0f);
    label.SetText(content);
    TextSetting::ApplyBodyFont(&label, VRWorldPanel::FontSearchRoot());
    // The list serves font changes, and its first entry stands for all labels when CheckDirty
    // compares fonts.
    labels.emplace_back(label);
    return label;
}

void VRLedTextRenderer::FixFontSize(WorldLabel& label, std::string sample) {
    // The sample is kept because CheckDirty has to measure again with it once the font changes.
    fixedLabels.push_back({Ref<WorldLabel>(label), sample});
    MeasureFixedSize(label, sample);
}

// Lets auto-sizing find the size for the sample, reads it after a forced layout, then freezes it
// and restores the text the label had. If the sample settles at 23, the label stays at 23 for
// shorter and longer texts alike.
void VRLedTextRenderer::MeasureFixedSize(WorldLabel& label, const std::string& sample) {
    ScopedActivation awake(label.GetObject().Parent(), workspace.Get());
    const std::string kept = label.Text();
    label.SetAutoSize(true, 1.0f, 400.0f);
    label.SetText(sample);
    // The size is read on the next line, so the layout has to be brought up to date with the
    // sample first.
    label.ForceLayout();
    const float size = label.CurrentFontSize();
    label.SetAutoSize(false, 1.0f, 400.0f);
    label.SetFontSize(size);
    label.SetText(kept);
}

// The sprite is one unit square and is stretched by the object's scale. A rect at (10, 4) of 20 x
// 8 dots gives a centre of (20, -8) and a scale of (20, 8).
SpriteRenderer& VRLedTextRenderer::Block(Surface& surface, std::string name, Rect rect, Color color) {
    Object& object = Object::Create(std::move(name), surface.Group.Get());
    object.SetLayer(WorkspaceLayer);
    // Half a dot behind the texts.
    object.GetTransform().SetLocalPosition(
        {rect.x + rect.width / 2.0f, -(rect.y + rect.height / 2.0f), 0.5f});
    object.GetTransform().SetLocalScale({rect.width, rect.height, 1.0f});
    auto& sprite = object.AddComponent<SpriteRenderer>();
    sprite.texture = Texture::White();
    sprite.size = Vec2(1.0f);
    sprite.color = color;
    // The negative order sorts blocks before sprites of order 0, in addition to the offset in
    // depth.
    sprite.sortingOrder = -10;
    sprite.castShadows = sprite.receiveShadows = false;
    return sprite;
}

void VRLedTextRenderer::FinishBuild() {
    if (Object* root = workspace.Get()) root->SetActive(false);
}

// Only the size is recorded here; RenderDirty replaces the texture through EnsureTexture.
void VRLedTextRenderer::Resize(Surface& surface, IVec2 dots) {
    if (dots == surface.dots) return;
    surface.dots = dots;
    surface.Dirty = true;
}

float VRLedTextRenderer::PreferredWidth(WorldLabel& label) {
    ScopedActivation awake(label.GetObject().Parent(), workspace.Get());
    return label.PreferredWidth();
}

std::shared_ptr<text::Font> VRLedTextRenderer::FirstLabelFont() const {
    if (labels.empty() || !labels.front()) return nullptr;
    return labels.front()->GetFont();
}

// The name is compared first, so the labels are walked only when the wanted font differs from the
// one last applied.
void VRLedTextRenderer::ReapplyFontOnLanguageChange() {
    const std::string wanted = TextSetting::CurrentBodyFontSdfName();
    if (wanted == appliedFontName) return;
    appliedFontName = wanted;
    Object* searchRoot = VRWorldPanel::FontSearchRoot();
    for (const Ref<WorldLabel>& label : labels)
        if (label && TextSetting::NeedsFontSwap(*label, wanted))
            TextSetting::ApplyBodyFont(label.Get(), searchRoot);
}

// Call this before RenderDirty. It only marks surfaces and measures fixed labels; RenderDirty
// records the new font, so a font change keeps being reported until then.
bool VRLedTextRenderer::CheckDirty() {
    // Sleeping labels hear no language change, so they are given the new body font here.
    ReapplyFontOnLanguageChange();
    // renderedFont starts out null, so the first check after a label has received a font counts as
    // a change and measures the fixed labels once more.
    const bool fontChanged = FirstLabelFont() != renderedFont;
    if (fontChanged)
        for (const FixedLabel& fixed : fixedLabels)
            if (fixed.label) MeasureFixedSize(*fixed.label, fixed.sample);
    // Without a graphics context no texture is ever created, so testing IsCreated there would mark
    // every surface that has a texture dirty at each check.
    const bool gpu = GraphicsDevice::HasContext();
    bool any = false;
    for (const auto& surface : surfaces) {
        if (fontChanged)
            surface->Dirty = true;
        else if (gpu && surface->texture && !surface->texture->IsCreated())
            surface->Dirty = true;
        any = any || surface->Dirty;
    }
    return any;
}

bool VRLedTextRenderer::RenderDirty() {
    renderedFont = FirstLabelFont();
    bool rendered = false;
    for (const auto& surface : surfaces) {
        if (!surface->Dirty) continue;
        // The flag is cleared before drawing, so a surface whose drawing throws is logged once and
        // not tried again until something marks it.
        surface->Dirty = false;
        EnsureTexture(*surface);
        RenderSurface(*surface);
        rendered = true;
    }
    return rendered;
}

// A change of size makes a new texture object, so whoever shows the surface must fetch Texture()
// again after a resize. A surface of 96 x 32 dots gets 192 x 64 pixels; one with a zero or
// negative side is left as it is.
void VRLedTextRenderer::EnsureTexture(Surface& surface) {
    const IVec2 size = surface.dots * SuperSample;
    if (size.x <= 0 || size.y <= 0) return;
    if (!surface.texture || surface.texture->Size() != size) {
        if (surface.texture) surface.texture->Release();
        surface.texture = std::make_shared<RenderTexture>(size.x, size.y, 16, TextureFormat::RGBA8);
        surface.texture->name = textureName + "." + surface.Name;
        // Point filtering keeps neighbouring dots from blending when the LED material samples the
        // texture.
        surface.texture->filter = FilterMode::Point;
        surface.texture->wrap = WrapMode::Clamp;
        surface.texture->mipmaps = false;
    }
    // A texture is made on the GPU only where there is one (tests without a context draw nothing).
    if (GraphicsDevice::HasContext() && !surface.texture->IsCreated()) surface.texture->Create();
}

void VRLedTextRenderer::RenderSurface(Surface& surface) {
    Object* root = workspace.Get();
    Camera* camera = textCamera.Get();
    Object* group = surface.Group.Get();
    if (!root || !camera || !group || !surface.texture) return;
    // The root is woken first, then only the group being drawn, so that no other surface of this
    // workspace can enter the picture.
    root->SetActive(true);
    for (const auto& other : surfaces)
        if (Object* g = other->Group.Get()) g->SetActive(other.get() == &surface);
    try {
        // The labels slept until now, so their layout is brought up to date before the camera
        // draws.
        for (WorldLabel* label : group->GetComponentsInChildren<WorldLabel>(true)) label->ForceLayout();
        const IVec2 dots = surface.dots;
        // The camera looks at the middle of the surface from 20 dots in front, which is 0.2 world
        // units and lies between the clip planes at 0.01 and 1.
        const Vec3 local{dots.x / 2.0f, -dots.y / 2.0f, -20.0f};
        Transform& at = camera->GetTransform();
        at.SetPositionAndRotation(Vec3(group->GetTransform().LocalToWorld() * Vec4(local, 1.0f)),
                                  group->GetTransform().Rotation());
        // The orthographic size is half the visible height: 32 dots of 0.01 give 0.16, so the
        // surface fills the picture from top to bottom.
        camera->orthographicSize = static_cast<float>(dots.y) * DotUnit / 2.0f;
        camera->aspectOverride = static_cast<float>(dots.x) / static_cast<float>(std::max(dots.y, 1));
        camera->targetTexture = surface.texture;
        camera->Render();
    } catch (const std::exception& e) {
        Log::Error("[VRLedTextRenderer] {} を描けませんでした: {}", surface.Name, e.what());
    }
    // Both lines also run after a caught exception, so the camera lets go of the texture and the
    // workspace goes back to sleep.
    camera->targetTexture = nullptr;
    root->SetActive(false);
}

void VRLedTextRenderer::Dispose() {
    // Destroying the root takes the camera, groups, labels and blocks with it. The references are
    // then emptied, which leaves a second call, such as the destructor's after an explicit
    // Dispose, nothing to do.
    if (Object* root = workspace.Get()) root->Destroy();
    workspace = nullptr;
    textCamera = nullptr;
    for (const auto& surface : surfaces)
        if (surface->texture) {
            surface->texture->Release();
            surface->texture.reset();
        }
    surfaces.clear();
    labels.clear();
    fixedLabels.clear();
}

}  // namespace qz::vr
