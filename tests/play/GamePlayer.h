// The scripted player: the real game, started as the program starts it, on a stepped clock with no
// window. It moves and clicks a mouse through the same input the desktop feeds, and can take pictures
// of the screen when drawing is on (an offscreen context stands in for the window).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"

namespace qz::engine {
class HeadlessContext;
}

namespace qz::apps {
class GameRenderer;
}

namespace qz::play {

using engine::Vec2;
using engine::Vec3;

class GamePlayer {
public:
    struct Options {
        engine::IVec2 size{1280, 720};
        bool draw = false;  // an offscreen context, for pictures
        double frameSeconds = 1.0 / 60;
    };
    explicit GamePlayer(Options options);
    GamePlayer() : GamePlayer(Options{}) {}
    ~GamePlayer();
    GamePlayer(const GamePlayer&) = delete;
    GamePlayer& operator=(const GamePlayer&) = delete;

    // Loads a scene by name and runs the frame in which it is built.
    void Load(const std::string& scene);
    void Step(int frames = 1);
    void RunFor(double seconds);
    // Steps until `done` holds; false when it did not within `timeoutSeconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double timeoutSeconds);

    // The mouse, in pixels of the screen from its bottom left. Each call takes effect in the next frame.
    void MoveTo(Vec2 at);
    void Press();
    void Release();
    // Press and release over two frames at a point.
    void Click(Vec2 at);
    // Press at `from`, move to `to` over `seconds`, release there.
    void Drag(Vec2 from, Vec2 to, double seconds = 0.4);
    Vec2 MousePosition() const { return mouse; }
    // A key of the keyboard, held from `KeyDown` to `KeyUp`; each takes effect in the next frame.
    void KeyDown(engine::input::Key key);
    void KeyUp(engine::input::Key key);
    // Presses and lets go of a key over two frames.
    void KeyTap(engine::input::Key key);
    // Text typed on the keyboard into whatever has the focus, then Enter; over a few frames.
    void Type(const std::string& text);
    // The mouse wheel, in steps (up positive), over the pointer; takes effect in the next frame.
    void Scroll(Vec2 steps);

    // A game pad, connected at the first call; each call takes effect in the next frame. The stick is the
    // left one, each axis -1 to 1 with up positive, before the pad's dead zone.
    void PadButton(engine::input::GamepadButton button, bool down);
    void PadStick(Vec2 stick);
    // Leans the left stick toward `at` as a thumb would, easing off near it, until the on-screen pointer
    // rests within `tolerance` pixels of it; false when it did not within `timeoutSeconds`.
    bool PadMoveTo(Vec2 at, double timeoutSeconds = 4, float tolerance = 2.5f);
    // Presses and lets go of a pad button over two frames.
    void PadTap(engine::input::GamepadButton button);
    // Where the game's on-screen pointer is (the mouse's place until the application has made one).
    Vec2 PointerPosition() const;

    // Where a point of the world shows on the screen, through the main camera; none behind it.
    std::optional<Vec2> ScreenPoint(const Vec3& world) const;
    engine::IVec2 ScreenSize() const { return options.size; }
    // Writes the last frame drawn as a PNG; false without drawing.
    bool Screenshot(const std::filesystem::path& file);

private:
    Options options;
    Vec2 mouse{0.0f};
    bool padConnected = false;
    std::unique_ptr<engine::HeadlessContext> context;
    std::unique_ptr<apps::GameRenderer> renderer;
};

}  // namespace qz::play
