// The online stops: a table of four as its host sees it. The tour's own game hosts it; three guests play
// in processes of their own (this program again, as scripted players), all on a service program started
// for the stop and ended with it.
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>

#include "content/table/TableFlat.h"
#include "engine/core/Log.h"
#include "engine/input/Key.h"
#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "match/GameTimer.h"
#include "match/modes/GameController_Net.h"
#include "online/flat/PCViewPeekController.h"
#include "online/table/OnlineSceneParts.h"
#include "online/table/OnlineStartButton.h"
#include "online/table/Result_Net.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/GamePlayer.h"
#include "tests/play/HeadsetHands.h"
#include "tests/play/OnlinePeer.h"
#include "tests/server/TestClock.h"
#include "tests/shell/ShellFixture.h"
#include "tools/tour/Stops.h"

namespace qz::tour {

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path Program(const char* name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

void Require(bool done, const std::string& what) {
    if (!done) throw std::runtime_error("did not come up: " + what);
}

std::string LocaleOf(const std::string& language) {
    if (language == "ja") return "ja_JP.UTF-8";
    if (language == "zh-Hans") return "zh_CN.UTF-8";
    if (language == "zh-Hant") return "zh_TW.UTF-8";
    return "en_US.UTF-8";
}

class OnlineTour {
public:
    explicit OnlineTour(const Context& c, bool headset = false) {
        port = play::StartServiceProgram(server, folder.Path() / "service");
        Require(port != 0, "the service");
        for (const char* name : {"Hinata", "Ren", "Mika"}) {
            auto& guest = guests.emplace_back(std::make_unique<play::ChildProcess>());
            guest->Exec({Program("korvamel-tour").string(), "--online-peer", std::to_string(port), name,
                         (folder.Path() / name).string()});
            Require(!guest->Expect("^started$", 60).empty(), std::string("the guest ") + name);
        }
        ::setenv("LC_ALL", LocaleOf(c.language).c_str(), 1);
        host = std::make_unique<play::OnlinePeer>(play::OnlinePeerOptions{
            port, folder.Path() / "host", "Sora", 4.0f, true, c.player.ScreenSize(), headset});
        engine::Log::SetConsole(false);
    }
    ~OnlineTour() {
        for (auto& guest : guests) guest->Send("quit");
        host.reset();
        testing::EndApplication();
        ::unsetenv("LC_ALL");
    }

    // Frames the host until `done`, reading what the guests say meanwhile.
    void Until(const std::function<bool()>& done, double seconds, const std::string& what) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            Require(Clock::now() < until, what);
            Frame();
        }
    }
    void For(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) Frame();
    }
    // Frames the host until each guest has said a line matching `pattern` since it was last told.
    void Hear(const std::string& pattern, double seconds = 60) {
        const std::regex wanted(pattern);
        Until(
            [&] {
                for (size_t i = 0; i < guests.size(); ++i) {
                    const std::string said = guests[i]->Seen().substr(toldAt[i]);
                    bool heard = false;
                    for (size_t start = 0, end; !heard && start < said.size(); start = end + 1) {
                        end = said.find('\n', start);
                        if (end == std::string::npos) end = said.size();
                        heard = std::regex_search(said.substr(start, end - start), wanted);
                    }
                    if (!heard) return false;
                }
                return true;
            },
            seconds, "the guests' \"" + pattern + "\"");
    }
    void Tell(const std::string& line) {
        toldAt.resize(guests.size());
        for (size_t i = 0; i < guests.size(); ++i) {
            toldAt[i] = guests[i]->Seen().size();
            guests[i]->Send(line);
        }
    }

    // Hosts a table of `mode` with the three guests seated at it, leaving the table of another mode
    // first; nothing when that table stands already.
    void HostAndSeat(OnlineMode mode, const char* guestMode) {
        if (hosted == mode && host->AtTable()) return;
        if (GameManager* manager = GameManager::Instance(); manager && host->AtTable()) {
            manager->ExitToTitle();
            Until([&] { return host->SceneName() == "Title"; }, 30, "the way back to the title");
            Hear("^scene Title$", 30);
        }
        hosted = mode;
        host->Play(mode);
        Until([&] { return host->AtTable() && !play::TableRoom().empty(); }, 60, "the host's table");
        Tell(fmt::format("play {} {}", guestMode, play::TableRoom()));
        Hear("^ready guest$");
        // Every diner seated with its avatar loaded.
        Until([] { return play::SeatedAvatars() == 4; }, 60, "four seated avatars");
        For(2.0);
    }
    play::OnlinePeer& Host() { return *host; }

