/*
 * Plays the game from a test by feeding mouse, keyboard and pad events into the process-wide
 * InputSystem and running frames of a fixed length. Calls such as MoveTo, Press or PadStick only
 * post an event, which needs a following Step to act; Click, Drag, KeyTap, Type, PadTap and
 * PadMoveTo do that stepping themselves. Load, RunFor and RunUntil also pass game time through
 * Step, so the wall clock plays no part in their timing.
 */
#include "tests/play/GamePlayer.h"

#include "apps/game/GameSetup.h"
#include "content/Scenes.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "foundation/input/VirtualMouse.h"

namespace qz::play {

using namespace engine;

// The shutdown and the clock reset come first because an earlier player in the process may have
// left state behind. The context is made before the renderer that draws with it. Screen and canvas
// get the same size even without drawing, so pixel positions mean the same in both modes.
GamePlayer::GamePlayer(Options chosen) : options(chosen) {
    FrameLoop::Shutdown();
    Time::Reset();
    apps::RegisterGame();
    apps::RunStartupHooks();
    // The frame loop's shutdown forgets the scenes; a second player in one process (the tour) needs them.
    if (!SceneManager::IsRegistered("GameFree")) content::RegisterScenes();
    if (options.draw) context = std::make_unique<HeadlessContext>(options.size);
    renderer = std::make_unique<apps::GameRenderer>(options.draw);
    RenderTarget::SetScreen(context ? context->Screen().Framebuffer() : 0, options.size);
    Canvas::SetScreenSize(Vec2(options.size));
    auto& input = engine::input::InputSystem::Main();
    input.DeviceConnected(engine::input::Device::Mouse, true);
    input.DeviceConnected(engine::input::Device::Keyboard, true);
    // `mouse` is still zero here, so at 1280x720 this reports a move to 640,360 with that same
    // delta.
    MoveTo(Vec2(options.size) * 0.5f);
}

// Takes things down in reverse: the frame loop stops first, then the renderer goes while its
// context still exists.
GamePlayer::~GamePlayer() {
    FrameLoop::Shutdown();
    renderer.reset();
    context.reset();
}

void GamePlayer::Load(const std::string& scene) {
    SceneManager::Load(scene);
    Step();
}

void GamePlayer::Step(int frames) {
    for (int i = 0; i < frames; ++i) FrameLoop::RunFrame(options.frameSeconds);
}

// Rounds up to whole frames: 0.02 s at 60 frames a second is 1.2 frames and runs 2.
void GamePlayer::RunFor(double seconds) {
    Step(static_cast<int>(std::ceil(seconds / options.frameSeconds)));
}

// Asks before stepping, so a condition that already holds costs no frame. The last call covers the
// frame run after the final check in the loop.
bool GamePlayer::RunUntil(const std::function<bool()>& done, double timeoutSeconds) {
    for (double waited = 0; waited <= timeoutSeconds; waited += options.frameSeconds) {
        if (done()) return true;
        Step();
    }
    return done();
}

// The delta is taken from the last place set here, so `mouse` must be updated after the event, not
// before.
void GamePlayer::MoveTo(Vec2 at) {
    engine::input::InputSystem::Main().MouseMoved(at, at - mouse);
    mouse = at;
}

void GamePlayer::Press() {
    engine::input::InputSystem::Main().MouseButtonChanged(engine::input::MouseButton::Left, true);
}

void GamePlayer::Release() {
    engine::input::InputSystem::Main().MouseButtonChanged(engine::input::MouseButton::Left, false);
}

void GamePlayer::KeyDown(engine::input::Key key) {
    engine::input::InputSystem::Main().KeyChanged(key, true);
}

void GamePlayer::KeyUp(engine::input::Key key) {
    engine::input::InputSystem::Main().KeyChanged(key, false);
}

void GamePlayer::KeyTap(engine::input::Key key) {
    KeyDown(key);
    Step();
    KeyUp(key);
    Step();
}

void GamePlayer::Type(const std::string& text) {
    engine::input::InputSystem::Main().TextEntered(text);
    Step();
    KeyTap(engine::input::Key::Enter);
}

void GamePlayer::Scroll(Vec2 steps) {
    engine::input::InputSystem::Main().MouseScrolled(steps);
}

void GamePlayer::Click(Vec2 at) {
    MoveTo(at);
    Step();
    Press();
    Step();
    Release();
    Step();
}

// The steps around the press let a frame see the pointer at `from` before the button goes down
// there.
void GamePlayer::Drag(Vec2 from, Vec2 to, double seconds) {
    MoveTo(from);
    Step();
    Press();
    Step();
    // Cut to whole frames, at least one: 0.42 s at 60 a second gives 25, and zero seconds jumps in
    // a single frame. The last step has a mix factor of 1, so the release happens at `to`.
    int frames = std::max(1, static_cast<int>(seconds / options.frameSeconds));
    for (int i = 1; i <= frames; ++i) {
        MoveTo(glm::mix(from, to, static_cast<float>(i) / frames));
        Step();
    }
    Release();
    Step();
}

namespace {
constexpr int PadId = 1;
}

void GamePlayer::PadButton(engine::input::GamepadButton button, bool down) {
    auto& input = engine::input::InputSystem::Main();
    if (!padConnected) input.GamepadConnected(PadId, "Test pad", engine::input::GamepadFamily::Xbox);
    padConnected = true;
    input.GamepadButtonChanged(PadId, button, down);
}

void GamePlayer::PadStick(Vec2 stick) {
    auto& input = engine::input::InputSystem::Main();
    if (!padConnected) input.GamepadConnected(PadId, "Test pad", engine::input::GamepadFamily::Xbox);
    padConnected = true;
    input.GamepadAxisMoved(PadId, engine::input::GamepadAxis::LeftX, stick.x);
    input.GamepadAxisMoved(PadId, engine::input::GamepadAxis::LeftY, stick.y);
}

void GamePlayer::PadTap(engine::input::GamepadButton button) {
    PadButton(button, true);
    Step();
    PadButton(button, false);
    Step();
}

// The pad steers the VirtualMouse and leaves `mouse` as it was, so the two can differ after
// PadMoveTo.
Vec2 GamePlayer::PointerPosition() const {
    if (auto* pointer = World::FindFirst<qz::input::VirtualMouse>()) {
        Vec3 p = pointer->Position();
        return {p.x, p.y};
    }
    return mouse;
}

// Steers by feedback, measuring the remaining way anew each frame. Either path through the loop
// runs one frame, which keeps `waited` in step with game time, and every return leaves the stick
// centred.
bool GamePlayer::PadMoveTo(Vec2 at, double timeoutSeconds, float tolerance) {
    for (double waited = 0; waited <= timeoutSeconds; waited += options.frameSeconds) {
        Vec2 delta = at - PointerPosition();
        float distance = glm::length(delta);
        if (distance <= tolerance) {
            PadStick({0, 0});
            Step();
            // The pointer may still move in the frame that centres the stick, so it counts as
            // arrived only if it is near afterwards; otherwise steering resumes.
            if (glm::length(at - PointerPosition()) <= tolerance) return true;
            continue;
        }
        // Full lean far away, easing off over the last 30 pixels; past the pad's dead zone.
        float lean = std::min(1.0f, distance / 30.0f);
        // At 15 pixels the lean is 0.5, which puts `raw` halfway between the dead zone and 1. The
        // distance is above `tolerance` here, so with a tolerance of zero or more the division
        // below is never by zero.
        float raw = engine::input::StickDeadZone + (1.0f - engine::input::StickDeadZone) * lean;
        PadStick(delta / distance * raw);
        Step();
    }
    PadStick({0, 0});
    Step();
    return glm::length(at - PointerPosition()) <= tolerance;
}

// Points outside the screen's edges are still returned; only a missing camera or a depth of zero
// or less gives none.
std::optional<Vec2> GamePlayer::ScreenPoint(const Vec3& world) const {
    Camera* camera = Camera::Main();
    if (!camera) return std::nullopt;
    Vec3 p = camera->WorldToScreenPoint(world);
    if (p.z <= 0) return std::nullopt;
    return Vec2(p.x, p.y);
}

bool GamePlayer::Screenshot(const std::filesystem::path& file) {
    if (!context) return false;
    std::vector<uint8_t> pixels = context->Screen().ReadPixels();
    std::filesystem::create_directories(file.parent_path());
    return PngFile::Write(file, options.size.x, options.size.y, pixels);
}

}  // namespace qz::play
