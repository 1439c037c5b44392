/*
 * Fills and drives the avatar panel around one shared value, the avatar id in the settings.
 * Opening refreshes the registry, creates the help, grid and preview where they don't exist yet,
 * then refills the list and shows the saved avatar. A press travels from a cell's button through
 * the adapter's callback to the menu, which stores the id, moves the mark and tells the preview
 * stage to show it. The adapter keeps its own copy of the list and the chosen id, from which cells
 * are bound whenever the scroller asks.
 */
#include "online/menu/AvatarSelectMenu.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "shell/app/SystemManager.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"

namespace qz::avatar {

using namespace engine;

// ---- Cell ----

void AvatarSelectCell::Setup(const std::string& displayName, const std::optional<Sprite>& thumbnail,
                             bool isMod, bool isSelected, std::function<void()> onClick) {
    // Each part is looked up on its own, so a cell lacking one still gets the rest.
    if (Label* name = textName.Get()) {
        TextSetting::ApplyBodyFont(name, nullptr);  // the player's language may have changed since
        name->SetText(displayName);
    }
    if (Image* image = imageThumbnail.Get()) {
        // The same cell can be set up again for another avatar. Disabling the image when there is
        // no thumbnail keeps the previous avatar's picture from staying visible.
        image->SetEnabled(thumbnail.has_value());
        if (thumbnail) image->sprite = *thumbnail;
    }
    if (Object* badge = objModBadge.Get()) badge->SetActive(isMod);
    SetSelected(isSelected);
    if (Button* b = button.Get()) {
        // Drops only the listener this cell added before. Without this, a cell bound first to A
        // and then to B would choose both on one press.
        if (clickListener >= 0) b->onClick.RemoveListener(clickListener);
        clickListener = b->onClick.AddListener([action = std::move(onClick)] {
            if (action) action();
        });
    }
}

void AvatarSelectCell::SetSelected(bool isSelected) {
    if (Object* mark = objSelectedMark.Get()) mark->SetActive(isSelected);
}

void AvatarSelectCell::RemapReferences(const CloneMap& map) {
    map.Remap(button);
    map.Remap(textName);
    map.Remap(imageThumbnail);
    map.Remap(objSelectedMark);
    map.Remap(objModBadge);
    // The copied number belongs to a listener on the source's button. With -1 the copy's first
    // Setup removes nothing and adds its own.
    clickListener = -1;
}

// ---- Grid ----

AvatarSelectCell* AvatarSelectGridAdapter::CellOf(Object& root) {
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        Object& child = root.Child(i);
        if (RectOf(child))
            if (auto* cell = child.GetComponent<AvatarSelectCell>()) return cell;
    }
    return nullptr;
}

// Id, callback and list are stored before the scroller is touched, because binding a cell reads
// them.
void AvatarSelectGridAdapter::SetItems(std::vector<AvatarDescriptorPtr> descriptors, std::string selectedId,
                                       std::function<void(const std::string&)> select) {
    currentSelectedId = std::move(selectedId);
    onSelect = std::move(select);
    Data = std::move(descriptors);
    if (GridScroller* g = grid.Get()) {
        g->onBindCell = [this](Object& cell, int index) { UpdateCellViewsHolder(cell, index); };
        g->SetItemCount(static_cast<int>(Data.size()));
        // A rescan can yield as many avatars as before but different ones, so an unchanged count
        // must still lead to a refresh.
        g->Refresh();
    }
}

// Touches only the marks of cells the scroller can supply now; a cell bound later takes its mark
// from currentSelectedId. Since no cell is set up again here, the click listener that led to this
// call isn't replaced while it runs.
void AvatarSelectGridAdapter::RefreshSelection(const std::string& selectedId) {
    currentSelectedId = selectedId;
    GridScroller* g = grid.Get();
    if (!g) return;
    for (size_t i = 0; i < Data.size(); ++i)
        if (Object* cell = g->CellFor(static_cast<int>(i)))
            if (AvatarSelectCell* view = CellOf(*cell))
                view->SetSelected(Data[i]->AvatarId() == currentSelectedId);
}

