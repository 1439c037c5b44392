#include "content/table/TableFlat.h"

#include <array>

#include "content/table/CollectionModels.h"
#include "content/table/Room.h"
#include "engine/core/Assets.h"
#include "engine/replication/NetworkObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/cursor/Cursor.h"
#include "match/table/HeatController.h"
#include "match/vr/VRWallColliderInstaller.h"
#include "shell/collection/AtlasManagerKM.h"
#include "shell/util/GameUtils.h"

namespace qz::content {

using namespace engine;

namespace {

const Color Lacquer = Colors::Hex(0x2A1A14), Vermilion = Colors::Hex(0xD8432A), Gold = Colors::Hex(0xE2B04A),
            Ember = Colors::Hex(0xFF7A2A), Ash = Colors::Hex(0x5A4A42);

Image& AddImage(Object& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 position, Color color,
                float radius = 0) {
    Object& object = Object::Create(name, &parent);
    AddRect(object).Place(anchor, size, position);
    auto& image = object.AddComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    return image;
}

Button& AddButton(Object& parent, const char* name, Vec2 position, bool plus) {
    Image& face = AddImage(parent, name, {0.5f, 0.5f}, {110, 110}, position, Vermilion, 55);
    face.outlineWidth = 5;
    face.outlineColor = Gold;
    auto& button = face.GetObject().AddComponent<Button>();
    button.targetGraphic = Ref<Graphic>(face);
    // The sign, drawn as bars: a minus, and a plus with its upright.
    Image& bar = AddImage(face.GetObject(), "Bar", {0.5f, 0.5f}, {56, 14}, {0, 0}, Colors::White, 7);
    bar.raycastTarget = false;
    if (plus)
        AddImage(face.GetObject(), "Upright", {0.5f, 0.5f}, {14, 56}, {0, 0}, Colors::White, 7)
            .raycastTarget = false;
    return button;
}

// The heat dial: minus, five embers that glow up to the level, plus; within 440 x 140.
void AddHeatDial(Object& canvas) {
    Image& panel = AddImage(canvas, "HeatDial", {0, 0}, {440, 140}, {250, 95}, Lacquer, 28);
    panel.outlineWidth = 4;
    panel.outlineColor = Gold;
    Object& dial = panel.GetObject();
    auto& heat = dial.AddComponent<HeatController>();
    heat.uiParam.buttonMinus = Ref<Button>(AddButton(dial, "Button_Minus", {-155, 0}, false));
    heat.uiParam.buttonPlus = Ref<Button>(AddButton(dial, "Button_Plus", {155, 0}, true));
    std::array<Ref<Image>, HeatController::LEVEL_MAX> embers;
    for (int i = 0; i < HeatController::LEVEL_MAX; ++i) {
        Image& ember = AddImage(dial, "Ember", {0.5f, 0.5f}, {30, 30 + 9.0f * static_cast<float>(i)},
                                {-76 + 38.0f * static_cast<float>(i), 0}, Ash, 12);
        ember.raycastTarget = false;
        embers[static_cast<size_t>(i)] = Ref<Image>(ember);
    }
    heat.uiParam.textHeatLevel = [embers](std::string_view level) {
        const int lit = level.empty() ? 0 : level[0] - '0';
        for (int i = 0; i < HeatController::LEVEL_MAX; ++i)
            if (Image* ember = embers[static_cast<size_t>(i)].Get()) ember->color = i < lit ? Ember : Ash;
    };
}

// The player's chosen pair of chopsticks, open or closed, its tips on the pointer and the sticks reaching
// up and right from it. The picture has its tips 8 pixels in from its top left corner; turned a quarter
// round, they point down and left.
Object& BuildCursor(Object* parent) {
    constexpr float Size = 240;
    Object& root = Object::Create("Cursor", parent);
    AddRect(root).Place({0, 0}, {10, 10}, {0, 0}, {0.5f, 0.5f});
    root.AddComponent<net::NetworkObject>();
    auto& cursor = root.AddComponent<Cursor>();
    Object& sticks = Object::Create("Chopsticks", &root);
    auto& picture = sticks.AddComponent<Image>();
    AddRect(sticks).Place({0.5f, 0.5f}, {Size, Size}, {0, 0}, {8.0f / 128, 1 - 8.0f / 128});
    sticks.GetTransform().SetLocalRotation(Math::AngleAxis(90.0f, Math::Forward));
    picture.raycastTarget = false;
    cursor.imageCursor = Ref<Image>(picture);
    cursor.sprites = [](int chopStickId, bool pressed) {
        if (const Sprite* sprite =
                pressed ? GameUtils::GetSpriteClick(chopStickId) : GameUtils::GetSpriteNeutral(chopStickId))
            return *sprite;
        // Without the shared atlas (a table built on its own) the picture is read here.
        std::optional<Sprite> read = AtlasManagerKM::LoadPointerPicture(
            pressed ? GameUtils::SpriteClickName(chopStickId) : GameUtils::SpriteNeutralName(chopStickId));
        return read.value_or(Sprite{});
    };
    picture.sprite = cursor.sprites(0, false);
    return root;
}

std::function<void(TableBase&)>& InstalledAddOn() {
    static std::function<void(TableBase&)> addOn;
    return addOn;
}

}  // namespace

void SetTableAddOn(std::function<void(TableBase&)> addOn) {
    InstalledAddOn() = std::move(addOn);
}

void BuildTableAddOn(TableBase& base) {
    if (InstalledAddOn())
        InstalledAddOn()(base);
    else
        BuildTableFlat(base);
}

void RegisterCursorTemplate() {
    Template::Register(CursorTemplateAddress, [](Object* parent) -> Object& { return BuildCursor(parent); });
}

void BuildTableFlat(TableBase& base) {
    // The restaurant round the table: its floor, chairs and the far tables show past the table's edge.
    // Its walls, floor and ceiling get their colliders in both presentations, since a flat host flies the
    // throws of its headset guests; the flat pointer's rays never see their layer.
    AddRoom();
    vr::VRWallColliderInstaller::Install();
    Object& canvasObject = Object::Create("Canvas");
    canvasObject.SetLayer(5);
    canvasObject.AddComponent<Canvas>();
    AddHeatDial(canvasObject);
    Object& cursorRoot = Object::Create("CursorRoot", &canvasObject);
    cursorRoot.SetTag("cursor_root");
    AddRect(cursorRoot).Stretch();

    Object::Create("EventSystem").AddComponent<EventSystem>();
    AddCollectionPlaces(base);
    base.manager->cursorTemplate = Assets::LoadNow(CursorTemplateAddress).Result<Template>();
}

}  // namespace qz::content
