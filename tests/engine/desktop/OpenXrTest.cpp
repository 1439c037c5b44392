// The headset driver against a runtime of our own, through the system's OpenXR loader and its
// core-validation layer, in a real window on a private X server.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/desktop/DesktopError.h"
#include "engine/desktop/DesktopPlatform.h"
#include "engine/desktop/OpenXrDriver.h"
#include "engine/desktop/OpenXrGlx.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QuadMesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "engine/xr/XrRig.h"
#include "engine/xr/XrSystem.h"
#include "tests/engine/desktop/TestDisplay.h"
#include "tests/engine/desktop/runtime/TestRuntime.h"

namespace qz::engine::desktop {
namespace {

using testing::ScopedEnv;
using testing::XvfbDisplay;
using xr::Hand;
using xr::XrSystem;

namespace fs = std::filesystem;

// The runtime's controls, reached in the library the loader opens.
struct Controls {
    // Opening a library that is already loaded from the same path gives the same copy, so the
    // tests and the OpenXR loader share one set of runtime state. It is declared first because the
    // members below look their functions up in it.
    void* library = dlopen(KORVAMEL_TEST_XR_RUNTIME, RTLD_NOW);
    template <class F>
    F* Get(const char* name) const {
        // Nothing checks F against the exported function, so the two signatures have to be kept in
        // step by hand.
        return reinterpret_cast<F*>(library ? dlsym(library, name) : nullptr);
    }
    // Tests write the script to say what the headset and hands do, and read the report to see what
    // the driver asked of the runtime. Both live inside the library.
    TestRuntimeScript& script = *Get<TestRuntimeScript*()>("TestRuntime_Script")();
    const TestRuntimeReport& report = *Get<const TestRuntimeReport*()>("TestRuntime_Report")();
    void (*setFocused)(int) = Get<void(int)>("TestRuntime_SetFocused");
    void (*requestExit)() = Get<void()>("TestRuntime_RequestExit");
    void (*loseSession)() = Get<void()>("TestRuntime_LoseSession");
    void (*recenter)() = Get<void()>("TestRuntime_RecenterLocal");
    void (*reset)() = Get<void()>("TestRuntime_Reset");
};

// Gives the whole file as text; a file that cannot be opened reads as empty.
std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OpenXrTest : public ::testing::Test {
protected:
    // Brings up everything a session needs, in order: the X server, the runtime's manifest, the
    // environment that points the loader to it, then the window with its OpenGL context. Variables
    // must be set before the first OpenXR call of a test, since the loader reads them then.
    void SetUp() override {
        // A skip still runs TearDown, which is why that checks whether a folder was ever named.
        if (!x.Started()) GTEST_SKIP() << "no X server for window tests: " << x.Error();
        folder = fs::temp_directory_path() / ("korvamel-openxr-" + std::to_string(getpid()));
        fs::create_directories(folder);
        // The manifest tells the loader which library to open as the runtime. The stream is a
        // temporary, so the file is closed and complete at the end of the statement.
        std::ofstream(folder / "runtime.json")
            << R"({"file_format_version": "1.0.0", "runtime": {"name": "test", "library_path": ")"
            << KORVAMEL_TEST_XR_RUNTIME << "\"}}\n";
        // Takes the place of whatever runtime the machine has set up.
        env.emplace_back("XR_RUNTIME_JSON", (folder / "runtime.json").string());
        env.emplace_back("XR_ENABLE_API_LAYERS", "XR_APILAYER_LUNARG_core_validation");
        env.emplace_back("XR_CORE_VALIDATION_EXPORT_TYPE", "text");
        env.emplace_back("XR_CORE_VALIDATION_FILE_NAME", ValidationLog().string());
        ASSERT_NE(rt.library, nullptr) << dlerror();
        // The library stays loaded from one test to the next, so its script and report still hold
        // the last test's values.
        rt.reset();
        // Held in an optional so that it is built here, after the environment is set, and not
        // together with the fixture.
        platform.emplace(DesktopOptions{.title = "Headset mirror", .size = {320, 240}, .vsync = false},
                         input);
        ASSERT_TRUE(platform->HasOpenGL());
        RenderTarget::SetScreen(0, platform->DrawableSize());
    }

    // The driver goes before the platform, because its session uses the platform's window and
    // OpenGL context.
    void TearDown() override {
        XrSystem::SetDriver(nullptr);
        platform.reset();
        if (!folder.empty()) fs::remove_all(folder);
    }

