// The headset's avatar choice, opened from the online menu: the catalogue in pages of six buttons, the
// choice saved at once, and the chosen avatar turning slowly as a model standing beside the menu. Each
// preview carries a generation number, so that a model that arrives after the player has moved on is
// given back unseen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "online/avatars/AvatarLoader.h"

namespace qz::vr {

// Most work is declared here and defined elsewhere, and the state falls into three groups: the
// page of buttons, the selection tints, and the preview with its spin, generation and loading
// flag. The engine::Ref members are read through Get() on each access, so callers should fetch a
// button again rather than keep the raw pointer.
class VRAvatarMenu : public engine::Component {
public:
    static constexpr int ItemsPerPage = 6;
    // Two columns 350 apart hold buttons 330 wide, leaving a gap of 20; rows 130 apart hold
    // buttons 100 high, leaving 30. The array is sized by ItemsPerPage, so raising that number
    // needs a position added for each new slot.
    static inline const engine::Vec2 GridPositions[ItemsPerPage] = {{-175, -260}, {175, -260},  {-175, -390},
                                                                    {175, -390},  {-175, -520}, {175, -520}};
    static inline const engine::Vec2 ButtonSize{330, 100};
    static constexpr float SelectedOutlineWidth = 6;
    static inline const engine::Color SelectedOutlineColor{1.0f, 0.78f, 0.25f, 1.0f},
        SelectedNormalColor{0.42f, 0.26f, 0.06f, 1.0f}, SelectedHighlightedColor{0.62f, 0.42f, 0.12f, 1.0f};
    // At this speed a full turn takes 12 seconds.
    static constexpr float PreviewRotationSpeed = 30;  // degrees a second
    static constexpr float PreviewSideOffset = -0.9f, PreviewForwardOffset = 0.55f, PreviewFloorY = -0.72f;
    static constexpr float PreviewTargetHeight = 1.7f, PreviewHeightMin = 1.2f, PreviewHeightMax = 2.2f;
    // The back caption uses id 155, as the challenge menu, the online menu and the keypad do.
    static constexpr int TextIdLoading = 904, TextIdBack = 155, TextIdPrev = 906, TextIdNext = 907;

    static VRAvatarMenu* Build(engine::Object& canvas, engine::Button* template_,
                               std::function<void(bool)> setMainVisible,
                               std::shared_ptr<const avatar::AvatarCatalog> catalog);

    void Show();
    void Hide();
    void Select(const std::string& avatarId);
    void ChangePage(int delta);
    static std::string CurrentSelectedId();
    void SpawnPreview(const std::string& avatarId);
    void DestroyPreview();
    void SetLoading(bool value);
    static void NormalizeStanding(engine::Object& avatarRoot);

    int Page() const { return page; }
    bool IsLoading() const { return isLoading; }
    const std::vector<engine::Ref<engine::Button>>& ItemButtons() const { return itemButtons; }
    engine::Button* BackButton() const { return backButton.Get(); }
    engine::Button* NextButton() const { return nextButton.Get(); }
    engine::Button* PrevButton() const { return prevButton.Get(); }
    // Null while no preview instance is held, so a caller must test it before touching the model.
    engine::Object* PreviewRoot() const { return previewInstance ? previewInstance->Root() : nullptr; }
    engine::Object* PreviewAnchor() const { return previewAnchor.Get(); }
    engine::Label* LoadingLabel() const { return loadingLabel.Get(); }

protected:
    void OnLateStep() override;
    void OnDestroyed() override;
    int ExecutionOrder() const override { return 120; }

private:
    void BuildUI();
    void RefreshPage();
    void ApplySelectionVisual(engine::Button& button, bool selected) const;
    // Static, and given the menu as a Ref instead of through this, because the menu can be
    // destroyed while the load is waiting. The generation is passed by value: it keeps the number
    // the load started with, while previewGeneration may move on.
    static engine::Task<> SpawnPreviewAsync(engine::Ref<VRAvatarMenu> menu,
                                            avatar::AvatarDescriptorPtr descriptor, int generation,
                                            engine::CancellationToken token);

    // Shared and const: the menu keeps the catalogue alive for as long as it holds it, but cannot
    // change it through this pointer.
    std::shared_ptr<const avatar::AvatarCatalog> catalog;
    std::function<void(bool)> setMainVisible;
    engine::Ref<engine::Button> template_;
    engine::Ref<engine::RectTransform> rootRect;
    std::vector<engine::Ref<engine::Button>> itemButtons;
    engine::Ref<engine::Button> prevButton, nextButton, backButton;
    engine::Selectable::Tints defaultColors;
    std::vector<avatar::AvatarDescriptorPtr> descriptors;
    int page = 0;
    avatar::AvatarInstancePtr previewInstance;
    engine::Ref<engine::Object> previewAnchor;
    float previewSpin = 0;
    int previewGeneration = 0;
    bool isLoading = false;
    engine::Ref<engine::Label> loadingLabel;
};

}  // namespace qz::vr
