// The controls of the small headset runtime the driver tests load through the real loader. The runtime
// is a shared library; a test opens the same library itself and reaches these functions, which script
// what the headset reports and show what the application did. Poses and vectors are in the runtime's
// own frame (right-handed, -z forward), as a headset would report them.
#pragma once

#include <cstdint>

extern "C" {

struct TestRuntimeHand {
    int tracked = 1;
    float gripPosition[3] = {0, 0, 0};
    float gripOrientation[4] = {0, 0, 0, 1};  // x, y, z, w
    float aimPosition[3] = {0, 0, 0};
    float aimOrientation[4] = {0, 0, 0, 1};
    float linearVelocity[3] = {0, 0, 0};
    float angularVelocity[3] = {0, 0, 0};
    float squeeze = 0, trigger = 0;
    float thumbstick[2] = {0, 0};
    int lowerButton = 0, upperButton = 0, menu = 0, thumbstickClick = 0;  // A/X, B/Y
};

struct TestRuntimeScript {
    float headPosition[3] = {0, 0, 0};
    float headOrientation[4] = {0, 0, 0, 1};
    TestRuntimeHand hands[2];  // left, right
    int headsetConnected = 1;
    // The controller the player holds: "/interaction_profiles/..."; the runtime picks it from the
    // application's suggestions.
    char profile[96] = "/interaction_profiles/oculus/touch_controller";
};

struct TestRuntimeReport {
    int instances = 0;
    int sessionsBegun = 0, sessionsEnded = 0;
    int framesWaited = 0, framesBegun = 0, framesEnded = 0, framesWithImages = 0;
    // The colour (0xRRGGBBAA) at the centre of each eye's image in the last frame that had images.
    uint32_t eyeColour[2] = {0, 0};
    int eyeWidth = 0, eyeHeight = 0;
    int hapticPulses[2] = {0, 0};
    float hapticAmplitude[2] = {0, 0};
    int64_t hapticNanoseconds[2] = {0, 0};
    int suggestedProfiles = 0;
    char boundProfile[96] = "";
    // What the runtime refused last, and why, for the test's message.
    char lastRefusal[160] = "";
};

TestRuntimeScript* TestRuntime_Script();
const TestRuntimeReport* TestRuntime_Report();
// Session state changes a real headset brings about: the system menu takes focus or gives it back,
// the player quits from the runtime, the session is lost, the player recentres from the system menu.
void TestRuntime_SetFocused(int focused);
void TestRuntime_RequestExit();
void TestRuntime_LoseSession();
void TestRuntime_RecenterLocal();
// Back to the start, between tests.
void TestRuntime_Reset();
}
