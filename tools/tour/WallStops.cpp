// The headset's wall displays as the seated player sees them: a scripted head at the near seat of a
// headset table, turned toward the monitor, the posters and the scoreboard.
#include <memory>

#include "content/table/TableFlat.h"
#include "content/vr/TableVR.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/xr/ScriptedDriver.h"
#include "engine/xr/XrSystem.h"
#include "match/GameManager.h"
#include "shell/menus/Result.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/Stops.h"
#include "vr/menus/VRResultBoard.h"
#include "vr/menus/VRResultPresenter.h"
#include "vr/minigames/ThrowScoreSheet.h"
#include "vr/scene/wall/IVRWallHanger.h"
#include "vr/scene/wall/VRGuideContent.h"
#include "vr/scene/wall/VRWallGuidePoster.h"
#include "vr/scene/wall/VRWallScoreboard.h"

namespace qz::tour {

namespace {

using namespace engine;

xr::ScriptedDriver* head = nullptr;

// A headset table of `scene`, settled: the seat recentred, the posters up.
void OpenHeadsetTable(Context& c, const char* scene) {
    content::UseHeadsetTables();
    auto scripted = std::make_unique<xr::ScriptedDriver>(IVec2{64, 64});
    scripted->renderEyes = false;  // the head camera draws the picture
    scripted->head.position = {0.0f, 1.2f, 0.0f};
    head = scripted.get();
    xr::XrSystem::SetDriver(std::move(scripted));
    StartApplication(c);  // with the headset on, as a headset start
    c.player.Load(scene);
    c.player.RunUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 6);
    c.player.RunFor(2.5);
}

// Turns the head after the recentre: yaw to the right, pitch down, in degrees.
void Look(Context& c, float yaw, float pitch) {
    head->head.rotation = Math::Euler(pitch, yaw, 0);
    c.player.RunFor(0.5);
}

// A dart board's place on the north wall, left of the monitor, for a scoreboard to hang beside.
Transform& StandInBoard() {
    Object& board = Object::Create("DartBoardStandIn");
    board.GetTransform().SetPositionAndRotation({-2.45f, 1.06f, 2.2f}, Math::LookRotation({0, 0, -1}));
    return board.GetTransform();
}

// Stands in for the darts hanger: down in front of the wall to the right of the monitor.
class StandInHanger : public vr::IVRWallHanger {
public:
    bool lowered = false;
    bool IsLowered() const override { return lowered; }
    float Progress() const override { return lowered ? 1.0f : 0.0f; }
    void EnsurePlaced() override {}
    std::vector<std::pair<float, float>> OccludedSpansOnWall(Vec3, Vec3, float) override {
        return {{1.0f, 2.6f}};
    }
    bool Carries(const Object&) const override { return false; }
};

void TakeOffHeadset() {
    vr::IVRWallHanger::SetCurrent(nullptr);
    xr::XrSystem::SetDriver(nullptr);
    content::SetTableAddOn(nullptr);
    head = nullptr;
}

// A stop that opens a headset table of `scene` and looks at it from the seat.
Stop LookStop(std::string name, const char* scene, float yaw, float pitch) {
    return {std::move(name), [scene, yaw, pitch](Context& c) {
                OpenHeadsetTable(c, scene);
                Look(c, yaw, pitch);
            }};
}

// The darts scoreboard of a `throws`-long series, hung beside the stand-in board of the free table.
vr::VRWallScoreboard& ScoreboardBesideBoard(Context& c, int throws) {
    OpenHeadsetTable(c, "GameFree");
    return *vr::VRWallScoreboard::CreateBeside(StandInBoard(), 0.345f, -0.13f,
                                               vr::VRGuideContent::MeatDartsLabel(), throws,
                                               vr::VRWallScoreboard::Side::ViewerRight, Vec3(0.0f));
}

}  // namespace

std::vector<Stop> WallStops() {
    std::vector<Stop> stops = {
        LookStop("vr-wall-board", "GameScore", 0, -4),
        {"vr-wall-board-result",
         [](Context& c) {
             OpenHeadsetTable(c, "GameScore");
             // The result comes up before the seat: the monitor behind it dims.
             World::FindAll<Result>(true).at(0)->Show("highscores", 2480, {30, 12, 6, 28}, false, 42);
             // The board is dark while it drops and lights up once it hangs still.
             c.player.RunUntil(
                 [] {
                     auto* presenter = World::FindFirst<vr::VRResultPresenter>();
                     return presenter && presenter->Board() && presenter->Board()->IsPowered();
                 },
                 20);
             c.player.RunFor(1.0);
             Look(c, 0, -4);
         }},
        LookStop("vr-wall-combo", "GameCombo", 0, -4),
        LookStop("vr-wall-free", "GameFree", 15, -2),
        LookStop("vr-wall-poster", "GameScore", 30, -2),
        {"vr-wall-scoreboard",
         [](Context& c) {
             auto& board = ScoreboardBesideBoard(c, 11);
             vr::ThrowScoreSheet sheet(11);
             sheet.Add("20", 20, false);
             sheet.Add("Double 18", 36, false);
             sheet.Add("BULL", 50, true);
             sheet.Add("Miss", 0, false);
             sheet.Add("7", 7, false);
             board.Refresh(&sheet, true, false, -1, false);
             Look(c, -26, -4);
         }},
        {"vr-wall-scoreboard-close",
         [](Context& c) {
             auto& board = ScoreboardBesideBoard(c, 15);
             vr::ThrowScoreSheet sheet(15);
             for (int i = 0; i < 15; ++i)
                 sheet.Add(i % 4 == 3 ? "JACKPOT" : "Pocket " + std::to_string(i % 5 + 1),
                           i % 4 == 3 ? 1000 : 10 * (i % 5 + 1), i % 4 == 3);
             board.Refresh(&sheet, false, true, -1, false);
             // Stand up and walk to it.
             head->head.position += Vec3(-1.3f, 0.5f, 1.6f);
             Look(c, 0, 0);
         }},
        {"vr-wall-scoreboard-prompt",
         [](Context& c) {
             auto& board = ScoreboardBesideBoard(c, 11);
             vr::ThrowScoreSheet sheet(11);
             board.SetPowered(false);
             board.Refresh(&sheet, false, true, -1, false);
             c.player.RunFor(2.0);  // the prompt scrolls
             Look(c, -26, -4);
         }},
        {"vr-wall-rail",
         [](Context& c) {
             OpenHeadsetTable(c, "GameScore");
             static StandInHanger hanger;
             hanger.lowered = false;
             vr::IVRWallHanger::SetCurrent(&hanger);
             for (vr::VRWallGuidePoster* poster : std::vector(vr::VRWallGuidePoster::Live()))
                 poster->GetObject().Destroy();
             c.player.Step(1);
             vr::VRWallGuidePoster::TryCreate();
             hanger.lowered = true;
             c.player.RunFor(0.9);  // on its way
             Look(c, 0, -3);
         }},
    };
    for (Stop& stop : stops) stop.leave = TakeOffHeadset;
    return stops;
}

}  // namespace qz::tour
