// korvamel-tour DIR: plays through the real game with the scripted player, with no display, and writes
// a picture of every screen and mode into DIR, for looking at the game as a player sees it.
//   korvamel-tour DIR [--size WxH] [--language ja|en|zh-Hans|zh-Hant] [--only NAME] [--quality N]
//                     [--scale S]
// The online stops start this program again for each guest of their table, as
//   korvamel-tour --online-peer PORT NAME DIR
// Beside each picture it prints what its frame drew: triangles and draw calls, with the kept picture of
// what stands still drawn again, so the figure is the whole view's; then the same triangles by pass.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

#include "engine/core/Log.h"
#include "engine/core/Version.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "tests/play/GamePlayer.h"
#include "tools/tour/Stops.h"

int main(int argc, char** argv) {
    using namespace qz;
    if (argc == 5 && std::string(argv[1]) == "--online-peer")
        return tour::ServeOnlinePeer(static_cast<uint16_t>(std::stoi(argv[2])), argv[3], argv[4]);
    CLI::App app{"Writes a picture of every screen and mode of Korvamel into a folder.", "korvamel-tour"};
    app.set_version_flag("--version", std::string(engine::ProgramVersion()));
    std::string folder, size = "1280x720", language = "en", only;
    app.add_option("DIR", folder, "Where the pictures go")->required();
    app.add_option("--size", size, "Picture size, WxH");
    app.add_option("--language", language, "ja, en, zh-Hans or zh-Hant");
    app.add_option("--only", only, "Take only the stops whose name contains this");
    int quality = -1;
    float scale = 0;
    app.add_option("--quality", quality, "Quality level 0 to 6 for the pictures")->check(CLI::Range(0, 6));
    app.add_option("--scale", scale, "Render scale 0.1 to 1 for the pictures")->check(CLI::Range(0.1, 1.0));
    CLI11_PARSE(app, argc, argv);

    std::smatch match;
    if (!std::regex_match(size, match, std::regex(R"((\d{2,5})x(\d{2,5}))"))) {
        std::fprintf(stderr, "korvamel-tour: --size must look like 1280x720\n");
        return 2;
    }
    engine::Log::SetFilter(engine::LogLevel::Warning);
    engine::IVec2 pixels{std::stoi(match[1]), std::stoi(match[2])};
    int taken = 0, failed = 0;
    for (const tour::Stop& stop : tour::Stops()) {
        if (!only.empty() && stop.name.find(only) == std::string::npos) continue;
        play::GamePlayer player({.size = pixels, .draw = true});
        tour::Context context{player, language};
        std::filesystem::path file = std::filesystem::path(folder) / (stop.name + ".png");
        try {
            stop.visit(context);
            engine::RenderStats stats;
            if (engine::FrameRenderer* renderer = engine::RenderSystem::Current()) {
                if (quality >= 0) renderer->SetQualityLevel(quality);
                if (scale > 0) renderer->SetRenderScale(scale);
                // Another size for a frame, then back: the kept picture is drawn anew and counted.
                const float kept = renderer->RenderScale();
                renderer->SetRenderScale(kept > 0.6f ? kept - 0.1f : kept + 0.1f);
                player.Step(1);
                renderer->SetRenderScale(kept);
                player.Step(1);
                stats = renderer->Stats();
                // The smoothed kept picture follows a band a frame.
                player.Step(engine::FrameRenderer::KeptBands);
            }
            const bool drawn = stop.picture ? stop.picture(file) : player.Screenshot(file);
            if (stop.leave) stop.leave();
            if (!drawn) throw std::runtime_error("nothing was drawn");
            const auto shadow = static_cast<unsigned long long>(stats.shadowTriangles);
            const auto kept = static_cast<unsigned long long>(stats.keptTriangles);
            std::printf(
                "%s: %llu triangles, %d draw calls (shadow map %llu in %d; kept picture %llu; live %llu)\n",
                file.string().c_str(), static_cast<unsigned long long>(stats.triangles), stats.drawCalls,
                shadow, stats.shadowDrawCalls, kept,
                static_cast<unsigned long long>(stats.triangles) - shadow - kept);
            ++taken;
        } catch (const std::exception& error) {
            if (stop.leave) stop.leave();
            std::fprintf(stderr, "korvamel-tour: %s: %s\n", stop.name.c_str(), error.what());
            ++failed;
        }
    }
    tour::Finish();
    std::printf("%d pictures, %d failed\n", taken, failed);
    return failed == 0 ? 0 : 1;
}
