// The headset driver against a runtime of our own, through the system's OpenXR loader and its
// core-validation layer, in a real window on a private X server.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <openxr/openxr.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/desktop/DesktopError.h"
#include "engine/desktop/DesktopPlatform.h"
#include "engine/desktop/OpenXrDriver.h"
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
    void* library = dlopen(KORVAMEL_TEST_XR_RUNTIME, RTLD_NOW);
    template <class F>
    F* Get(const char* name) const {
        return reinterpret_cast<F*>(library ? dlsym(library, name) : nullptr);
    }
    TestRuntimeScript& script = *Get<TestRuntimeScript*()>("TestRuntime_Script")();
    const TestRuntimeReport& report = *Get<const TestRuntimeReport*()>("TestRuntime_Report")();
    void (*setFocused)(int) = Get<void(int)>("TestRuntime_SetFocused");
    void (*requestExit)() = Get<void()>("TestRuntime_RequestExit");
    void (*loseSession)() = Get<void()>("TestRuntime_LoseSession");
    void (*recenter)() = Get<void()>("TestRuntime_RecenterLocal");
    void (*reset)() = Get<void()>("TestRuntime_Reset");
};

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OpenXrTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.Started()) GTEST_SKIP() << "no X server for window tests: " << x.Error();
        folder = fs::temp_directory_path() / ("korvamel-openxr-" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "runtime.json")
            << R"({"file_format_version": "1.0.0", "runtime": {"name": "test", "library_path": ")"
            << KORVAMEL_TEST_XR_RUNTIME << "\"}}\n";
        env.emplace_back("XR_RUNTIME_JSON", (folder / "runtime.json").string());
        env.emplace_back("XR_ENABLE_API_LAYERS", "XR_APILAYER_LUNARG_core_validation");
        env.emplace_back("XR_CORE_VALIDATION_EXPORT_TYPE", "text");
        env.emplace_back("XR_CORE_VALIDATION_FILE_NAME", ValidationLog().string());
        ASSERT_NE(rt.library, nullptr) << dlerror();
        rt.reset();
        platform.emplace(DesktopOptions{.title = "Headset mirror", .size = {320, 240}, .vsync = false},
                         input);
        ASSERT_TRUE(platform->HasOpenGL());
        RenderTarget::SetScreen(0, platform->DrawableSize());
    }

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
        while (std::getline(lines, line))
            if (line.find("VUID") != std::string::npos || line.find("ERROR") != std::string::npos ||
                line.find("rror") != std::string::npos)
                errors += line + "\n";
        return errors;
    }

    void Start() {
        XrSystem::SetDriver(OpenXrDriver::Open("Korvamel"));
        focus = XrSystem::FocusChanged().Scoped([this](bool focused) { focusChanges.push_back(focused); });
        origin = XrSystem::OriginChanged().Scoped([this] { ++originChanges; });
    }

    // One frame as the game runs it: poses and buttons in, each eye drawn in its own colour, shown.
    void Frame() {
        ASSERT_TRUE(platform->PumpEvents());
        XrSystem::Step();
        const xr::XrFrame& frame = XrSystem::Frame();
        if (frame.shouldRender) {
            for (size_t e = 0; e < frame.eyes.size(); ++e) {
                const xr::EyeView& eye = frame.eyes[e];
                GLuint framebuffer = 0;
                glGenFramebuffers(1, &framebuffer);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       eye.target.externalTexture, 0);
                glViewport(0, 0, eye.size.x, eye.size.y);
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
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(size.x / 2, size.y / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }
    bool FramesUntil(auto&& condition, int limit = 20) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (condition()) return true;
        }
        return false;
    }

    XvfbDisplay x{{640, 480}};
    fs::path folder;
    std::deque<ScopedEnv> env;
    Controls rt;
    input::InputSystem input;
    std::optional<DesktopPlatform> platform;
    std::vector<bool> focusChanges;
    int originChanges = 0;
    Subscription focus, origin;
};

void Set(float* out, std::initializer_list<float> values) {
    std::copy(values.begin(), values.end(), out);
}