    fs::path ValidationLog() const { return folder / "validation.txt"; }
    // What the validation layer said, minus the lines that only list what it checks.
    std::string ValidationErrors() const {
        std::istringstream lines(Read(ValidationLog()));
        std::string line, errors;
        // Lines are picked by content: "rror" matches both "Error" and "error", and VUID marks the
        // ids of the specification's rules.
        while (std::getline(lines, line))
            if (line.find("VUID") != std::string::npos || line.find("ERROR") != std::string::npos ||
                line.find("rror") != std::string::npos)
                errors += line + "\n";
        return errors;
    }

    // Opens the driver, makes it the current one and starts recording focus and origin changes.
    // Open throws when it fails, so callers wrap this in ASSERT_NO_THROW. The records are not
    // emptied when it is called again.
    void Start() {
        XrSystem::SetDriver(OpenXrDriver::Open("Korvamel"));
        focus = XrSystem::FocusChanged().Scoped([this](bool focused) { focusChanges.push_back(focused); });
        origin = XrSystem::OriginChanged().Scoped([this] { ++originChanges; });
    }

    // One frame as the game runs it: poses and buttons in, each eye drawn in its own colour, shown.
    void Frame() {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(platform->PumpEvents());
        XrSystem::Step();
        const xr::XrFrame& frame = XrSystem::Frame();
        if (frame.shouldRender) {
            for (size_t e = 0; e < frame.eyes.size(); ++e) {
                const xr::EyeView& eye = frame.eyes[e];
                // The eye's texture may be a different swapchain image in the next frame, so the
                // framebuffer is made for this one frame and dropped again.
                GLuint framebuffer = 0;
                glGenFramebuffers(1, &framebuffer);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       eye.target.externalTexture, 0);
                glViewport(0, 0, eye.size.x, eye.size.y);
                // Left red, right blue: a swapped or repeated eye shows at once in the colours
                // read back.
                glClearColor(e == 0 ? 1.0f : 0.0f, 0, e == 0 ? 0.0f : 1.0f, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glDeleteFramebuffers(1, &framebuffer);
            }
        }
    }
    // Ends the frame that is open (the mirror is drawn then) and reads the window's centre.
    uint32_t MirrorCentre() {
        XrSystem::Driver()->EndFrame();
        unsigned char rgba[4] = {};
        IVec2 size = platform->DrawableSize();
        // The window is framebuffer 0, and the mirror has to be read from there and not from an
        // eye's image.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(size.x / 2, size.y / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Packed with red in the top byte, as the runtime reports its eye colours: opaque red is
        // 0xFF0000FF, opaque blue 0x0000FFFF.
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }
    // Runs a frame before each look at the condition, so at least one frame passes even if it held
    // already. Gives false when the limit runs out, so a state that is not reached fails the test
    // instead of hanging it.
    bool FramesUntil(auto&& condition, int limit = 20) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (condition()) return true;
        }
        return false;
    }

    // Declared first: the X server is up before the other members and is destroyed after them.
    XvfbDisplay x{{640, 480}};
    fs::path folder;
    // A deque adds at its end without moving the elements it has, so each ScopedEnv stays where it
    // was built.
    std::deque<ScopedEnv> env;
    Controls rt;
    input::InputSystem input;
    std::optional<DesktopPlatform> platform;
    std::vector<bool> focusChanges;
    int originChanges = 0;
    // Their callbacks use this fixture; as the last members they are the first to be destroyed.
    Subscription focus, origin;
};

// Copies the values into a plain array of the runtime's script. The array must have room for all
// of them, as its length is not known here.
void Set(float* out, std::initializer_list<float> values) {
    std::copy(values.begin(), values.end(), out);
}

Vec3 Forward(const Quat& q) {
    return q * Math::Forward;
}

// Compares by the distance between the two points, so 0.1 mm is the limit for the whole vector and
// not for each component.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_LT(glm::length(actual - expected), 1e-4f)
        << what << ": " << actual.x << ", " << actual.y << ", " << actual.z;
}

