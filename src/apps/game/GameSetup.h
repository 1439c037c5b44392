// What every way of running the game shares, the window and the headless harness alike: the asset
// loaders, the scenes, the renderer and the frame loop's hooks. The program's main and the scripted
// player both start the game through here, so that tests play the game players get.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace qz::engine {
class FrameRenderer;
class ShaderLibrary;
}  // namespace qz::engine

namespace qz::apps {

// Registers the asset loaders and every scene. Idempotent.
void RegisterGame();

// Puts the process-wide state that scenes leave behind back as a fresh start has it (the start-up and
// login of the last game, the match's pause, the pieces' snap override, the panels' back stack, the cached
// cameras, atlas and counts): once before the first scene of each game, and before the application is
// started, so that a second game in one process starts as the first did.
void RunStartupHooks();

// The renderer of one game, drawing into whatever context is current.
class GameRenderer {
public:
    // Without a context the game runs and draws nothing.
    explicit GameRenderer(bool hasContext);
    ~GameRenderer();
    GameRenderer(const GameRenderer&) = delete;
    GameRenderer& operator=(const GameRenderer&) = delete;
    engine::FrameRenderer* Renderer() { return renderer.get(); }

private:
    std::unique_ptr<engine::ShaderLibrary> shaders;
    std::unique_ptr<engine::FrameRenderer> renderer;
    bool hasContext;
    bool announced = false;
    int precompileHook = 0;
};

// The machine's sound device for the game's sounds; without one the game plays on in silence.
class GameSound {
public:
    GameSound();
    ~GameSound();
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;
};

// The scene the game opens with.
std::string FirstScene();

}  // namespace qz::apps
