/*
 * Runs a paged avatar picker on a canvas, with a turning preview model standing in the room. Show
 * fetches the avatar list and opens the page holding the saved one; pressing an item goes through
 * Select, which stores the id, redraws the page and starts a new preview. Previews load
 * asynchronously, so DestroyPreview raises previewGeneration, and a load that ends with an older
 * number releases its model instead of showing it. OnLateStep keeps the preview's anchor placed
 * relative to the canvas.
 */
#include "vr/menus/VRAvatarMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "shell/app/SystemManager.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "vr/menus/VRMenuKit.h"
#include "vr/menus/VROnlineMenu.h"
#include "vr/scene/hud/VRUIBuilder.h"

namespace qz::vr {

using namespace engine;

namespace {

std::string LoadingText() {
    return TextUtils::GetTextOrFallback(VRAvatarMenu::TextIdLoading, "ロード中...", "Loading...", "加载中...",
                                        "載入中...");
}

}  // namespace

// The template must be stored before BuildUI, which clones the buttons and the loading label from
// it. The menu stays inactive until Show.
VRAvatarMenu* VRAvatarMenu::Build(Object& canvas, Button* template_, std::function<void(bool)> setMainVisible,
                                  std::shared_ptr<const avatar::AvatarCatalog> catalog) {
    RectTransform& rect = VRUIBuilder::CreateStretchedRect("VRAvatarMenu", canvas);
    auto& menu = rect.GetObject().AddComponent<VRAvatarMenu>();
    menu.catalog = std::move(catalog);
    menu.setMainVisible = std::move(setMainVisible);
    if (template_) menu.template_ = Ref<Button>(*template_);
    menu.rootRect = Ref<RectTransform>(rect);
    menu.BuildUI();
    // The model stands in the room, outside the canvas.
    menu.previewAnchor = Ref<Object>(Object::Create("VRAvatarPreviewAnchor"));
    rect.GetObject().SetActive(false);
    return &menu;
}

void VRAvatarMenu::BuildUI() {
    Button* source = template_.Get();
    if (!source) return;
    // Kept so that ApplySelectionVisual can give a button its ordinary tints back when it is no
    // longer selected.
    defaultColors = source->tints;
    Object& root = GetObject();
    for (int i = 0; i < ItemsPerPage; ++i) {
        // Label and press action are filled in by RefreshPage, since both change with the page.
        Button* item = VRUIBuilder::CloneButton(source, std::string(), &root);
        VROnlineMenu::Place(*item, GridPositions[i], ButtonSize);
        itemButtons.push_back(Ref<Button>(*item));
    }
    auto button = [&](int id, Vec2 at, Vec2 size, std::function<void()> press) {
        Button* b = VRUIBuilder::CloneButton(source, TableText(id), &root);
        VROnlineMenu::Place(*b, at, size);
        b->onClick.AddListener(std::move(press));
        return Ref<Button>(*b);
    };
    prevButton = button(TextIdPrev, {-380, -650}, {200, 90}, [this] { ChangePage(-1); });
    nextButton = button(TextIdNext, {-140, -650}, {200, 90}, [this] { ChangePage(1); });
    backButton = button(TextIdBack, {175, -650}, ButtonSize, [this] {
        PlayDecideSound();
        Hide();
        if (setMainVisible) setMainVisible(true);
    });

    if (Label* sourceLabel = source->GetObject().GetComponentInChildren<Label>(true)) {
        Object& copy = Object::Clone(sourceLabel->GetObject(), &root);
        copy.SetName("AvatarLoadingLabel");
        if (RectTransform* rect = RectOf(copy)) {
            // Anchor and pivot are both at the top centre, so the label's top edge sits 180 units
            // below the menu's.
            rect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
            rect->SetPivot({0.5f, 1.0f});
            rect->SetAnchoredPosition({0, -180});
            rect->SetSizeDelta(ButtonSize);
        }
        // The clone brings these components along. They are removed at once so that none is left
        // when the text is set below.
        for (UICommonText* text : copy.GetComponentsInChildren<UICommonText>(true))
            Object::DestroyImmediate(*text);
        Label* label = copy.GetComponent<Label>();
        label->SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
        TextSetting::ApplyBodyFont(label, &root);
        label->SetText(LoadingText());
        loadingLabel = Ref<Label>(*label);
        copy.SetActive(false);
    }
}

// Gives an empty id instead of failing when there is no system manager, save data, settings or
// stored avatar.
std::string VRAvatarMenu::CurrentSelectedId() {
    SystemManager* system = SystemManager::Current();
    if (!system || !system->SaveData || !system->SaveData->settings) return {};
    return system->SaveData->settings->avatarId.value_or("");
}

void VRAvatarMenu::Show() {
    avatar::AvatarRegistry::Initialize(catalog.get());
    avatar::AvatarRegistry::RescanMods();
    descriptors = avatar::AvatarRegistry::All();
    const std::string selected = CurrentSelectedId();
    page = 0;
    // Integer division turns a list index into a page: at 6 items per page, index 8 would be on
    // page 1. An id not in the list leaves page 0.
    for (size_t i = 0; i < descriptors.size(); ++i)
        if (descriptors[i]->AvatarId() == selected) page = static_cast<int>(i) / ItemsPerPage;
    // Must come before SpawnPreview, because a finished load is released if the menu isn't active
    // in the hierarchy.
    GetObject().SetActive(true);
    RefreshPage();
    SpawnPreview(selected);
}

// DestroyPreview also outdates a load still in progress, so its model can't appear after the menu
// has closed.
void VRAvatarMenu::Hide() {
    GetObject().SetActive(false);
    DestroyPreview();
}

void VRAvatarMenu::RefreshPage() {
    const std::string selected = CurrentSelectedId();
    for (int i = 0; i < ItemsPerPage; ++i) {
        Button* button = itemButtons[static_cast<size_t>(i)].Get();
        if (!button) continue;
        const size_t n = static_cast<size_t>(page * ItemsPerPage + i);
        // The last page may be partly filled; its surplus buttons are hidden, and shown again once
        // a descriptor falls to them.
        if (n >= descriptors.size()) {
            button->GetObject().SetActive(false);
            continue;
        }
        const avatar::AvatarDescriptorPtr& descriptor = descriptors[n];
        button->GetObject().SetActive(true);
        if (Label* label = button->GetObject().GetComponentInChildren<Label>(true))
            label->SetText(descriptor->LocalizedName());
        ApplySelectionVisual(*button, descriptor->AvatarId() == selected);
        // The same button serves a different avatar on another page, so the old listener has to go
        // first, or one press would select several.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this, id = descriptor->AvatarId()] { Select(id); });
    }
}

void VRAvatarMenu::ChangePage(int delta) {
    const int count = static_cast<int>(descriptors.size());
    // Subtracting one keeps a full last page from being followed by an empty one: 12 avatars at 6
    // per page give 11 / 6 = 1, so pages 0 and 1. At either end the page stays put, though the
    // sound still plays.
    const int last = std::max(0, (count - 1) / ItemsPerPage);
    page = std::clamp(page + delta, 0, last);
    PlayDecideSound();
    RefreshPage();
}

void VRAvatarMenu::ApplySelectionVisual(Button& button, bool selected) const {
    if (auto* image = dynamic_cast<Image*>(button.targetGraphic.Get())) {
        image->outlineWidth = selected ? SelectedOutlineWidth : 0;
        image->outlineColor = selected ? SelectedOutlineColor : Color{0, 0, 0, 0};
    }
    // Starting from the template's tints clears whatever an earlier selection left on this button.
    Selectable::Tints tints = defaultColors;
    if (selected) {
        tints.normal = SelectedNormalColor;
        tints.highlighted = tints.pressed = tints.selected = SelectedHighlightedColor;
    }
    button.tints = tints;
}

void VRAvatarMenu::Select(const std::string& avatarId) {
    // Presses are ignored while a preview loads. Paging and Back still work in the meantime.
    if (isLoading) return;
    PlayDecideSound();
    if (SystemManager* system = SystemManager::Current())
        if (system->SaveData && system->SaveData->settings) {
            // Has to be stored before RefreshPage, which reads the selected id back from the save
            // data to draw the highlight.
            system->SaveData->settings->avatarId = avatarId;
            system->SaveAsync().Forget();
        }
    RefreshPage();
    SpawnPreview(avatarId);
}

void VRAvatarMenu::SpawnPreview(const std::string& avatarId) {
    // Comes first because it also clears the loading state that is set below, and raises the
    // generation that the new load is given.
    DestroyPreview();
    avatar::AvatarDescriptorPtr descriptor = avatar::AvatarRegistry::ResolveOrFallback(avatarId);
    if (!descriptor) return;
    SetLoading(true);
    SpawnPreviewAsync(Ref<VRAvatarMenu>(*this), descriptor, previewGeneration, DestroyToken()).Forget();
}

void VRAvatarMenu::DestroyPreview() {
    // Outdates any load in progress; the counter only grows, so an old number can't match again by
    // a later preview.
    ++previewGeneration;
    SetLoading(false);
    previewSpin = 0;
    if (previewInstance) {
        previewInstance->Release();
        previewInstance.reset();
    }
}

// The menu may be closed or destroyed during the wait, so it is held as a Ref and looked up again
// after the load. The generation is the value at the start and is compared with the current one
// before the menu is touched.
Task<> VRAvatarMenu::SpawnPreviewAsync(Ref<VRAvatarMenu> menu, avatar::AvatarDescriptorPtr descriptor,
                                       int generation, CancellationToken token) {
    avatar::AvatarInstancePtr model;
    try {
        model = co_await avatar::AvatarLoader::LoadAsync(descriptor, nullptr, token);
    } catch (const OperationCancelled&) {
        // Only the newest load may clear the loading state; an older one ending late would hide
        // its successor's label and let Select through too early.
        if (menu && menu->previewGeneration == generation) menu->SetLoading(false);
        co_return;
    } catch (...) {
        if (menu && menu->previewGeneration == generation) menu->SetLoading(false);
        throw;
    }
    if (model) {
        VRAvatarMenu* live = menu.Get();
        // The model belongs to this task until it is stored in previewInstance, so when any of
        // these conditions fails it must be released here.
        if (live && live->previewGeneration == generation && live->GetObject().ActiveInHierarchy() &&
            live->previewAnchor && model->Root()) {
            live->previewInstance = model;
            Object& root = *model->Root();
            root.SetParent(live->previewAnchor.Get(), false);
            // The pose is reset before NormalizeStanding, which measures the model in world space
            // and corrects its height from there.
            root.GetTransform().SetLocalPositionAndRotation(Vec3(0.0f), Math::Identity);
            NormalizeStanding(root);
        } else {
            model->Release();
        }
    }
    if (menu && menu->previewGeneration == generation) menu->SetLoading(false);
}

void VRAvatarMenu::SetLoading(bool value) {
    // Set before the label is looked up, so Select is held back even when there is no label to
    // show.
    isLoading = value;
    Label* label = loadingLabel.Get();
    if (!label) return;
    if (value) {
        label->SetText(LoadingText());
        TextSetting::ApplyBodyFont(label, &GetObject());
    }
    label->GetObject().SetActive(value);
}

void VRAvatarMenu::NormalizeStanding(Object& avatarRoot) {
    std::vector<Renderer*> renderers = avatarRoot.GetComponentsInChildren<Renderer>(true);
    if (renderers.empty()) return;
    // Starting from a real renderer's box keeps the world origin from being drawn into the bounds.
    Bounds bounds = renderers.front()->WorldBounds();
    for (Renderer* renderer : renderers) bounds.Encapsulate(renderer->WorldBounds());
    const float height = bounds.Size().y;
    float s = 1;
    Transform& transform = avatarRoot.GetTransform();
    // The 0.01 limit avoids dividing by a height near zero. Models already within the height range
    // keep their own scale.
    if (height > 0.01f && (height < PreviewHeightMin || height > PreviewHeightMax)) {
        s = PreviewTargetHeight / height;
        transform.SetLocalScale(transform.LocalScale() * s);
    }
    Vec3 local = transform.LocalPosition();
    // Brings the lowest point to the anchor's level. The bounds were taken before scaling, so the
    // gap is multiplied by s: with s = 3 and feet 0.1 below the root, the model rises by 0.3.
    local.y -= s * (bounds.min.y - transform.Position().y);
    transform.SetLocalPosition(local);
}

void VRAvatarMenu::OnLateStep() {
    Object* anchor = previewAnchor.Get();
    Object* canvas = GetObject().Parent();
    if (!anchor || !canvas) return;
    const Transform& frame = canvas->GetTransform();
    const Vec3 at =
        frame.Position() + PreviewSideOffset * frame.Right() + PreviewForwardOffset * frame.Forward();
    // Only x and z follow the canvas; the fixed height keeps the model on the same level when the
    // canvas is raised or tilted.
    anchor->GetTransform().SetPosition({at.x, PreviewFloorY, at.z});
    // The spin advances only while a model is shown, and DestroyPreview sets it back to zero, so a
    // new preview starts from the same angle.
    if (previewInstance) previewSpin += PreviewRotationSpeed * Time::DeltaTime();
    const float yaw = Math::EulerAngles(frame.Rotation()).y;
    // Only the canvas's yaw is used, so its tilt doesn't tip the model over. The 180 turns the
    // anchor half way round from the canvas's forward direction.
    anchor->GetTransform().SetRotation(Math::Euler(0, yaw + 180 + previewSpin, 0));
}

void VRAvatarMenu::OnDestroyed() {
    DestroyPreview();
    // The anchor was created outside the canvas, so it doesn't go away with the menu and is
    // destroyed here, after the preview beneath it has been released.
    if (previewAnchor) previewAnchor->Destroy();
}

}  // namespace qz::vr