Vec3 Forward(const Quat& q) {
    return q * Math::Forward;
}

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_LT(glm::length(actual - expected), 1e-4f)
        << what << ": " << actual.x << ", " << actual.y << ", " << actual.z;
}

TEST_F(OpenXrTest, PlaysAWholeSessionWithoutAValidationError) {
    const float s30 = std::sin(15.0f * Math::Deg2Rad), c30 = std::cos(15.0f * Math::Deg2Rad);
    // The head 1.2 m up, turned 30 degrees to the left; the right hand ahead and right, turned right.
    Set(rt.script.headPosition, {0.1f, 1.2f, 0.05f});
    Set(rt.script.headOrientation, {0, s30, 0, c30});
    TestRuntimeHand& right = rt.script.hands[1];
    Set(right.gripPosition, {0.2f, 1.0f, -0.4f});
    Set(right.gripOrientation, {0, -std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    Set(right.aimPosition, {0.2f, 1.0f, -0.45f});
    Set(right.linearVelocity, {1, 0, -2});
    Set(right.angularVelocity, {0.5f, 0.25f, 3});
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
    ExpectNear(Forward(frame.head.pose.rotation), {-0.5f, 0, std::sqrt(0.75f)}, "head forward");
    const xr::HandState& hand = XrSystem::GetHand(Hand::Right);
    EXPECT_TRUE(hand.tracked && hand.valid);
    ExpectNear(hand.pose.position, {0.2f, 1.0f, 0.4f}, "hand");
    ExpectNear(Forward(hand.pose.rotation), {1, 0, 0}, "hand forward");
    ExpectNear(hand.aim.position, {0.2f, 1.0f, 0.45f}, "aim");
    ExpectNear(hand.velocity, {1, 0, 2}, "velocity");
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
    Vec3 headRight = frame.head.pose.rotation * Math::Right;
    EXPECT_NEAR(glm::dot(frame.eyes[1].pose.position - frame.eyes[0].pose.position, headRight), 0.064f,
                1e-4f);
    EXPECT_FLOAT_EQ(frame.eyes[0].tanLeft, std::tan(-0.9f));
    EXPECT_FLOAT_EQ(frame.eyes[1].tanRight, std::tan(0.9f));
    EXPECT_FLOAT_EQ(frame.eyes[0].tanUp, std::tan(0.8f));
    EXPECT_EQ(frame.eyes[0].size, IVec2(256, 256));
    EXPECT_NE(frame.eyes[0].target.externalTexture, frame.eyes[1].target.externalTexture);
    EXPECT_EQ(MirrorCentre(), 0xFF0000FFu) << "the window mirrors the left eye";
    EXPECT_EQ(rt.report.eyeColour[0], 0xFF0000FFu);
    EXPECT_EQ(rt.report.eyeColour[1], 0x0000FFFFu);
    EXPECT_GE(rt.report.framesWithImages, 1);

    XrSystem::SendHaptic(Hand::Right, 0.3f, 0.05f);
    EXPECT_EQ(rt.report.hapticPulses[1], 1);
    EXPECT_EQ(rt.report.hapticPulses[0], 0);
    EXPECT_FLOAT_EQ(rt.report.hapticAmplitude[1], 0.3f);
    EXPECT_EQ(rt.report.hapticNanoseconds[1], 50'000'000);

    // Recentring from the game: the seat starts at the head, facing where it faces.
    XrSystem::Recenter();
    EXPECT_EQ(originChanges, 1);
    Frame();
    ExpectNear(XrSystem::Head().pose.position, {0, 0, 0}, "head after recentring");
    ExpectNear(Forward(XrSystem::Head().pose.rotation), Math::Forward, "head forward after recentring");
    // ... and from the runtime's own menu, which the game hears of as well.
    rt.recenter();
    Frame();
    EXPECT_EQ(originChanges, 2);
    ExpectNear(XrSystem::Head().pose.position, {0.1f, 1.2f, -0.05f}, "head after the runtime recentred");

    // The system menu takes focus: the buttons let go, the images go on.
    rt.setFocused(0);
    Frame();
    EXPECT_EQ(XrSystem::Driver()->State(), xr::SessionState::Visible);
    EXPECT_EQ(focusChanges, (std::vector<bool>{true, false}));
    Frame();
    EXPECT_FALSE(XrSystem::GetHand(Hand::Right).gripButton.IsPressed());
    EXPECT_TRUE(XrSystem::Frame().shouldRender);
    rt.setFocused(1);
    Frame();
    EXPECT_EQ(focusChanges, (std::vector<bool>{true, false, true}));

    // The player quits from the runtime: the session stops, ends, and the game hears that it is over.
    rt.requestExit();
    EXPECT_TRUE(FramesUntil([] { return !XrSystem::IsRunning(); }));
    EXPECT_EQ(rt.report.sessionsBegun, 1);
    EXPECT_EQ(rt.report.sessionsEnded, 1);
    EXPECT_EQ(rt.report.framesBegun, rt.report.framesEnded);
    XrSystem::SetDriver(nullptr);

    EXPECT_STREQ(rt.report.lastRefusal, "");
    EXPECT_EQ(ValidationErrors(), "");
}

TEST_F(OpenXrTest, TheValidationLayerReportsMisuseIntoItsLog) {
    // Shows that the check above can fail: a call with a wrong structure type lands in the log.
    XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
    std::snprintf(info.applicationInfo.applicationName, sizeof info.applicationInfo.applicationName, "probe");
    info.applicationInfo.apiVersion = XR_CURRENT_API_VERSION;
    XrInstance instance = XR_NULL_HANDLE;
    ASSERT_EQ(xrCreateInstance(&info, &instance), XR_SUCCESS);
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
    for (const Case& c : {Case{"/interaction_profiles/valve/index_controller", true, true, true},
                          Case{"/interaction_profiles/khr/simple_controller", true, false, true}}) {
        SCOPED_TRACE(c.profile);
        rt.reset();
        std::snprintf(rt.script.profile, sizeof rt.script.profile, "%s", c.profile);
        for (TestRuntimeHand& h : rt.script.hands) {
            h.trigger = 1;
            h.lowerButton = 1;
            h.menu = 1;
        }
        ASSERT_NO_THROW(Start());
        ASSERT_TRUE(FramesUntil([] { return XrSystem::Driver()->State() == xr::SessionState::Focused; }));
        Frame();
        const xr::HandState& hand = XrSystem::GetHand(Hand::Right);
        EXPECT_EQ(hand.triggerButton.IsPressed(), c.trigger);
        EXPECT_EQ(hand.primaryButton.IsPressed(), c.primary);
        EXPECT_EQ(hand.menuButton.IsPressed(), c.menu);
        XrSystem::SendHaptic(Hand::Left, 1, 0.1f);
        EXPECT_EQ(rt.report.hapticPulses[0], 1);
        XrSystem::SetDriver(nullptr);
    }
    EXPECT_EQ(ValidationErrors(), "");
}

TEST_F(OpenXrTest, ALostSessionEndsTheHeadsetGame) {
    ASSERT_NO_THROW(Start());
    ASSERT_TRUE(FramesUntil([] { return XrSystem::Driver()->State() == xr::SessionState::Focused; }));
    rt.loseSession();
    EXPECT_TRUE(FramesUntil([] { return !XrSystem::IsRunning(); }, 3));
    XrSystem::SetDriver(nullptr);
    EXPECT_EQ(ValidationErrors(), "");
}

TEST_F(OpenXrTest, FailsWithAReasonWithoutRuntimeOrContext) {
    {
        ScopedEnv none("XR_RUNTIME_JSON", (folder / "missing.json").string());
        try {
            OpenXrDriver::Open("Korvamel");
            ADD_FAILURE() << "opened without a runtime";
        } catch (const DesktopError& e) {
            EXPECT_NE(std::string(e.what()).find("no OpenXR runtime"), std::string::npos) << e.what();
        }
    }
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    SDL_GL_MakeCurrent(window, nullptr);
    try {
        OpenXrDriver::Open("Korvamel");
        ADD_FAILURE() << "opened without an OpenGL context";
    } catch (const DesktopError& e) {
        EXPECT_NE(std::string(e.what()).find("GLX"), std::string::npos) << e.what();
    }
    SDL_GL_MakeCurrent(window, context);
}

}  // namespace
}  // namespace qz::engine::desktop