void AvatarSelectGridAdapter::UpdateCellViewsHolder(Object& cell, int index) {
    if (index < 0 || index >= static_cast<int>(Data.size())) return;
    AvatarSelectCell* view = CellOf(cell);
    if (!view) return;
    const AvatarDescriptorPtr& avatar = Data[static_cast<size_t>(index)];
    // Copied because the click outlives this call, while the avatar reference points into Data,
    // which the next SetItems replaces. The callback, in contrast, is read from onSelect at the
    // moment of the press.
    const std::string id = avatar->AvatarId();
    view->Setup(avatar->LocalizedName(), avatar->Thumbnail(), avatar->Source() == AvatarSource::Mod,
                id == currentSelectedId, [this, id] {
                    if (onSelect) onSelect(id);
                });
}

// ---- Menu ----

std::string AvatarSelectMenu::LoadingText() {
    return TextUtils::GetTextOrFallback(TextIdLoading, "ロード中...", "Loading...", "加载中...", "載入中...");
}

std::string AvatarSelectMenu::JoinHelp(const std::vector<std::string>& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    // Three characters become one line break, so the lines "A\n B" and "C" end up as A, B and C on
    // three lines. The search restarts from the front each time and ends because every replacement
    // removes a backslash. A backslash and n with no space after them stay as they are.
    for (size_t at; (at = joined.find("\\n ")) != std::string::npos;) joined.replace(at, 3, "\n");
    return joined;
}

// Returns an empty id both when there are no settings to read and when no avatar has been chosen;
// callers can't tell the two apart.
std::string AvatarSelectMenu::SavedId() const {
    SystemManager* system = SystemManager::Current();
    if (!system || !system->SaveData || !system->SaveData->settings) return {};
    return system->SaveData->settings->avatarId.value_or("");
}

// Changes the settings object in memory and does nothing if there is none.
void AvatarSelectMenu::SetSavedId(const std::string& id) {
    SystemManager* system = SystemManager::Current();
    if (system && system->SaveData && system->SaveData->settings) system->SaveData->settings->avatarId = id;
}

// The order matters: the registry must be current before Rebuild reads it, the grid must exist
// before it is filled, and the preview's loading subscription must be in place before the first
// Show. The builders return early once their parts exist, so a later opening only refreshes the
// contents.
void AvatarSelectMenu::Open() {
    AvatarRegistry::Initialize(catalog.get());
    AvatarRegistry::RescanMods();
    UpdateHelpAndReload();
    BuildGrid();
    Rebuild();
    if (AvatarSelectGridAdapter* a = adapter.Get())
        if (auto* scroll = a->GetObject().GetComponent<ScrollRect>()) scroll->SetNormalizedPosition({0, 1});
    BuildPreview();
    if (AvatarPreviewStage* stage = previewStage.Get()) stage->Show(SavedId());
}

// Without a mod folder the mod help is left out and the reload button hidden, while the camera
// help is still offered. Runs on every opening, so texts and visibility follow the current state.
void AvatarSelectMenu::UpdateHelpAndReload() {
    const std::optional<std::filesystem::path> folder = AvatarModFolder::EnsureAndGetPath();
    std::vector<std::string> lines;
    auto add = [&](std::string text) {
        if (!text.empty()) lines.push_back(std::move(text));
    };
    if (folder) {
        add(TextUtils::GetText(TextIdModHelpTitle));
        std::string body = TextUtils::GetText(TextIdModHelpBody);
        // Only the first {0} is filled in: "Put files in {0}" with the folder /mods reads "Put
        // files in /mods".
        if (const size_t at = body.find("{0}"); at != std::string::npos)
            body.replace(at, 3, folder->string());
        add(body);
    }
    add(TextUtils::GetText(TextIdCameraHelp));

    // The label is created the first time there is something to say, then kept and merely hidden
    // when there are no lines.
    if (!lines.empty() && !helpText) {
        Object& object = Object::Create("AvatarHelpText", &GetObject());
        AddRect(object).Place({0, 0}, {600, 200}, {40, 40}, {0, 0});
        auto& label = object.AddComponent<Label>();
        label.raycastTarget = false;
        label.SetFontSize(22);
        label.SetAutoSize(true, 12, 22);
        label.SetAlignment(text::HorizontalAlign::Left, text::VerticalAlign::Bottom);
        label.SetWrap(true);
        label.color = Colors::Hex(0xF3E6CC);
        TextSetting::ApplyBodyFont(&label, &GetObject());
        object.AddComponent<TextSetting>();
        helpText = Ref<Label>(label);
    }
    if (Label* help = helpText.Get()) {
        help->GetObject().SetActive(!lines.empty());
        help->SetText(JoinHelp(lines));
    }

    // The reload button is a copy of the exit button, which gives it the same look. If no direct
    // child has that name nothing is made, and the next opening looks again.
    if (folder && !reloadButton) {
        Object* exit = nullptr;
        for (size_t i = 0; i < GetObject().ChildCount(); ++i)
            if (GetObject().Child(i).Name() == "Btn_Avatar_Exit") exit = &GetObject().Child(i);
        if (exit) {
            Object& copy = Object::Clone(*exit, &GetObject());
            copy.SetName("Btn_Avatar_ReloadMods");
            // The copy keeps the exit's text id, which would write "Exit" over its own label.
            for (UICommonText* text : copy.GetComponentsInChildren<UICommonText>(true))
                Object::DestroyImmediate(*text);
            if (RectTransform* rect = RectOf(copy)) rect->SetAnchoredPosition({0, -470});
            if (auto* button = copy.GetComponent<Button>()) {
                // Clears whatever listeners came along with the copy, so that pressing it reloads
                // without also doing what the exit button does.
                button->onClick.RemoveAllListeners();
                button->onClick.AddListener([this] { ReloadMods(); });
                reloadButton = Ref<Button>(*button);
            } else {
                // A copy that can't be pressed is discarded, and reloadButton stays empty.
                copy.Destroy();
            }
        }
    }
    if (Button* reload = reloadButton.Get()) {
        if (!folder) {
            reload->GetObject().SetActive(false);
        } else {
            Label* label = reload->GetObject().GetComponentInChildren<Label>(true);
            const std::string text = TextUtils::GetText(TextIdReloadButton);
            // A button with no label or no text for it stays hidden rather than appearing blank or
            // under the wrong caption.
            reload->GetObject().SetActive(label && !text.empty());
            if (label) label->SetText(text);
        }
    }
}

