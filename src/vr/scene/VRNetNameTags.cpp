/*
 * Floats a name over the other seated players of an online table and builds the panel that asks
 * whether to leave the match. The tags run at two speeds: Reconcile, called on enabling, on an
 * avatar's spawn and at intervals, settles which avatars have a tag and which renderers they
 * consist of, while OnLateStep places and turns the tags. Both share the nameTags map, whose
 * references go empty when their object dies, so they are tested before use. The quit panel is
 * built once under the flat interface's root canvas and from then on is only shown or hidden.
 */
#include "vr/scene/VRNetNameTags.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ReusedList.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/xr/XrRig.h"
#include "match/GameManager.h"
#include "match/cursor/Cursor.h"
#include "online/player/PlayerAvatarSync.h"
#include "shell/app/SystemManager.h"
#include "shell/text/TextSetting.h"
#include "shell/text/TextUtils.h"
#include "vr/scene/hud/VRUIAlwaysOnTop.h"
#include "vr/scene/hud/VRUIBuilder.h"

namespace qz::vr {

using namespace engine;

namespace {

bool Finite(const Bounds& b) {
    for (float v : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z})
        if (!std::isfinite(v)) return false;
    return true;
}

// The flat interface's root canvas: the root of the canvas over the cursors' rectangle.
Object* FlatCanvas() {
    // Climbs from one canvas to the next one above it. The search goes on from the parent, since
    // the canvas's own object would give the same canvas again. Without a tagged object or a
    // canvas over it the result is null, which callers must expect.
    Object* cursorRoot = World::FindWithTag("cursor_root", true);
    Canvas* canvas = cursorRoot ? Canvas::Of(*cursorRoot) : nullptr;
    while (canvas && !canvas->IsRootCanvas()) {
        Object* parent = canvas->GetObject().Parent();
        Canvas* above = parent ? Canvas::Of(*parent) : nullptr;
        if (!above) break;
        canvas = above;
    }
    return canvas ? &canvas->GetObject() : nullptr;
}

// Looks the cursors up anew on each call, so a cursor that appears later is hidden by the next
// Reconcile.
void HideCursorOverlays(bool hidden) {
    static thread_local ReusedList<Cursor*> lists;
    auto cursors = lists.Take();
    World::FindAll(*cursors);
    for (Cursor* cursor : *cursors) cursor->SetOverlayVisible(!hidden);
}

}  // namespace

// ---- Name tags ----

VRNetNameTagController* VRNetNameTagController::Attach(Object* host) {
    if (!host) return nullptr;
    // Attaching twice to one host gives the same controller, so tags are not doubled.
    return &host->GetOrAddComponent<VRNetNameTagController>();
}

Transform* VRNetNameTagController::HeadCamera() const {
    if (xr::XrRig* rig = xrOrigin.Get(); rig && rig->camera) return &rig->camera->GetTransform();
    Camera* main = Camera::Main();
    return main ? &main->GetTransform() : nullptr;
}

// The tag sits at the higher of two heights: a fixed one over the head anchor, and one just clear
// of the highest visible renderer. With the anchor at 1.2 and a hat reaching 1.6, that is the
// larger of 1.2 + NameTagHeight and 1.6 + NameTagClearance.
float VRNetNameTagController::TagHeight(float headAnchorY, const std::vector<Renderer*>& renderers) {
    float y = headAnchorY + NameTagHeight;
    float top = -INFINITY;
    bool any = false;
    for (Renderer* renderer : renderers) {
        if (!renderer || !renderer->Enabled() || !renderer->GetObject().ActiveInHierarchy()) continue;
        const Bounds bounds = renderer->WorldBounds();
        // One infinite bound would otherwise throw the tag out of sight.
        if (!Finite(bounds)) continue;
        top = std::max(top, bounds.max.y);
        any = true;
    }
    // With no usable renderer, top is still minus infinity and the height over the anchor stands.
    if (any && std::isfinite(top)) y = std::max(y, top + NameTagClearance);
    return y;
}

void VRNetNameTagController::OnEnabled() {
    xrOrigin = Ref<xr::XrRig>(World::FindFirst<xr::XrRig>());
    spawnedSubscription =
        PlayerAvatarSync::Spawned.Subscribe(this, [this](PlayerAvatarSync&) { Reconcile(); });
    // The subscription reports only later spawns; this call picks up the avatars already present.
    Reconcile();
}

void VRNetNameTagController::OnDisabled() {
    // Unsubscribing comes first, so that no spawn can make new tags while the old ones are taken
    // down.
    if (spawnedSubscription >= 0) PlayerAvatarSync::Spawned.Unsubscribe(spawnedSubscription);
    spawnedSubscription = -1;
    // The tags are objects of their own without a parent, and the map only refers to them:
    // clearing it alone would leave them standing in the scene.
    for (auto& [sync, entry] : nameTags)
        if (WorldLabel* text = entry.text.Get()) text->GetObject().Destroy();
    nameTags.clear();
    HideCursorOverlays(false);
}

