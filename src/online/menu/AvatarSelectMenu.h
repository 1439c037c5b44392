// The avatar panel of the title's online menu: a scrolling grid of every known avatar, the chosen one
// turning in a preview beside it, a caption while it loads and a line of help. The choice goes into the
// settings at once and is saved when the panel closes. While a preview loads, further presses wait: a
// quick series of presses chooses the first until its preview is up.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/GridScroller.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "online/avatars/AvatarRegistry.h"
#include "online/menu/AvatarPreviewStage.h"
#include "shell/online/AvatarMenuHook.h"

namespace qz::avatar {

// One cell of the grid. Every part but the button may be missing.
class AvatarSelectCell final : public engine::Cloneable<AvatarSelectCell> {
public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Label> textName;
    engine::Ref<engine::Image> imageThumbnail;
    engine::Ref<engine::Object> objSelectedMark, objModBadge;

    void Setup(const std::string& displayName, const std::optional<engine::Sprite>& thumbnail, bool isMod,
               bool isSelected, std::function<void()> onClick);
    void SetSelected(bool isSelected);
    void RemapReferences(const engine::CloneMap& map) override;

private:
    int clickListener = -1;
};

class AvatarSelectGridAdapter final : public engine::Component {
public:
    std::vector<AvatarDescriptorPtr> Data;
    std::string currentSelectedId;
    std::function<void(const std::string&)> onSelect;
    engine::Ref<engine::GridScroller> grid;

    void SetItems(std::vector<AvatarDescriptorPtr> descriptors, std::string selectedId,
                  std::function<void(const std::string&)> select);
    void RefreshSelection(const std::string& selectedId);
    void UpdateCellViewsHolder(engine::Object& cell, int index);
    // The cell on the cell root: the first child that is a rectangle and carries one.
    static AvatarSelectCell* CellOf(engine::Object& root);
};

class AvatarSelectMenu final : public AvatarMenuHook {
public:
    static constexpr int TextIdModHelpTitle = 900, TextIdModHelpBody = 901, TextIdCameraHelp = 902,
                         TextIdReloadButton = 903, TextIdLoading = 904;
    static inline const engine::Vec2 PreviewAnchor{1, 0.5f}, PreviewAnchoredPosition{-40, -20},
        PreviewSize{420, 620};
    static inline const engine::Vec2 CellSize{260, 170};

    std::shared_ptr<const AvatarCatalog> catalog;
    engine::Ref<engine::Object> content;         // the list's placeholder, replaced by the grid
    engine::Ref<AvatarSelectCell> cellTemplate;  // kept inactive
    engine::Ref<AvatarSelectGridAdapter> adapter;
    engine::Ref<AvatarPreviewStage> previewStage;
    engine::Ref<engine::Label> helpText, loadingText;
    engine::Ref<engine::Button> reloadButton;

    void Open() override;
    void Select(const std::string& avatarId);
    void ReloadMods();
    static std::string LoadingText();
    // The help lines joined, with every "\n " (backslash, n, space) made a line break.
    static std::string JoinHelp(const std::vector<std::string>& lines);

protected:
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void UpdateHelpAndReload();
    void BuildGrid();
    void Rebuild();
    void BuildPreview();
    std::string SavedId() const;
    void SetSavedId(const std::string& id);

    engine::Ref<engine::RawImage> previewImage;
    int loadingSubscription = 0;
};

}  // namespace qz::avatar