// Runs once, and the checks come before anything is created, so an early return leaves the panel
// untouched and a later opening can try again. The new view takes over the placeholder's rectangle
// and its place among the siblings.
void AvatarSelectMenu::BuildGrid() {
    if (adapter || !cellTemplate || !content) return;
    Object& placeholder = *content;
    Object* parent = placeholder.Parent();
    RectTransform* from = RectOf(placeholder);
    if (!parent || !from) return;
    Object& view = Object::Create("AvatarScrollView", parent);
    RectTransform& rect = AddRect(view);
    rect.SetAnchors(from->AnchorMin(), from->AnchorMax());
    rect.SetPivot(from->Pivot());
    rect.SetSizeDelta(from->SizeDelta());
    rect.SetAnchoredPosition(from->AnchoredPosition());
    view.SetSiblingIndex(placeholder.SiblingIndex());
    placeholder.SetActive(false);

    Object& viewport = Object::Create("Viewport", &view);
    RectTransform& viewportRect = AddRect(viewport);
    viewportRect.Stretch();
    // Comes after Stretch, which fits the viewport to the whole view; this then raises its lower
    // edge by 40 units.
    viewportRect.SetOffsetMin({0, 40});
    viewport.AddComponent<RectMask>();
    auto& catcher = viewport.AddComponent<Image>();
    catcher.color = Vec4(1, 1, 1, 0);  // invisible, yet it catches the wheel and drags
    Object& list = Object::Create("Content", &viewport);
    AddRect(list).Place({0.5f, 1}, {viewportRect.GetRect().width, 10}, {0, 0}, {0.5f, 1});
    // With anchors at both upper corners, a width delta of 0 makes the list exactly as wide as the
    // viewport. The pivot on the top edge lets added height extend downwards.
    RectOf(list)->SetAnchors({0, 1}, {1, 1});
    RectOf(list)->SetSizeDelta({0, 10});

    // The scroller's template is this wrapper with the real cell as its direct child, the layout
    // CellOf expects. The cell is switched on because its source is kept inactive; the wrapper is
    // switched off so that the template itself isn't shown.
    Object& cellRoot = Object::Create("CellRoot", &view);
    AddRect(cellRoot).Place({0.5f, 0.5f}, CellSize);
    Object& cell = Object::Clone(cellTemplate->GetObject(), &cellRoot);
    cell.SetActive(true);
    if (RectTransform* cellRect = RectOf(cell)) cellRect->Stretch();
    cellRoot.SetActive(false);

    auto& scroll = view.AddComponent<ScrollRect>();
    scroll.content = Ref<RectTransform>(*RectOf(list));
    scroll.viewport = Ref<RectTransform>(viewportRect);
    scroll.vertical = true;
    scroll.horizontal = false;
    auto& grid = view.AddComponent<GridScroller>();
    grid.scroll = Ref<ScrollRect>(scroll);
    grid.cellTemplate = Ref<Object>(cellRoot);
    // Three cells of 260 with two gaps of 20 make a row 820 units wide.
    grid.cellsPerRow = 3;
    grid.cellSize = CellSize;
    grid.spacing = {20, 20};
    grid.padding = Vec4(0.0f);
    grid.centerRows = true;
    grid.followSelection = true;
    auto& gridAdapter = view.AddComponent<AvatarSelectGridAdapter>();
    gridAdapter.grid = Ref<GridScroller>(grid);
    adapter = Ref<AvatarSelectGridAdapter>(gridAdapter);
}

