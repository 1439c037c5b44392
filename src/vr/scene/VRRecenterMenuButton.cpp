/*
 * Puts one more button into the pause menu at runtime and makes room for it. A routine waits for
 * the game's system, finds the menu's Continue button and hands it to the build step. That step
 * measures the existing buttons, clones Continue into the next slot, lifts the column and title,
 * corrects the backdrops and links the navigation. The layout is solved from positions read before
 * anything moves, and the same result drives the lift and the backdrop correction.
 */
#include "vr/scene/VRRecenterMenuButton.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "shell/app/SystemManager.h"
#include "shell/menus/MenuPause.h"
#include "shell/text/TextUtils.h"
#include "vr/scene/VRSceneBootstrap.h"
#include "vr/scene/hud/VRUIBuilder.h"

namespace qz::vr {

using namespace engine;

VRRecenterMenuButton& VRRecenterMenuButton::Attach(Object& host, VRSceneBootstrap* bootstrap) {
    auto& made = host.AddComponent<VRRecenterMenuButton>();
    made.sceneBootstrap = Ref<VRSceneBootstrap>(bootstrap);
    return made;
}

VRRecenterMenuButton::Layout VRRecenterMenuButton::SolveLayout(const std::vector<RectTransform*>& siblings) {
    // With no buttons to measure, the new one goes one fallback slot below the origin: y -130 and
    // a lift of 65.
    if (siblings.empty()) return {0, -FallbackSpacing, FallbackSpacing / 2};
    float minY = INFINITY, maxY = -INFINITY;
    for (const RectTransform* rect : siblings) {
        minY = std::min(minY, rect->AnchoredPosition().y);
        maxY = std::max(maxY, rect->AnchoredPosition().y);
    }
    // The average gap between neighbours, whatever order they are listed in. Buttons at y 130, 0
    // and -130 give 260 / 2 = 130, so the new one lands at -260 and the column rises by 65.
    float spacing = siblings.size() >= 2 ? std::abs(maxY - minY) / static_cast<float>(siblings.size() - 1)
                                         : FallbackSpacing;
    // Buttons that all share one height give a gap of zero, which would put the new button on top
    // of them.
    if (spacing <= std::numeric_limits<float>::denorm_min()) spacing = FallbackSpacing;
    return {siblings.front()->AnchoredPosition().x, minY - spacing, spacing / 2};
}

// Links the new button below the lowest existing one, judged by position and not by child order.
// Only the link down from the old bottom button and the link back up are written. Siblings without
// a button, and the new button itself, are passed over.
void VRRecenterMenuButton::SetupNavigation(const std::vector<RectTransform*>& siblings, Button& added) {
    Button* bottom = nullptr;
    float lowest = INFINITY;
    for (RectTransform* rect : siblings) {
        Button* button = rect->GetObject().GetComponent<Button>();
        if (!button || button == &added) continue;
        if (rect->AnchoredPosition().y < lowest) {
            lowest = rect->AnchoredPosition().y;
            bottom = button;
        }
    }
    if (!bottom) return;
    bottom->navigation.mode = Selectable::Navigation::Mode::Explicit;
    bottom->navigation.down = Ref<Selectable>(added);
    added.navigation.mode = Selectable::Navigation::Mode::Explicit;
    added.navigation.up = Ref<Selectable>(*bottom);
}

void VRRecenterMenuButton::KeepBackdropsUnder(RectTransform& parent,
                                              const std::vector<RectTransform*>& siblings,
                                              const RectTransform& added, const RectTransform& title,
                                              const Layout& layout) {
    if (siblings.empty()) return;
    float top = -INFINITY, bottom = INFINITY;
    for (const RectTransform* rect : siblings) {
        top = std::max(top, rect->AnchoredPosition().y);
        bottom = std::min(bottom, rect->AnchoredPosition().y);
    }
    // The lift is half the spacing, so twice the lift is one whole slot.
    const float slot = 2 * layout.parentLift;
    Object& column = parent.GetObject();
    for (size_t i = 0; i < column.ChildCount(); ++i) {
        Object& child = column.Child(i);
        auto* rect = child.GetComponent<RectTransform>();
        // Buttons move with the column, and the title keeps the lift it was given, so neither is a
        // backdrop.
        if (!rect || rect == &added || rect == &title || child.GetComponent<Button>()) continue;
        // Shades and cards behind the buttons stay where they were on the screen, so a shade still
        // covers it.
        rect->SetAnchoredPosition(rect->AnchoredPosition() - Vec2(0, layout.parentLift));
        // A card that held the old column grows by the new slot, evenly above and below: the title and
        // the new button keep the margins the old ones had.
        const bool sized = rect->AnchorMin() == rect->AnchorMax();
        // Adds the lift back to get the backdrop's place before the shift, which is comparable
        // with the buttons' own unshifted positions. With buttons from 130 to -130 and a card 400
        // high at y 0, the card reaches from 200 to -200, holds them all and grows by 130 to 530.
        // On the screen it then spans 265 to -265 around buttons at 195 to -195, the same margin
        // of 70 as before.
        const float y = rect->AnchoredPosition().y + layout.parentLift, half = rect->SizeDelta().y / 2;
        // Size delta is the real height only when both anchors coincide; on a stretched rect it is
        // relative to the parent, so such a rect is moved but never grown.
        if (sized && y + half >= top && y - half <= bottom)
            rect->SetSizeDelta(rect->SizeDelta() + Vec2(0, slot));
    }
}

void VRRecenterMenuButton::OnStart() {
    StartRoutine([this] { return BuildWhenReadyAsync(); });
}

Task<> VRRecenterMenuButton::BuildWhenReadyAsync() {
    // Unscaled time keeps the limit running even while the game's time is stopped. When it runs
    // out the build goes ahead anyway.
    const double until = Time::UnscaledSinceStart() + SettingsWaitTimeout;
    while (!SystemManager::IsInitialized() && Time::UnscaledSinceStart() < until)
        co_await NextFrame(DestroyToken());
    if (!sceneBootstrap) sceneBootstrap = Ref<VRSceneBootstrap>(VRSceneBootstrap::Find());
    if (!sceneBootstrap) {
        Log::Warning("[VRRecenterMenuButton] VRSceneBootstrap が見つかりません");
        co_return;
    }
    MenuPause* pause = World::FindFirst<MenuPause>(true);
    if (!pause) {
        Log::Warning("[VRRecenterMenuButton] MenuPause が見つかりません");
        co_return;
    }
    Button* continueButton = pause->uiParam.buttonContinue.Get();
    if (!continueButton) {
        Log::Warning("[VRRecenterMenuButton] buttonContinue を取得できません");
        co_return;
    }
    Build(*continueButton);
}

void VRRecenterMenuButton::Build(Button& continueButton) {
    Object* parent = continueButton.GetObject().Parent();
    RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    std::vector<RectTransform*> siblings;
    if (parentRect)
        for (size_t i = 0; i < parent->ChildCount(); ++i) {
            // Gathered before the clone is made, so the new button cannot count in the spacing it
            // is placed by.
            Object& child = parent->Child(i);
            auto* rect = child.GetComponent<RectTransform>();
            if (rect && child.GetComponent<Button>()) siblings.push_back(rect);
        }

    const std::string label = TextUtils::GetTextOrFallback(
        TextIdRecenter, "席の位置を合わせる", "Reset Seat Position", "调整座位位置", "調整座位位置");
    Button* button = VRUIBuilder::CloneButton(&continueButton, label);
    RectTransform* rect = button ? button->GetObject().GetComponent<RectTransform>() : nullptr;
    if (!button || !rect) return;

    const Layout layout = SolveLayout(siblings);
    rect->SetAnchoredPosition({layout.newButtonX, layout.newButtonY});
    MenuPause* pause = World::FindFirst<MenuPause>(true);
    RectTransform* title = nullptr;
    if (pause)
        for (RectTransform* candidate : pause->GetObject().GetComponentsInChildren<RectTransform>(true))
            if (candidate->GetObject().Name() == TitleObjectName) {
                title = candidate;
                break;
            }
    if (!title) Log::Warning("[VRRecenterMenuButton] Title_Text が見つかりません");
    // Without a title nothing is lifted and the backdrops stay as they are, but the button is
    // still placed, linked and given its action.
    if (parentRect && title) {
        parentRect->SetAnchoredPosition(parentRect->AnchoredPosition() + Vec2(0, layout.parentLift));
        // A title inside the column has gone up with it already.
        if (!title->GetObject().IsChildOf(parentRect->GetObject()))
            title->SetAnchoredPosition(title->AnchoredPosition() + Vec2(0, layout.parentLift));
        KeepBackdropsUnder(*parentRect, siblings, *rect, *title, layout);
    }
    SetupNavigation(siblings, *button);

    Ref<MenuPause> menu(pause);
    Ref<VRSceneBootstrap> seat = sceneBootstrap;
    // The listener holds its own references instead of this component and checks each one at the
    // click, so a menu or bootstrap that has gone by then is simply skipped.
    button->onClick.AddListener([menu, seat] {
        if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
        if (VRSceneBootstrap* bootstrap = seat.Get()) bootstrap->Recenter();
        // Closed as Continue closes it, so that the grill's sizzle and smoke go on again too.
        if (MenuPause* m = menu.Get()) m->SetPause(false, true);
    });
    built = Ref<Button>(*button);
}

}  // namespace qz::vr