void VRNetNameTagController::OnStep() {
    // Unscaled time keeps the passes coming while the game's time is slowed or stopped.
    const double now = Time::UnscaledSinceStart();
    if (now < nextReconcileTime) return;
    nextReconcileTime = now + ReconcileIntervalSeconds;
    Reconcile();
}

void VRNetNameTagController::Reconcile() {
    HideCursorOverlays(true);
    static thread_local ReusedList<PlayerAvatarSync*> avatarLists;
    static thread_local ReusedList<Renderer*> rendererLists;
    auto avatars = avatarLists.Take();
    World::FindAll(*avatars);
    for (PlayerAvatarSync* avatar : *avatars) {
        // An avatar may spawn before it has a seat or a head anchor. It is passed over here and
        // gets its tag on a later pass, which is one reason for the repeated passes.
        if (avatar->SeatIndex() < 0 || !avatar->HeadAnchor() || avatar->IsLocalPlayer()) continue;
        if (nameTags.contains(Ref<PlayerAvatarSync>(*avatar))) continue;
        CreateTag(*avatar);
    }
    std::shared_ptr<text::Font> font = TextSetting::FindBodyFont(FlatCanvas());
    // Erasing hands back the next iterator, so only the path that keeps its entry advances it.
    for (auto it = nameTags.begin(); it != nameTags.end();) {
        PlayerAvatarSync* avatar = it->first.Get();
        NameTagEntry& entry = it->second;
        if (!avatar) {
            // The player has left: the tag goes with them.
            if (WorldLabel* text = entry.text.Get()) text->GetObject().Destroy();
            it = nameTags.erase(it);
            continue;
        }
        // The list is rebuilt on each pass because an avatar's parts can change. Disabled or
        // inactive ones may stay in it, as TagHeight checks that every frame.
        entry.renderers.clear();
        auto renderers = rendererLists.Take();
        avatar->GetObject().GetComponentsInChildren(*renderers, true);
        for (Renderer* renderer : *renderers) entry.renderers.emplace_back(*renderer);
        if (WorldLabel* text = entry.text.Get(); text && !text->GetFont() && font) text->SetFont(font);
        ++it;
    }
}

void VRNetNameTagController::CreateTag(PlayerAvatarSync& avatar) {
    Object& object = Object::Create("VRNameTag_" + std::to_string(avatar.SeatIndex()));
    auto& text = object.AddComponent<WorldLabel>();
    if (auto font = TextSetting::FindBodyFont(FlatCanvas())) text.SetFont(font);
    text.SetFontSize(NameTagFontSize);
    // Before a double colon the compiler looks only for namespaces and types, so the local
    // variable named text does not hide the namespace.
    text.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
    text.SetWrap(false);
    // With rich text off, markup typed into a player's name shows as plain characters.
    text.SetRichText(false);
    text.SetText(avatar.PlayerName());
    object.GetTransform().SetLocalScale(Vec3(NameTagScale));
    NameTagEntry entry;
    entry.text = Ref<WorldLabel>(text);
    for (Renderer* renderer : avatar.GetObject().GetComponentsInChildren<Renderer>(true))
        entry.renderers.emplace_back(*renderer);
    nameTags[Ref<PlayerAvatarSync>(avatar)] = std::move(entry);
}

// Runs in the late step, so the tags are placed after the frame's ordinary steps. Without a head
// to face, they stay where they were.
void VRNetNameTagController::OnLateStep() {
    Transform* head = HeadCamera();
    if (!head) return;
    for (auto& [sync, entry] : nameTags) {
        PlayerAvatarSync* avatar = sync.Get();
        WorldLabel* text = entry.text.Get();
        Transform* anchor = avatar ? avatar->HeadAnchor() : nullptr;
        if (!avatar || !text || !anchor) continue;
        liveRenderers.clear();
        for (const Ref<Renderer>& r : entry.renderers)
            if (Renderer* live = r.Get()) liveRenderers.push_back(live);
        const Vec3 at = anchor->Position();
        const Vec3 place{at.x, TagHeight(at.y, liveRenderers), at.z};
        // Its forward points from the viewer to the tag, so that the viewer reads its front.
        text->GetTransform().SetPositionAndRotation(place,
                                                    Math::LookRotation(place - head->Position(), Math::Up));
        // The name can change after the tag was made; comparing first avoids setting the same text
        // every frame.
        if (text->Text() != avatar->PlayerName()) text->SetText(avatar->PlayerName());
    }
}

// ---- Quit dialog ----