void AvatarSelectMenu::Rebuild() {
    if (AvatarSelectGridAdapter* a = adapter.Get())
        a->SetItems(AvatarRegistry::All(), SavedId(), [this](const std::string& id) { Select(id); });
}

// The stage is created without this panel as its parent and joined to it only through its texture,
// which is why OnDestroyed has to remove it.
void AvatarSelectMenu::BuildPreview() {
    if (previewStage) return;
    AvatarPreviewStage& stage = AvatarPreviewStage::Create();
    previewStage = Ref<AvatarPreviewStage>(stage);

    Object& imageObject = Object::Create("AvatarPreviewImage", &GetObject());
    AddRect(imageObject).Place(PreviewAnchor, PreviewSize, PreviewAnchoredPosition, PreviewAnchor);
    auto& image = imageObject.AddComponent<RawImage>();
    image.raycastTarget = false;
    image.texture = stage.Texture();
    previewImage = Ref<RawImage>(image);

    Object& captionObject = Object::Create("AvatarLoadingText", &imageObject);
    AddRect(captionObject).Place({0.5f, 0.5f}, {420, 80});
    auto& caption = captionObject.AddComponent<Label>();
    caption.raycastTarget = false;
    caption.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    caption.SetFontSize(36);
    caption.effects.outlineWidth = 0.2f;
    caption.effects.outlineColor = Colors::Hex(0x2B1D17);
    TextSetting::ApplyBodyFont(&caption, &GetObject());
    captionObject.AddComponent<TextSetting>();
    caption.SetText(LoadingText());
    captionObject.SetActive(false);
    loadingText = Ref<Label>(caption);

    // Text and font are set again at each start of loading, as the language may have changed since
    // the caption was made. The label is looked up each time and may be gone.
    loadingSubscription = stage.LoadingChanged.Subscribe(this, [this](bool loading) {
        Label* label = loadingText.Get();
        if (!label) return;
        if (loading) {
            label->SetText(LoadingText());
            TextSetting::ApplyBodyFont(label, &GetObject());
        }
        label->GetObject().SetActive(loading);
    });
}

// A press during loading is dropped before the sound, the settings or the mark change, so these
// stay in step with the avatar being loaded. With no stage the choice is still stored and marked.
void AvatarSelectMenu::Select(const std::string& avatarId) {
    AvatarPreviewStage* stage = previewStage.Get();
    if (stage && stage->IsLoading()) return;
    if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
    SetSavedId(avatarId);
    if (AvatarSelectGridAdapter* a = adapter.Get()) a->RefreshSelection(avatarId);
    if (stage) stage->Show(avatarId);
}

void AvatarSelectMenu::ReloadMods() {
    AvatarPreviewStage* stage = previewStage.Get();
    if (stage && stage->IsLoading()) return;
    if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
    AvatarRegistry::RescanMods();
    std::string id = SavedId();
    // If the rescan no longer finds the saved avatar, for example because its mod was removed, the
    // fallback's id is stored in its place. If there is no fallback either, the old id stays.
    if (!AvatarRegistry::Resolve(id))
        if (AvatarDescriptorPtr fallback = AvatarRegistry::ResolveOrFallback(id)) {
            id = fallback->AvatarId();
            SetSavedId(id);
        }
    // Must follow SetSavedId, because Rebuild reads the mark's id from the settings.
    Rebuild();
    if (stage) stage->Show(id);
}

// Only hides the stage; it is kept for the next opening.
void AvatarSelectMenu::OnDisabled() {
    if (AvatarPreviewStage* stage = previewStage.Get()) stage->Hide();
}

void AvatarSelectMenu::OnDestroyed() {
    if (AvatarPreviewStage* stage = previewStage.Get()) stage->GetObject().Destroy();
}

}  // namespace qz::avatar