TEST_F(OpenXrTest, PlaysAWholeSessionWithoutAValidationError) {
    // A quaternion holds the sine and cosine of half the angle, so a turn of 30 degrees is written
    // with 15. About the upward axis of OpenXR's right-handed frame a positive turn goes left.
    const float s30 = std::sin(15.0f * Math::Deg2Rad), c30 = std::cos(15.0f * Math::Deg2Rad);
    // The head 1.2 m up, turned 30 degrees to the left; the right hand ahead and right, turned right.
    Set(rt.script.headPosition, {0.1f, 1.2f, 0.05f});
    Set(rt.script.headOrientation, {0, s30, 0, c30});
    TestRuntimeHand& right = rt.script.hands[1];
    Set(right.gripPosition, {0.2f, 1.0f, -0.4f});
    // Half of 90 degrees has sine and cosine sqrt(0.5), and the minus makes it a quarter turn to
    // the right.
    Set(right.gripOrientation, {0, -std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    Set(right.aimPosition, {0.2f, 1.0f, -0.45f});
    Set(right.linearVelocity, {1, 0, -2});
    Set(right.angularVelocity, {0.5f, 0.25f, 3});
    // The two pulls lie on either side of the point where a pull counts as a press: 0.8 must press
    // the grip button, 0.3 must leave the trigger button up.
    right.squeeze = 0.8f;
    right.trigger = 0.3f;
    right.lowerButton = 1;
    TestRuntimeHand& left = rt.script.hands[0];
    left.menu = 1;
    Set(left.thumbstick, {0.5f, -0.25f});
    left.thumbstickClick = 1;

    ASSERT_NO_THROW(Start());
    EXPECT_EQ(XrSystem::DeviceName(), "Test Headset");
    EXPECT_EQ(rt.report.suggestedProfiles, 3) << rt.report.lastRefusal;
    ASSERT_TRUE(FramesUntil([] { return XrSystem::Driver()->State() == xr::SessionState::Focused; }));
    EXPECT_EQ(focusChanges, std::vector<bool>{true});
    EXPECT_EQ(static_cast<OpenXrDriver*>(XrSystem::Driver())->ControllerProfile(),
              "/interaction_profiles/oculus/touch_controller");

    // Poses come over into our left-handed frame: z flips, and the head still looks left of ahead.
    Frame();
    const xr::XrFrame& frame = XrSystem::Frame();
    EXPECT_TRUE(frame.head.tracked);
    ExpectNear(frame.head.pose.position, {0.1f, 1.2f, -0.05f}, "head");
    // Turned left by 30 degrees, ahead is x = -sin 30 = -0.5 and z = cos 30 = sqrt(0.75).
    ExpectNear(Forward(frame.head.pose.rotation), {-0.5f, 0, std::sqrt(0.75f)}, "head forward");
    const xr::HandState& hand = XrSystem::GetHand(Hand::Right);
    EXPECT_TRUE(hand.tracked && hand.valid);
    ExpectNear(hand.pose.position, {0.2f, 1.0f, 0.4f}, "hand");
    ExpectNear(Forward(hand.pose.rotation), {1, 0, 0}, "hand forward");
    ExpectNear(hand.aim.position, {0.2f, 1.0f, 0.45f}, "aim");
    ExpectNear(hand.velocity, {1, 0, 2}, "velocity");
    // A spin does not mirror like a movement. When z flips, the turns about x and y change sign
    // and the one about z stays, so (0.5, 0.25, 3) becomes (-0.5, -0.25, 3), while the velocity
    // above changes only its z.
    ExpectNear(hand.angularVelocity, {-0.5f, -0.25f, 3}, "angular velocity");
    EXPECT_FLOAT_EQ(hand.grip, 0.8f);
    EXPECT_FLOAT_EQ(hand.trigger, 0.3f);
    EXPECT_TRUE(hand.gripButton.IsPressed());
    EXPECT_FALSE(hand.triggerButton.IsPressed());
    EXPECT_TRUE(hand.primaryButton.IsPressed());
    EXPECT_FALSE(hand.secondaryButton.IsPressed());
    const xr::HandState& other = XrSystem::GetHand(Hand::Left);
    EXPECT_TRUE(other.menuButton.IsPressed());
    EXPECT_TRUE(other.stickButton.IsPressed());
    EXPECT_EQ(other.stick, Vec2(0.5f, -0.25f));

    // Both eyes, a head's width apart, each with its own field of view and image.
    ASSERT_TRUE(frame.shouldRender);
    ASSERT_EQ(frame.eyes.size(), 2u);
    // The head is turned, so the 6.4 cm between the eyes is measured along the head's own right
    // and not along the world's x.
    Vec3 headRight = frame.head.pose.rotation * Math::Right;
    EXPECT_NEAR(glm::dot(frame.eyes[1].pose.position - frame.eyes[0].pose.position, headRight), 0.064f,
                1e-4f);
    // Fields of view come as angles from the runtime and are kept as tangents. The outer side of
    // each eye is the wide one, 0.9 radians.
    EXPECT_FLOAT_EQ(frame.eyes[0].tanLeft, std::tan(-0.9f));
    EXPECT_FLOAT_EQ(frame.eyes[1].tanRight, std::tan(0.9f));
    EXPECT_FLOAT_EQ(frame.eyes[0].tanUp, std::tan(0.8f));
    EXPECT_EQ(frame.eyes[0].size, IVec2(256, 256));
    EXPECT_NE(frame.eyes[0].target.externalTexture, frame.eyes[1].target.externalTexture);
    // This call also ends the frame, which hands the eye images to the runtime, so the reported
    // colours are looked at after it.
    EXPECT_EQ(MirrorCentre(), 0xFF0000FFu) << "the window mirrors the left eye";
    EXPECT_EQ(rt.report.eyeColour[0], 0xFF0000FFu);
    EXPECT_EQ(rt.report.eyeColour[1], 0x0000FFFFu);
    EXPECT_GE(rt.report.framesWithImages, 1);

    XrSystem::SendHaptic(Hand::Right, 0.3f, 0.05f);
    EXPECT_EQ(rt.report.hapticPulses[1], 1);
    EXPECT_EQ(rt.report.hapticPulses[0], 0);
    EXPECT_FLOAT_EQ(rt.report.hapticAmplitude[1], 0.3f);
    // 0.05 s is 50,000,000 ns.
    EXPECT_EQ(rt.report.hapticNanoseconds[1], 50'000'000);

    // Recentring from the game: the seat starts at the head, facing where it faces.
    XrSystem::Recenter();
    // The event comes with the call itself; the poses follow in the next frame.
    EXPECT_EQ(originChanges, 1);
    Frame();
    ExpectNear(XrSystem::Head().pose.position, {0, 0, 0}, "head after recentring");
    ExpectNear(Forward(XrSystem::Head().pose.rotation), Math::Forward, "head forward after recentring");
    // ... and from the runtime's own menu, which the game hears of as well.
    rt.recenter();
    Frame();
    // The runtime's own recentring is learnt by polling, so it takes a frame to arrive. It also
    // undoes the game's: the head reads its scripted place again.
    EXPECT_EQ(originChanges, 2);
    ExpectNear(XrSystem::Head().pose.position, {0.1f, 1.2f, -0.05f}, "head after the runtime recentred");

    // The system menu takes focus: the buttons let go, the images go on.
    rt.setFocused(0);
    Frame();
    EXPECT_EQ(XrSystem::Driver()->State(), xr::SessionState::Visible);
    EXPECT_EQ(focusChanges, (std::vector<bool>{true, false}));
    // The frame above brought the change of focus; the buttons are looked at one frame later.
    Frame();
    EXPECT_FALSE(XrSystem::GetHand(Hand::Right).gripButton.IsPressed());
    EXPECT_TRUE(XrSystem::Frame().shouldRender);
    rt.setFocused(1);
    Frame();
    EXPECT_EQ(focusChanges, (std::vector<bool>{true, false, true}));

    // The player quits from the runtime: the session stops, ends, and the game hears that it is over.
    rt.requestExit();
    EXPECT_TRUE(FramesUntil([] { return !XrSystem::IsRunning(); }));
    // One session begun and ended, and as many frames ended as begun, show that the shutdown left
    // nothing open in the runtime.
    EXPECT_EQ(rt.report.sessionsBegun, 1);
    EXPECT_EQ(rt.report.sessionsEnded, 1);
    EXPECT_EQ(rt.report.framesBegun, rt.report.framesEnded);
    // Closed before the log is read, so that what the layer says about the closing calls counts
    // too.
    XrSystem::SetDriver(nullptr);

    EXPECT_STREQ(rt.report.lastRefusal, "");
    EXPECT_EQ(ValidationErrors(), "");
}

// The shaders baked beside the test program.
fs::path ShaderFolder() {
    // Goes up two levels from the program: /build/tests/run would give /build/assets/shaders.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets" / "shaders";
}

TEST_F(OpenXrTest, TheRigsCameraDrawsTheSceneIntoEachEyeFromItsOwnPlace) {
    // The frame loop and the clock are shared by the whole process, so what earlier tests left in
    // them is dropped first.
    FrameLoop::Shutdown();
    Time::Reset();
    Set(rt.script.headPosition, {0, 1.2f, 0});
    ASSERT_NO_THROW(Start());
    RenderSystem::Start(ShaderFolder());

    // A thin red bar 1 m ahead, on the line through the middle of the left eye's picture. The eyes'
    // pictures are centred a little outward (their fields of view are wider on the outer side), so the
    // right eye's middle misses it.
    xr::XrRig::Create();
    // Black and opaque, so an eye that misses the bar reads 0x000000FF.
    Camera::Main()->backgroundColor = {0, 0, 0, 1};
    // Halfway between the tangents of the left eye's two sides: (-1.260 + 0.932) / 2 is about
    // -0.164, so the middle of its picture points 16.4 cm to the left at 1 m.
    float middle = (std::tan(-0.9f) + std::tan(0.75f)) / 2;
    MeshData quad;
    QuadMesh::AddRect(quad, {-0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0, 1, 1}, {1, 1, 1, 1});
    QuadMesh::Finish(quad);
    Object& bar = Object::Create("Bar");
    // The left eye sits at x = -0.032, so the bar goes to -0.032 - 0.164 = -0.196. The middle of
    // the right eye's picture meets that depth at about +0.196, far outside a bar 4 cm wide.
    bar.GetTransform().SetPosition({-0.032f + middle * 1.0f, 1.2f, 1.0f});
    bar.GetTransform().SetLocalScale({0.04f, 1, 1});
    auto& renderer = bar.AddComponent<MeshRenderer>();
    renderer.mesh = Mesh::Create(quad);
    auto material = Material::Create("unlit");
    material->SetColor({1, 0, 0, 1});
    renderer.materials = {material};

    // Here the engine's own loop runs the frame, in place of the fixture's Frame that paints plain
    // colours. It stops after two frames with images, or after ten tries if they do not come.
    for (int i = 0; i < 10 && rt.report.framesWithImages < 2; ++i) {
        ASSERT_TRUE(platform->PumpEvents());
        FrameLoop::RunFrame(1.0 / 72);
        platform->Present();
    }
    ASSERT_GE(rt.report.framesWithImages, 2);
    EXPECT_EQ(rt.report.eyeColour[0], 0xFF0000FFu) << "the left eye sees the bar in its middle";
    EXPECT_EQ(rt.report.eyeColour[1], 0x000000FFu) << "the right eye, 6.4 cm to the right, does not";

    // The renderer stops while the driver and the OpenGL context are still there, and the log is
    // read once all are closed.
    RenderSystem::Stop();
    XrSystem::SetDriver(nullptr);
    FrameLoop::Shutdown();
    EXPECT_EQ(ValidationErrors(), "");
}

TEST_F(OpenXrTest, TheValidationLayerReportsMisuseIntoItsLog) {
    // Shows that the check above can fail: a call with a wrong structure type lands in the log.
    XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
    std::snprintf(info.applicationInfo.applicationName, sizeof info.applicationInfo.applicationName, "probe");
    info.applicationInfo.apiVersion = XR_CURRENT_API_VERSION;
    XrInstance instance = XR_NULL_HANDLE;
    // This test calls the loader directly; the environment from SetUp still brings in the runtime
    // and the validation layer.
    ASSERT_EQ(xrCreateInstance(&info, &instance), XR_SUCCESS);
    // The type tag belongs to another structure, and this is the only thing wrong with the call.
    XrSystemGetInfo wrong{XR_TYPE_SESSION_CREATE_INFO};
    wrong.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    EXPECT_NE(xrGetSystem(instance, &wrong, &system), XR_SUCCESS);
    xrDestroyInstance(instance);
    EXPECT_NE(ValidationErrors(), "");
}

TEST_F(OpenXrTest, EachControllerFamilyReachesTheSameButtons) {
    struct Case {
        const char* profile;
        bool trigger, primary, menu;  // what the family can report
    };
    // The simple controller has a select button and a menu button but nothing like a lower face
    // button, so primary stays up although the script holds it down.
    for (const Case& c : {Case{"/interaction_profiles/valve/index_controller", true, true, true},
                          Case{"/interaction_profiles/khr/simple_controller", true, false, true}}) {
        SCOPED_TRACE(c.profile);
        // Comes before Start in each pass: the report would otherwise still count the last pass's
        // haptic pulse, and the script would keep its settings.
        rt.reset();
        std::snprintf(rt.script.profile, sizeof rt.script.profile, "%s", c.profile);
        for (TestRuntimeHand& h : rt.script.hands) {
            h.trigger = 1;
            h.lowerButton = 1;
            h.menu = 1;
        }
        ASSERT_NO_THROW(Start());
        ASSERT_TRUE(FramesUntil([] { return XrSystem::Driver()->State() == xr::SessionState::Focused; }));
        // One more frame, so that the buttons are read in a session that already has focus.
        Frame();
        const xr::HandState& hand = XrSystem::GetHand(Hand::Right);
        EXPECT_EQ(hand.triggerButton.IsPressed(), c.trigger);
        EXPECT_EQ(hand.primaryButton.IsPressed(), c.primary);
        EXPECT_EQ(hand.menuButton.IsPressed(), c.menu);
        XrSystem::SendHaptic(Hand::Left, 1, 0.1f);
        EXPECT_EQ(rt.report.hapticPulses[0], 1);
        // Closing the driver lets the next pass open a new session with another controller.
        XrSystem::SetDriver(nullptr);
    }
    EXPECT_EQ(ValidationErrors(), "");
}

TEST_F(OpenXrTest, ALostSessionEndsTheHeadsetGame) {
    ASSERT_NO_THROW(Start());
    ASSERT_TRUE(FramesUntil([] { return XrSystem::Driver()->State() == xr::SessionState::Focused; }));
    rt.loseSession();
    // Three frames and not the usual twenty: a lost session has to be noticed promptly.
    EXPECT_TRUE(FramesUntil([] { return !XrSystem::IsRunning(); }, 3));
    XrSystem::SetDriver(nullptr);
    EXPECT_EQ(ValidationErrors(), "");
}

TEST_F(OpenXrTest, FailsWithAReasonWithoutRuntimeHeadsetOrContext) {
    {
        // Lasts only for this block; the cases below need the runtime to be found again.
        ScopedEnv none("XR_RUNTIME_JSON", (folder / "missing.json").string());
        try {
            OpenXrDriver::Open("Korvamel");
            // Reached only if Open did not throw. ADD_FAILURE records it and lets the remaining
            // cases run.
            ADD_FAILURE() << "opened without a runtime";
        } catch (const DesktopError& e) {
            EXPECT_NE(std::string(e.what()).find("no OpenXR runtime"), std::string::npos) << e.what();
        }
    }
    rt.script.headsetConnected = 0;
    try {
        OpenXrDriver::Open("Korvamel");
        ADD_FAILURE() << "opened without a headset";
    } catch (const DesktopError& e) {
        EXPECT_NE(std::string(e.what()).find("sees no headset"), std::string::npos) << e.what();
    }
    // The headset is put back so that the missing context is the only reason left for the next
    // failure.
    rt.script.headsetConnected = 1;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    // Takes the context away from this thread without destroying it; it is made current again at
    // the end, since the platform still needs it when it closes.
    SDL_GL_MakeCurrent(window, nullptr);
    try {
        OpenXrDriver::Open("Korvamel");
        ADD_FAILURE() << "opened without an OpenGL context";
    } catch (const DesktopError& e) {
        EXPECT_NE(std::string(e.what()).find("GLX"), std::string::npos) << e.what();
    }
    SDL_GL_MakeCurrent(window, context);
}

// The runtime refuses what real runtimes refuse and the validation layer lets through; without that the
// driver's test could pass over faults a headset would show.
class RuntimeStrictness : public OpenXrTest {
protected:
    // A null handle means that nothing was created, and TearDown skips it.
    XrInstance instance = XR_NULL_HANDLE;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    XrSession session = XR_NULL_HANDLE;

    void TearDown() override {
        // Child before parent, and both before the base class takes away the window and context
        // that the session was made with.
        if (session) xrDestroySession(session);
        if (instance) xrDestroyInstance(instance);
        OpenXrTest::TearDown();
    }

    // Makes an instance and finds the headset, without the driver. The OpenGL extension has to be
    // enabled here, or neither its requirements function nor an OpenGL session is available.
    void Begin() {
        const char* extensions[] = {"XR_KHR_opengl_enable"};
        XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
        std::snprintf(info.applicationInfo.applicationName, sizeof info.applicationInfo.applicationName,
                      "probe");
        info.applicationInfo.apiVersion = XR_CURRENT_API_VERSION;
        info.enabledExtensionCount = 1;
        info.enabledExtensionNames = extensions;
        ASSERT_EQ(xrCreateInstance(&info, &instance), XR_SUCCESS);
        XrSystemGetInfo get{XR_TYPE_SYSTEM_GET_INFO};
        get.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
        ASSERT_EQ(xrGetSystem(instance, &get, &system), XR_SUCCESS);
    }
    void AskRequirements() {
        PFN_xrVoidFunction function = nullptr;
        // An extension's function is fetched through the instance, because the loader does not
        // export it under its name.
        ASSERT_EQ(xrGetInstanceProcAddr(instance, "xrGetOpenGLGraphicsRequirementsKHR", &function),
                  XR_SUCCESS);
        XrGraphicsRequirementsOpenGLKHR requirements{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
        // The answer is not used. What counts is that the call was made, because the runtime
        // refuses a session without it.
        ASSERT_EQ(reinterpret_cast<PFN_xrGetOpenGLGraphicsRequirementsKHR>(function)(instance, system,
                                                                                     &requirements),
                  XR_SUCCESS);
    }
    // The window's binding, with its display taken away when asked.
    XrResult CreateSession(bool withDisplay = true) {
        // Kept in a local so that the binding is still alive while it is copied.
        std::shared_ptr<const void> binding = CurrentGlxBinding();
        // The Xlib binding's layout, without Xlib's types.
        struct View {
            // The fields must keep the order and sizes of the real binding, because the copy below
            // goes byte by byte.
            XrStructureType type;
            const void* next;
            void* display;
            uint32_t visual;
            void* config;
            unsigned long drawable;
            void* context;
        } copy;
        std::memcpy(&copy, binding.get(), sizeof copy);
        // Only the copy loses its display, so the driver's own binding stays whole.
        if (!withDisplay) copy.display = nullptr;
        XrSessionCreateInfo info{XR_TYPE_SESSION_CREATE_INFO};
        info.next = &copy;
        info.systemId = system;
        // The handle lands in the fixture's session, which TearDown destroys.
        return xrCreateSession(instance, &info, &session);
    }
    // Takes a new session to the running state. A session may begin only once the runtime has said
    // it is ready, so both state events are read first.
    void Run() {
        ASSERT_EQ(CreateSession(), XR_SUCCESS);
        for (int i = 0; i < 2; ++i) {  // idle, then ready
            XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
            ASSERT_EQ(xrPollEvent(instance, &event), XR_SUCCESS);
        }
        XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
        begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
        ASSERT_EQ(xrBeginSession(session, &begin), XR_SUCCESS);
    }
    // A frame end without layers: the count stays zero from the initialiser, so no image is shown
    // and a refusal cannot come from a layer's contents.
    XrFrameEndInfo EndInfo(XrTime time) {
        XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
        end.displayTime = time;
        end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
        return end;
    }
};

TEST_F(RuntimeStrictness, RefusesASessionWithoutTheGraphicsRequirements) {
    Begin();
    // The same call is made twice with only the question about requirements between them, so that
    // question alone decides the result.
    EXPECT_EQ(CreateSession(), XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING);
    AskRequirements();
    EXPECT_EQ(CreateSession(), XR_SUCCESS);
}

TEST_F(RuntimeStrictness, RefusesABindingWithoutADisplay) {
    Begin();
    // Asked first, so that the missing display is the only ground for a refusal.
    AskRequirements();
    EXPECT_EQ(CreateSession(false), XR_ERROR_GRAPHICS_DEVICE_INVALID);
}

TEST_F(RuntimeStrictness, RefusesABindingPathTheControllerLacks) {
    Begin();
    XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
    std::snprintf(setInfo.actionSetName, sizeof setInfo.actionSetName, "probe");
    std::snprintf(setInfo.localizedActionSetName, sizeof setInfo.localizedActionSetName, "Probe");
    XrActionSet set = XR_NULL_HANDLE;
    ASSERT_EQ(xrCreateActionSet(instance, &setInfo, &set), XR_SUCCESS);
    XrActionCreateInfo actionInfo{XR_TYPE_ACTION_CREATE_INFO};
    actionInfo.actionType = XR_ACTION_TYPE_BOOLEAN_INPUT;
    std::snprintf(actionInfo.actionName, sizeof actionInfo.actionName, "press");
    std::snprintf(actionInfo.localizedActionName, sizeof actionInfo.localizedActionName, "Press");
    XrAction action = XR_NULL_HANDLE;
    ASSERT_EQ(xrCreateAction(set, &actionInfo, &action), XR_SUCCESS);
    // On this controller X is on the left hand only, and neither hand has a trackpad. The accepted
    // first case shows that the suggestion itself is well formed and that the path makes the
    // difference.
    for (auto [input, expected] :
         {std::pair{"/user/hand/left/input/x/click", XR_SUCCESS},
          std::pair{"/user/hand/right/input/x/click", XR_ERROR_PATH_UNSUPPORTED},
          std::pair{"/user/hand/left/input/trackpad/click", XR_ERROR_PATH_UNSUPPORTED}}) {
        XrActionSuggestedBinding binding{action, XR_NULL_PATH};
        ASSERT_EQ(xrStringToPath(instance, input, &binding.binding), XR_SUCCESS);
        XrInteractionProfileSuggestedBinding suggested{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
        ASSERT_EQ(xrStringToPath(instance, "/interaction_profiles/oculus/touch_controller",
                                 &suggested.interactionProfile),
                  XR_SUCCESS);
        // One binding at a time, so that a refusal belongs to exactly the path being tried.
        suggested.countSuggestedBindings = 1;
        suggested.suggestedBindings = &binding;
        EXPECT_EQ(xrSuggestInteractionProfileBindings(instance, &suggested), expected) << input;
    }
}

TEST_F(RuntimeStrictness, RefusesToEndAFrameThatDidNotBegin) {
    Begin();
    AskRequirements();
    Run();
    XrFrameWaitInfo wait{XR_TYPE_FRAME_WAIT_INFO};
    XrFrameState state{XR_TYPE_FRAME_STATE};
    // The wait alone does not begin a frame. It supplies a proper display time, which leaves the
    // missing xrBeginFrame as the only mistake.
    ASSERT_EQ(xrWaitFrame(session, &wait, &state), XR_SUCCESS);
    XrFrameEndInfo end = EndInfo(state.predictedDisplayTime);
    EXPECT_EQ(xrEndFrame(session, &end), XR_ERROR_CALL_ORDER_INVALID);
}

TEST_F(RuntimeStrictness, RefusesToEndAFrameWhileAnImageIsHeld) {
    Begin();
    AskRequirements();
    Run();
    XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
    info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT;
    info.format = 0x8C43;  // sRGB with alpha, eight bits each
    info.sampleCount = info.faceCount = info.arraySize = info.mipCount = 1;
    info.width = info.height = 64;
    XrSwapchain chain = XR_NULL_HANDLE;
    ASSERT_EQ(xrCreateSwapchain(session, &info, &chain), XR_SUCCESS);
    XrFrameWaitInfo wait{XR_TYPE_FRAME_WAIT_INFO};
    XrFrameState state{XR_TYPE_FRAME_STATE};
    ASSERT_EQ(xrWaitFrame(session, &wait, &state), XR_SUCCESS);
    XrFrameBeginInfo begin{XR_TYPE_FRAME_BEGIN_INFO};
    ASSERT_EQ(xrBeginFrame(session, &begin), XR_SUCCESS);
    uint32_t index = 0;
    XrSwapchainImageAcquireInfo acquire{XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO};
    // From here the test holds the image, until the release below.
    ASSERT_EQ(xrAcquireSwapchainImage(chain, &acquire, &index), XR_SUCCESS);
    XrFrameEndInfo end = EndInfo(state.predictedDisplayTime);
    // The refusal leaves the frame open, which is why the same end can be tried again further
    // down.
    EXPECT_EQ(xrEndFrame(session, &end), XR_ERROR_LAYER_INVALID);
    XrSwapchainImageWaitInfo imageWait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
    imageWait.timeout = XR_INFINITE_DURATION;
    // An image may be released only after a successful wait, so the order is acquire, wait,
    // release.
    ASSERT_EQ(xrWaitSwapchainImage(chain, &imageWait), XR_SUCCESS);
    XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
    ASSERT_EQ(xrReleaseSwapchainImage(chain, &release), XR_SUCCESS);
    // Same frame and same end info as the refused call, so the held image was the whole reason.
    EXPECT_EQ(xrEndFrame(session, &end), XR_SUCCESS);
    // The chain belongs to the session and goes before TearDown destroys that.
    xrDestroySwapchain(chain);
}

}  // namespace
}  // namespace qz::engine::desktop