private:
    void Frame() {
        host->Frame();
        for (auto& guest : guests) (void)guest->Expect("^\x01$", 0.002);  // keeps their pipes from filling
    }

    server::testing::TempFolder folder;
    play::ChildProcess server;
    uint16_t port = 0;
    std::vector<std::unique_ptr<play::ChildProcess>> guests;
    std::unique_ptr<play::OnlinePeer> host;
    std::vector<size_t> toldAt;
    OnlineMode hosted = OnlineMode::None;
};

std::unique_ptr<OnlineTour> tour;

// Each stop has a table, players and a service of its own; the application an earlier stop left running
// gives way to its host's.
Stop OnlineStop(std::string name, std::function<void(Context&, OnlineTour&)> visit, bool headset = false) {
    Stop stop;
    stop.name = std::move(name);
    stop.visit = [visit, headset](Context& c) {
        EndShellApplication();
        tour = std::make_unique<OnlineTour>(c, headset);
        visit(c, *tour);
    };
    stop.picture = [](const std::filesystem::path& file) { return tour->Host().Player().Screenshot(file); };
    stop.leave = [headset] {
        tour.reset();
        if (headset) content::SetTableAddOn(nullptr);
    };
    return stop;
}

void TapKey(OnlineTour& t, engine::input::Key key) {
    t.Host().Player().KeyDown(key);
    t.For(0.1);
    t.Host().Player().KeyUp(key);
}

}  // namespace

std::vector<Stop> OnlineStops() {
    return {
        OnlineStop("online-table-4p",
                   [](Context&, OnlineTour& t) {
                       t.HostAndSeat(OnlineMode::FreeMulti_Host, "free_client");
                       // The guests grill and eat while the host watches.
                       t.Tell("eat");
                       t.For(3.0);
                   }),
        OnlineStop("online-peek",
                   [](Context&, OnlineTour& t) {
                       t.HostAndSeat(OnlineMode::FreeMulti_Host, "free_client");
                       // Tab once the table's peek listens for it.
                       t.Until(
                           [] {
                               auto* peek = engine::World::FindFirst<PCViewPeekController>();
                               return peek && peek->IsActiveAndEnabled();
                           },
                           30, "the peek's controller");
                       TapKey(t, engine::input::Key::Tab);
                       t.Until([] { return PCViewPeekController::IsPeekActive; }, 10, "the peek");
                       t.For(1.5);
                   }),
        OnlineStop("online-lobby",
                   [](Context&, OnlineTour& t) {
                       // A friend table filled up: the room number, four of four, and the start button.
                       t.HostAndSeat(OnlineMode::Friend_Host, "friend_client");
                   }),
        OnlineStop("online-result",
                   [](Context&, OnlineTour& t) {
                       t.HostAndSeat(OnlineMode::Friend_Host, "friend_client");
                       GameManager* manager = GameManager::Instance();
                       OnlineSceneParts* parts =
                           manager ? manager->GetComponent<OnlineSceneParts>() : nullptr;
                       Require(parts && parts->buttonOnlineStart, "the start button");
                       parts->buttonOnlineStart->uiParam.button->Click();
                       t.Until(
                           [] {
                               return engine::SceneManager::ActiveName() == "GameNet_4p" &&
                                      GameManager::Instance() && GameManager::Instance()->IsInitialized();
                           },
                           60, "the battle");
                       // A piece each, then the clock run down to its last moment.
                       t.Hear("^table GameNet_4p$");
                       t.Tell("eat");
                       t.Hear("^(ate|missed)$", 90);
                       auto* battle =
                           dynamic_cast<GameController_Net*>(GameManager::Instance()->gameController.Get());
                       Require(battle && battle->gameTimer, "the battle's timer");
                       battle->gameTimer->SetTimer(0.5f);
                       t.Until(
                           [] {
                               GameManager* m = GameManager::Instance();
                               OnlineSceneParts* p = m ? m->GetComponent<OnlineSceneParts>() : nullptr;
                               return p && p->result_Net && p->result_Net->IsActive();
                           },
                           60, "the online result");
                       t.For(2.0);
                   }),
        // A headset player hosting the table of four, from the seat: the dishes served within reach, a
        // piece laid on the grate, and the tool over the dish.
        OnlineStop(
            "online-headset-seat",
            [](Context&, OnlineTour& t) {
                t.HostAndSeat(OnlineMode::FreeMulti_Host, "free_client");
                play::HeadsetHands* hands = t.Host().Headset();
                Require(hands && hands->LayOnePiece(), "a piece laid by hand");
                hands->LookAtTheTable(55.0f);
                hands->HoverOverTheDish();
                t.For(1.0);
            },
            true),
    };
}

void FinishOnline() {
    tour.reset();
}

int ServeOnlinePeer(uint16_t port, const std::string& name, const std::filesystem::path& dataDir) {
    play::OnlinePeer peer(play::OnlinePeerOptions{port, dataDir, name});
    engine::Log::SetFilter(engine::LogLevel::Warning);
    return peer.Serve();
}

}  // namespace qz::tour
