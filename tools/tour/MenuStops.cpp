// The tour's headset menu stops: the headset's title and each of its menus, seen from the seat with the
// head looking straight at the canvas.
#include <memory>

#include "content/vr/title/TitleVR.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/xr/XrRig.h"
#include "match/GameManager.h"
#include "tests/play/GamePlayer.h"
#include "tests/shell/ShellFixture.h"
#include "tools/tour/SeatedHeadset.h"
#include "tools/tour/Stops.h"
#include "vr/menus/VRAvatarMenu.h"
#include "vr/menus/VRChallengeMenu.h"
#include "vr/menus/VROnlineMenu.h"
#include "vr/menus/VRRankingMenu.h"
#include "vr/menus/VRResultBoard.h"
#include "vr/menus/VRResultPresenter.h"
#include "vr/menus/VRTitle.h"

namespace qz::tour {

using namespace engine;

namespace {

vr::VRTitle& OpenHeadsetTitle(Context& c) {
    StartApplication(c);
    content::RegisterTitleVR();  // the start-up's fresh frame loop forgot the scenes registered before
    c.player.Load(content::TitleVRSceneName);
    vr::VRTitle* title = nullptr;
    c.player.RunUntil(
        [&] {
            title = World::FindFirst<vr::VRTitle>();
            return title && title->IsBuilt();
        },
        10);
    if (!title || !title->IsBuilt()) throw std::runtime_error("the headset's title did not come up");
    c.player.RunFor(1.0);  // seated, the canvas before the eyes and the fade gone
    return *title;
}

// The picture looks through a narrower lens than the headset's, straight at what the menu shows, so
// that a 1280 x 720 picture shows its letters about as sharp as the headset's own screens do.
void LookCloselyAt(Context& c, vr::VRTitle& title) {
    Camera* camera = Camera::Main();
    Canvas* canvas = title.titleCanvas.Get();
    xr::XrRig* rig = xr::XrRig::Current();
    if (!camera || !canvas || !rig) return;
    Bounds shown{Vec3(INFINITY), Vec3(-INFINITY)};
    for (Graphic* graphic : canvas->GetObject().GetComponentsInChildren<Graphic>(false))
        if (const RectTransform* rect = RectOf(graphic->GetObject()); rect && graphic->Enabled())
            for (const Vec3& corner : rect->WorldCorners()) {
                shown.min = glm::min(shown.min, corner);
                shown.max = glm::max(shown.max, corner);
            }
    if (shown.min.x > shown.max.x) return;
    const Vec3 eye = camera->GetTransform().Position();
    const Vec3 toward = shown.Center() - eye;
    const float distance = glm::length(toward);
    const float height = std::max(shown.Size().y, glm::length(Vec2(shown.Size().x, shown.Size().z)) * 9 / 16);
    seated::Headset().head.rotation =
        Math::Inverse(rig->GetTransform().Rotation()) * Math::LookRotation(toward);
    camera->fieldOfView = std::min(60.0f, glm::degrees(2 * std::atan(height * 0.56f / distance)));
    c.player.Step(2);
}

Stop MenuStop(std::string name, std::function<void(Context&, vr::VRTitle&)> visit, bool closeUp = true) {
    return {std::move(name),
            [visit = std::move(visit), closeUp](Context& c) {
                seated::PutOn({640, 720}, Math::Euler(8, 0, 0));
                vr::VRTitle& title = OpenHeadsetTitle(c);
                visit(c, title);
                if (closeUp) LookCloselyAt(c, title);
            },
            {},
            seated::TakeOff};
}

}  // namespace

std::vector<Stop> MenuStops() {
    std::vector<Stop> stops;
    stops.push_back(MenuStop("vr-title", [](Context&, vr::VRTitle&) {}));
    stops.push_back(MenuStop("vr-online", [](Context& c, vr::VRTitle& title) {
        title.OnlineButton()->Click();
        c.player.RunFor(0.5);
    }));
    stops.push_back(MenuStop("vr-keypad", [](Context& c, vr::VRTitle& title) {
        title.OnlineButton()->Click();
        vr::VROnlineMenu& online = *title.OnlineMenu();
        online.ButtonOf(vr::VROnlineMenu::TextIdFriendClient)->Click();
        for (const char* digit : {"0", "4", "2"}) online.Keypad()->Key(digit)->Click();
        c.player.RunFor(0.5);
    }));
    // With the turning preview beside the menu, and the menu close.
    stops.push_back(MenuStop(
        "vr-avatar",
        [](Context& c, vr::VRTitle& title) {
            title.OnlineButton()->Click();
            title.OnlineMenu()->ButtonOf(vr::VROnlineMenu::TextIdAvatarSelect)->Click();
            c.player.RunUntil([&] { return !title.AvatarMenu()->IsLoading(); }, 10);
            c.player.RunFor(1.0);
        },
        false));
    stops.push_back(MenuStop("vr-avatar-close", [](Context& c, vr::VRTitle& title) {
        title.OnlineButton()->Click();
        title.OnlineMenu()->ButtonOf(vr::VROnlineMenu::TextIdAvatarSelect)->Click();
        c.player.RunUntil([&] { return !title.AvatarMenu()->IsLoading(); }, 10);
        c.player.RunFor(1.0);
    }));
    stops.push_back(MenuStop("vr-ranking", [](Context& c, vr::VRTitle& title) {
        title.RankingButton()->Click();
        auto* boards = World::FindFirst<vr::VRRankingMenu>();
        c.player.RunUntil([&] { return boards && !boards->IsLoading(); }, 15);
        c.player.RunFor(0.5);
    }));
    stops.push_back(MenuStop("vr-challenge", [](Context& c, vr::VRTitle& title) {
        title.ChallengeButton()->Click();
        c.player.RunFor(0.5);
    }));
    stops.push_back(MenuStop("vr-settings", [](Context& c, vr::VRTitle& title) {
        title.SettingsButton()->Click();
        c.player.RunFor(1.0);
    }));
    // A score attack left alone to its end: the LED board with the rankings, then the stand on the grill.
    const auto toResult = [](Context& c, vr::VRTitle& title, Quat look) {
        title.ChallengeButton()->Click();
        World::FindFirst<vr::VRChallengeMenu>()->ButtonFor("GameScore")->Click();
        // The two minutes pass in the longest frames the game takes (a tenth of a second of play each);
        // then the board drops frame by frame.
        for (int i = 0; i < 2400 && !(GameManager::Instance() && GameManager::Instance()->IsGameOver()); ++i)
            FrameLoop::RunFrame(0.1);
        c.player.RunUntil(
            [] {
                auto* presenter = World::FindFirst<vr::VRResultPresenter>();
                return presenter && presenter->Board() && presenter->Board()->Landed();
            },
            20);
        seated::Headset().head.rotation = look;
        c.player.RunFor(4.0);  // the rankings arrive and the stand has landed
    };
    stops.push_back(MenuStop(
        "vr-result",
        [toResult](Context& c, vr::VRTitle& title) { toResult(c, title, Math::Euler(-12, 0, 0)); }, false));
    stops.push_back(MenuStop(
        "vr-result-stand",
        [toResult](Context& c, vr::VRTitle& title) { toResult(c, title, Math::Euler(45, 0, 0)); }, false));
    return stops;
}

}  // namespace qz::tour
