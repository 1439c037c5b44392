// The single player's figures, drawn offscreen at 1280 x 720 in the real game with its service on this
// machine: the title's frame rate, scene changes, the flat table with 29 pieces and smoke, the longest
// frame of play (the first burn and the first kanji among them) and the peak memory of it all.
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "bench/Figures.h"
#include "bench/FrameClock.h"
#include "content/Scenes.h"
#include "engine/core/Log.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "shell/app/SystemManager.h"
#include "tests/backend/BackendFixture.h"
#include "tests/play/GamePlayer.h"
#include "tests/play/MatchDriver.h"
#include "tests/shell/ShellFixture.h"

namespace qz::bench {

namespace {

using engine::FrameLoop;
using engine::SceneManager;

// The ring places of 29 pieces over the grate, as a player fills it: the middle, then rings of 6, 10
// and 12.
std::vector<engine::Vec3> GratePlaces() {
    std::vector<engine::Vec3> out{{0, Meat::PAN_Y, 0}};
    const std::pair<int, float> rings[] = {{6, 0.048f}, {10, 0.09f}, {12, 0.13f}};
    for (const auto& [count, radius] : rings)
        for (int i = 0; i < count; ++i) {
            const float a =
                engine::Math::Deg2Rad *
                (360.0f * static_cast<float>(i) / static_cast<float>(count) + (count == 10 ? 18.0f : 0.0f));
            out.push_back({radius * std::sin(a), Meat::PAN_Y, radius * std::cos(a)});
        }
    return out;
}

}  // namespace

int RunPlaySection() {
    engine::Log::SetFilter(engine::LogLevel::Error);
    play::GamePlayer player({.size = {1280, 720}, .draw = true});
    // A first start in Japanese: the title's and the table's texts are kanji, drawn for the first time.
    testing::ShellWorld world(true, "ja_JP.UTF-8");
    content::RegisterScenes();
    if (!testing::RunFramesUntil([] {
            (void)SystemManager::CreateIfNeededAsync();
            return SystemManager::IsInitialized();
        }))
        throw std::runtime_error("the start-up did not finish");
    Note("renderer",
         fmt::format("{}, 1280 x 720, offscreen", reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    HoldQuality(2, 1.0f);
    Note("memory after the start-up", MemoryNow());
    FrameClock watch;

    // The title.
    SceneManager::Load("Title");
    watch.Frame("the title's first frame");
    for (int i = 0; i < 120; ++i) watch.Frame("the title");
    const Spread title = FrameRate(watch, "the title");
    Row("title, frames a second (quality 2, scale 1)", "70", Describe(title) + ", " + DrawFigures(),
        title.median >= 70);
    Note("memory at the title", MemoryNow());

    // Scene changes: from the request to the new scene's first frame shown. The frame of the request
    // still draws the old scene and builds the new one at its end; the next one draws the new scene.
    std::vector<double> changes;
    for (int i = 0; i < 3; ++i) {
        for (const char* scene : {"GameFree", "Title"}) {
            const auto start = Clock::now();
            SceneManager::Load(scene);
            FrameLoop::RunFrame(1.0 / 60);
            FrameLoop::RunFrame(1.0 / 60);
            glFinish();
            changes.push_back(Since(start));
            for (int f = 0; f < 30; ++f) watch.Frame(scene);
        }
    }
    const Spread change = SpreadOf(changes);
    Row("scene change, title ⇄ free table, ms to the first frame", "100", Describe(change, 0),
        change.high <= 100);

    // The flat table: 29 pieces laid by the pointer, spread over the grate, every look from raw on.
    SceneManager::Load("GameFree");
    FrameLoop::RunFrame(1.0 / 60);
    watch.Reset();
    for (int i = 0; i < 60; ++i) watch.Frame("the table coming up");
    if (!GameManager::Instance() || !GameManager::Instance()->IsInitialized())
        throw std::runtime_error("the free table did not come up");
    const auto laid = Clock::now();
    {
        // The driver steps the frames itself; the longest of them still counts as play.
        play::MatchDriver driver(player);
        std::vector<Meat*> pieces;
        for (int i = 0; i < 29; ++i) {
            watch.phase = "laying pieces with the pointer";
            if (Meat* meat = driver.Take(i % 3 == 1 ? "Table/Dish_Tongue" : "Table/Dish_Beef"))
                pieces.push_back(meat);
        }
        const std::vector<engine::Vec3> places = GratePlaces();
        for (size_t i = 0; i < pieces.size() && i < places.size(); ++i) {
            engine::Transform& t = pieces[i]->GetTransform();
            t.SetPosition(places[i]);
            t.SetRotation(
                engine::Math::AngleAxis(static_cast<float>((i * 37) % 90) - 45.0f, engine::Math::Up) *
                t.Rotation());
        }
        Note("pieces laid by the pointer", fmt::format("{} in {:.1f} s", pieces.size(), Since(laid) / 1000));
        player.MoveTo({1060, 470});  // the chopsticks wait by the sauce
    }
    for (int i = 0; i < 60; ++i) watch.Frame("the full grate settling");
    const Spread table = FrameRate(watch, "the full grate");
    Row("flat table, 29 pieces and smoke, frames a second (quality 2, scale 1)", "100",
        Describe(table) + ", " + DrawFigures(), table.median >= 100);
    Note("memory at the full table", MemoryNow());

    // Play on until the first piece has burnt, and a little after.
    auto anyBurnt = [] {
        for (Meat* meat : engine::World::FindAll<Meat>())
            if (meat->IsBurnt()) return true;
        return false;
    };
    int frames = 0;
    while (!anyBurnt() && frames++ < 60 * 60) watch.Frame("grilling toward the first burn");
    const bool burnt = anyBurnt();
    for (int i = 0; i < 30; ++i) watch.Frame("the first burn");
    Row("longest frame of single play, ms (the first burn and the first kanji included)", "50",
        fmt::format("{:.1f}, during {}{} ({})", watch.longest, watch.during, burnt ? "" : " (no piece burnt)",
                    watch.longestParts),
        watch.longest <= 50);

    const double peak = PeakResidentMiB();
    Row("peak memory of single play, MiB resident (title, changes, full grate, burning)", "200",
        fmt::format("{:.0f}", peak), peak <= 200);
    ReleaseQuality();
    return 0;
}

}  // namespace qz::bench