VRNetQuitDialog* VRNetQuitDialog::Create() {
    Object* canvas = FlatCanvas();
    if (!canvas) {
        Log::Warning("[VRNetQuitDialog] Canvas が見つかりません");
        return nullptr;
    }
    // The root stays active and only the panel inside it is switched, so the component remains
    // reachable while the dialog is closed.
    RectTransform& root = VRUIBuilder::CreateStretchedRect("VRNetQuitDialog", *canvas);
    auto& dialog = root.GetObject().AddComponent<VRNetQuitDialog>();
    // Build sets the panel reference that the following lines use, so it must come first.
    dialog.Build(*canvas);
    if (Object* panel = dialog.panel.Get()) {
        VRUIAlwaysOnTop::Attach(panel);
        panel->SetActive(false);
    }
    return &dialog;
}

void VRNetQuitDialog::Build(Object& canvas) {
    // A new object takes its parent's layer, so that whatever draws the canvas by layer draws it
    // too.
    auto rect = [](Object& parent, const char* name, Vec2 size, Vec2 at) -> Object& {
        Object& object = Object::Create(name, &parent);
        object.SetLayer(parent.Layer());
        AddRect(object).Place({0.5f, 0.5f}, size, at);
        return object;
    };
    std::shared_ptr<text::Font> font = TextSetting::FindBodyFont(&canvas);
    auto label = [&](Object& parent, const char* name, Vec2 size, Vec2 at,
                     const std::string& content) -> Label& {
        Object& object = rect(parent, name, size, at);
        auto& text = object.AddComponent<Label>();
        text.SetText(content);
        text.SetAlignment(text::HorizontalAlign::Center, text::VerticalAlign::Middle);
        if (font) text.SetFont(font);
        object.AddComponent<TextSetting>();
        return text;
    };

    Object& box = rect(GetObject(), "Panel", {700, 360}, {0, 0});
    box.AddComponent<Image>().color = {0, 0, 0, 0.85f};
    panel = Ref<Object>(box);
    Label& message =
        label(box, "Message", {660, 140}, {0, 80},
              TextUtils::GetTextOrFallback(TextIdMessage, "たいせんをやめて\nタイトルにもどりますか?",
                                           "Leave the match\nand return to the title screen?",
                                           "要结束对战\n并返回标题画面吗?", "要結束對戰\n並返回標題畫面嗎?"));
    message.SetAutoSize(true, 22, 44);

    auto button = [&](const std::string& text, Vec2 at) -> Button& {
        Object& object = rect(box, ("Btn_" + text).c_str(), {260, 90}, at);
        auto& image = object.AddComponent<Image>();
        image.color = {0.25f, 0.25f, 0.25f, 1};
        auto& made = object.AddComponent<Button>();
        made.targetGraphic = Ref<Graphic>(image);
        label(object, "Text", {240, 80}, {0, 0}, text).SetFontSize(40);
        return made;
    };
    // Offsets count from the panel's centre: at x -160 and 160 with a width of 260, the buttons
    // span -290 to -30 and 30 to 290, inside the panel's half width of 350.
    Button& yesButton =
        button(TextUtils::GetTextOrFallback(TextIdYes, "はい", "Yes", "是", "是"), {-160, -100});
    Button& noButton =
        button(TextUtils::GetTextOrFallback(TextIdNo, "いいえ", "No", "否", "否"), {160, -100});
    yes = Ref<Button>(yesButton);
    no = Ref<Button>(noButton);
    // The click handlers run long after Build has returned, so they hold their own copy of the
    // reference instead of its locals, and test it on each click.
    Ref<Object> shown = panel;
    yesButton.onClick.AddListener([shown] {
        if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
        if (Object* p = shown.Get()) p->SetActive(false);
        if (GameManager* manager = GameManager::Instance()) manager->ExitToTitle();
    });
    noButton.onClick.AddListener([shown] {
        if (SystemManager* system = SystemManager::Current()) system->PlayDecideSE();
        if (Object* p = shown.Get()) p->SetActive(false);
    });

    if (!font) {
        // The body font arrives later; every text of the dialog takes it then.
        Ref<VRNetQuitDialog> self(*this);
        // The reference is passed as a parameter, not captured: parameters are copied into the
        // coroutine's frame, while captures would die with this temporary lambda at the first
        // suspension.
        [](Ref<VRNetQuitDialog> dialog) -> Task<> {
            try {
                std::shared_ptr<text::Font> loaded = co_await TextSetting::LoadBodyFontAsync();
                // The dialog may have been destroyed with its scene during the wait.
                if (!dialog || !loaded) co_return;
                for (Label* text : dialog->GetObject().GetComponentsInChildren<Label>(true))
                    text->SetFont(loaded);
            } catch (const std::exception& error) {
                Log::Warning("[VRNetQuitDialog] {}", error.what());
            }
        }(self)
                                               .Forget();
    }
}

void VRNetQuitDialog::Toggle() {
    if (Object* p = panel.Get()) p->SetActive(!p->ActiveSelf());
}

bool VRNetQuitDialog::IsOpen() const {
    const Object* p = panel.Get();
    // Reads the panel's own switch, the same one Toggle flips, whether or not a parent is hidden.
    return p && p->ActiveSelf();
}

}  // namespace qz::vr
