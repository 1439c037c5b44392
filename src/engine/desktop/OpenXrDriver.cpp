/*
 * Drives a headset through OpenXR and hands its poses, buttons and eye images to the engine in the
 * engine's own axes. Open runs the set-up in a fixed order, and a failed step throws. From then on
 * BeginFrame and EndFrame alternate: the first polls events, waits for the frame, reads the hands
 * and takes the eye images; the second mirrors the left eye to the window, gives the images back
 * and submits them. Failures during play are logged. The flags running, frameBegun and imagesHeld,
 * shared through Impl, record what the runtime is still owed.
 */
#include "engine/desktop/OpenXrDriver.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include "engine/core/Log.h"
#include "engine/desktop/DesktopError.h"
#include "engine/desktop/OpenXrGlx.h"
#include "engine/render/RenderTarget.h"
#include "engine/xr/XrSystem.h"

namespace qz::engine::desktop {
namespace {

using xr::Hand;
using xr::HandCount;
using xr::SessionState;

// OpenXR is right-handed with -z forward; we are left-handed with +z forward. Mirroring z turns
// positions and linear velocities by (x, y, -z); a rotation about an axis keeps its angle and turns
// about the mirrored axis negated, so quaternions and axial vectors become (-x, -y, z).
Vec3 FromXr(const XrVector3f& v) {
    // A point 2 m ahead is (0, 0, -2) to OpenXR and becomes (0, 0, 2) here.
    return {v.x, v.y, -v.z};
}
Vec3 AxialFromXr(const XrVector3f& w) {
    // An angular velocity is an axis scaled by a speed, so it takes the signs of a rotation axis;
    // put through FromXr, the turn would come out reversed.
    return {-w.x, -w.y, w.z};
}
Quat FromXr(const XrQuaternionf& q) {
    // Quat takes w first, whereas XrQuaternionf stores it last. A quarter turn to the left is
    // about (0, 0.707, 0, 0.707) in OpenXR's x, y, z, w and gets y = -0.707, which turns +z
    // towards -x, still to the left.
    return Quat(q.w, -q.x, -q.y, q.z);
}
xr::Pose FromXr(const XrPosef& pose) {
    // Normalizing takes out rounding drift, so that rotating a vector by the result does not also
    // scale it.
    return {FromXr(pose.position), Math::Normalized(FromXr(pose.orientation))};
}
XrPosef ToXr(const xr::Pose& pose) {
    // Undoes FromXr, as the sign changes are their own inverse. The order of the members turns
    // round as well: XrPosef holds the orientation first, with w last, and then the position.
    return {{-pose.rotation.x, -pose.rotation.y, pose.rotation.z, pose.rotation.w},
            {pose.position.x, pose.position.y, -pose.position.z}};
}
constexpr XrPosef IdentityPose{{0, 0, 0, 1}, {0, 0, 0}};

constexpr int64_t SrgbFormat = 0x8C43;  // GL_SRGB8_ALPHA8: our images are already gamma-encoded
constexpr int64_t RgbaFormat = 0x8058;  // GL_RGBA8

// Both halves are required, as callers take over the whole pose at once. Valid means that the
// numbers may be used, even if the runtime is estimating them; Tracked tells whether they are
// being measured.
bool Valid(XrSpaceLocationFlags flags) {
    return (flags & XR_SPACE_LOCATION_ORIENTATION_VALID_BIT) &&
           (flags & XR_SPACE_LOCATION_POSITION_VALID_BIT);
}
bool Tracked(XrSpaceLocationFlags flags) {
    return (flags & XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT) &&
           (flags & XR_SPACE_LOCATION_POSITION_TRACKED_BIT);
}

// One eye's images, owned by the runtime. The one to draw into is images[current], and only
// between its acquire and its release.
struct EyeChain {
    XrSwapchain handle = XR_NULL_HANDLE;
    IVec2 size{0, 0};
    std::vector<uint32_t> images;  // GL texture names
    uint32_t current = 0;
};

// One controller binding: an action and the input under each hand's path.
struct Binding {
    XrAction action;
    const char* left;
    const char* right;
};

}  // namespace

// Holds the OpenXR handles and the bookkeeping of the current frame. Open fills it step by step,
// so handles may still be null when a step throws and the destructor runs.
struct OpenXrDriver::Impl {
    XrInstance instance = XR_NULL_HANDLE;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    XrSession session = XR_NULL_HANDLE;
    // local is the runtime's own seated origin. seat is placed relative to local and is what poses
    // are reported in, so recentring replaces seat only. view follows the head.
    XrSpace local = XR_NULL_HANDLE, seat = XR_NULL_HANDLE, view = XR_NULL_HANDLE;
    XrActionSet actions = XR_NULL_HANDLE;
    XrAction gripPose{}, aimPose{}, grip{}, trigger{}, primary{}, secondary{}, menu{}, stick{}, stickClick{},
        haptic{};
    std::array<XrPath, HandCount> handPath{};
    std::array<XrSpace, HandCount> gripSpace{}, aimSpace{};
    std::array<EyeChain, 2> eyes;
    // The eyes' poses and fields of view as the runtime gave them, kept from LocateEyes for
    // EndFrame, which passes them on unconverted.
    std::array<XrView, 2> views{};
    XrEnvironmentBlendMode blendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    // The session's create info points to this. As a member it is let go only after the
    // destructor's body has destroyed the session.
    std::shared_ptr<const void> graphicsBinding;

    XrSessionState state = XR_SESSION_STATE_UNKNOWN;
    // Set by a successful xrBeginSession and cleared when the session stops or is lost; BeginFrame
    // waits for frames only while it is set.
    bool running = false;
    // Nothing sets this back: from then on BeginFrame returns false.
    bool ended = false;
    // xrBeginFrame has succeeded and xrEndFrame is still owed.
    bool frameBegun = false;
    // Both eyes' images are taken and their release is still owed.
    bool imagesHeld = false;
    XrFrameState frameState{XR_TYPE_FRAME_STATE};
    // Predicted display time of the latest begun frame; 0 means there has been none, which
    // Recenter tests.
    XrTime lastTime = 0;
    std::string systemName, profile;
    uint32_t mirrorFramebuffer = 0;

    // Each handle is tested, as a failed set-up ends here too. Children go before parents: the
    // swapchains before the session, and the instance last. Spaces and actions have no calls of
    // their own, since they go with the session and the action set. The GL context must still be
    // current for the framebuffer.
    ~Impl() {
        if (mirrorFramebuffer) glDeleteFramebuffers(1, &mirrorFramebuffer);
        for (EyeChain& eye : eyes)
            if (eye.handle) xrDestroySwapchain(eye.handle);
        if (session) xrDestroySession(session);
        if (actions) xrDestroyActionSet(actions);
        if (instance) xrDestroyInstance(instance);
    }

    std::string ResultName(XrResult result) const {
        char name[XR_MAX_RESULT_STRING_SIZE] = "";
        // The runtime can name a result only for an existing instance. Without one the text is the
        // bare number, such as "error -2".
        if (instance && XR_SUCCEEDED(xrResultToString(instance, result, name))) return name;
        return "error " + std::to_string(int(result));
    }
    // Throws for the player when a step of the set-up fails.
    void Check(XrResult result, const char* what) const {
        // Only negative codes count as failures, so a qualified success such as an expired timeout
        // passes.
        if (XR_FAILED(result))
            throw DesktopError(fmt::format("the headset could not start: {} ({})", what, ResultName(result)));
    }
    // Logs a failure during play, where the game goes on.
    bool Warn(XrResult result, const char* what) const {
        if (XR_SUCCEEDED(result)) return true;
        Log::Warning("[XR] {} failed ({})", what, ResultName(result));
        return false;
    }

    XrPath Path(const char* text) const {
        // The number behind a path belongs to this instance, so it is looked up at run time and
        // cannot be a constant.
        XrPath path = XR_NULL_PATH;
        Check(xrStringToPath(instance, text, &path), text);
        return path;
    }

    void CreateInstance(const std::string& applicationName);
    void FindSystem();
    void CreateSession();
    void CreateActions();
    void CreateSwapchains();
    XrSpace CreateSeat(const XrPosef& pose) const;

    void PollEvents();
    void OnStateChanged(XrSessionState next);
    void ReadHands(xr::XrFrame& frame);
    void LocateEyes(xr::XrFrame& frame);
    void Mirror();
};

void OpenXrDriver::Impl::CreateInstance(const std::string& applicationName) {
    uint32_t count = 0;
    // With room for 0 entries the call only writes the count, and the second call fills the list.
    // This is also the first contact with a runtime, so a missing one shows up here and gets a
    // message the player can act on.
    XrResult listed = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
    if (listed == XR_ERROR_RUNTIME_UNAVAILABLE || listed == XR_ERROR_RUNTIME_FAILURE || XR_FAILED(listed))
        throw DesktopError(
            "no OpenXR runtime is active: install and start your headset's OpenXR runtime (or set "
            "XR_RUNTIME_JSON to its manifest)");
    // The runtime checks the type tag of each struct it is to fill, so every element is tagged
    // beforehand.
    std::vector<XrExtensionProperties> extensions(count, {XR_TYPE_EXTENSION_PROPERTIES});
    Check(xrEnumerateInstanceExtensionProperties(nullptr, count, &count, extensions.data()),
          "listing extensions");
    // Looked for before it is requested: xrCreateInstance would refuse an unsupported extension
    // with a mere error code, which tells the player little.
    bool hasOpenGl = std::any_of(extensions.begin(), extensions.end(), [](const XrExtensionProperties& e) {
        return std::string_view(e.extensionName) == XR_KHR_OPENGL_ENABLE_EXTENSION_NAME;
    });
    if (!hasOpenGl)
        throw DesktopError("the active OpenXR runtime cannot draw with OpenGL, which the game needs");

    const char* enabled[] = {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME};
    XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
    // A name too long for the fixed-size field is cut and still ends with a zero.
    std::snprintf(info.applicationInfo.applicationName, sizeof info.applicationInfo.applicationName, "%s",
                  applicationName.c_str());
    info.applicationInfo.applicationVersion = 1;
    std::snprintf(info.applicationInfo.engineName, sizeof info.applicationInfo.engineName, "%s",
                  applicationName.c_str());
    info.applicationInfo.apiVersion = XR_CURRENT_API_VERSION;
    info.enabledExtensionCount = 1;
    info.enabledExtensionNames = enabled;
    XrResult created = xrCreateInstance(&info, &instance);
    if (created == XR_ERROR_RUNTIME_UNAVAILABLE || created == XR_ERROR_RUNTIME_FAILURE)
        throw DesktopError("the OpenXR runtime is installed but not running: start it and try again");
    Check(created, "creating the instance");
}

void OpenXrDriver::Impl::FindSystem() {
    XrSystemGetInfo info{XR_TYPE_SYSTEM_GET_INFO};
    info.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    XrResult found = xrGetSystem(instance, &info, &system);
    // This code means that the runtime knows headsets but has none at hand now, which the player
    // can change, so it gets its own message.
    if (found == XR_ERROR_FORM_FACTOR_UNAVAILABLE)
        throw DesktopError("the OpenXR runtime sees no headset: connect it, switch it on and try again");
    Check(found, "finding the headset");
    XrSystemProperties properties{XR_TYPE_SYSTEM_PROPERTIES};
    Check(xrGetSystemProperties(instance, system, &properties), "reading the headset's properties");
    systemName = properties.systemName;

    uint32_t count = 0;
    Check(xrEnumerateViewConfigurations(instance, system, 0, &count, nullptr), "listing views");
    std::vector<XrViewConfigurationType> types(count);
    Check(xrEnumerateViewConfigurations(instance, system, count, &count, types.data()), "listing views");
    // The swapchains, LocateEyes and EndFrame all count on exactly one left and one right view, so
    // there is no falling back to a single one.
    if (std::find(types.begin(), types.end(), XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) == types.end())
        throw DesktopError("the headset offers no stereo view for both eyes");

    Check(xrEnumerateEnvironmentBlendModes(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0,
                                           &count, nullptr),
          "listing blend modes");
    std::vector<XrEnvironmentBlendMode> modes(count);
    Check(xrEnumerateEnvironmentBlendModes(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, count,
                                           &count, modes.data()),
          "listing blend modes");
    if (modes.empty()) throw DesktopError("the headset offers no way to show images");
    // Runtimes list the modes in order of preference, so the first is the one that suits the
    // display best.
    blendMode = modes[0];
}

void OpenXrDriver::Impl::CreateSession() {
    // The runtime must be asked what OpenGL it takes before a session may exist.
    PFN_xrGetOpenGLGraphicsRequirementsKHR requirementsOf = nullptr;
    // The loader does not export the functions of an extension; they have to be looked up by name.
    Check(xrGetInstanceProcAddr(instance, "xrGetOpenGLGraphicsRequirementsKHR",
                                reinterpret_cast<PFN_xrVoidFunction*>(&requirementsOf)),
          "finding the OpenGL requirements");
    XrGraphicsRequirementsOpenGLKHR requirements{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
    Check(requirementsOf(instance, system, &requirements), "reading the OpenGL requirements");
    graphicsBinding = CurrentGlxBinding();
    GLint major = 0, minor = 0;
    // Reads the context that is current on this thread, so the window's must be current before
    // Open is called.
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // The major number sits in the highest bits and the minor below it, so a plain comparison
    // orders versions: 4.5 is above 4.3, and 3.3 is below both.
    XrVersion have = XR_MAKE_VERSION(major, minor, 0);
    if (have < requirements.minApiVersionSupported)
        throw DesktopError(fmt::format("the headset needs OpenGL {}.{}, and the window has {}.{}",
                                       XR_VERSION_MAJOR(requirements.minApiVersionSupported),
                                       XR_VERSION_MINOR(requirements.minApiVersionSupported), major, minor));

    XrSessionCreateInfo info{XR_TYPE_SESSION_CREATE_INFO};
    info.next = graphicsBinding.get();
    info.systemId = system;
    Check(xrCreateSession(instance, &info, &session), "opening a session");

    XrReferenceSpaceCreateInfo space{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    space.poseInReferenceSpace = IdentityPose;
    space.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
    Check(xrCreateReferenceSpace(session, &space, &local), "making the seated space");
    space.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
    Check(xrCreateReferenceSpace(session, &space, &view), "making the head's space");
    // Starts in the same place as local. CreateSeat only logs a failure, which suits play, so the
    // set-up has to test the handle itself.
    seat = CreateSeat(IdentityPose);
    if (!seat) throw DesktopError("the headset could not start: it offers no seated space");
}

// Makes a space at a pose given in LOCAL and in OpenXR's axes. The caller owns the result; null
// means failure, so the caller can keep the seat it has.
XrSpace OpenXrDriver::Impl::CreateSeat(const XrPosef& pose) const {
    XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    info.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
    info.poseInReferenceSpace = pose;
    XrSpace space = XR_NULL_HANDLE;
    Warn(xrCreateReferenceSpace(session, &info, &space), "making the seated space");
    return space;
}

// The order matters: actions are made, then bindings suggested, then the set attached. Attaching
// freezes the set, so a new action or binding belongs before that call. The session must exist by
// then.
void OpenXrDriver::Impl::CreateActions() {
    XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
    std::snprintf(setInfo.actionSetName, sizeof setInfo.actionSetName, "gameplay");
    std::snprintf(setInfo.localizedActionSetName, sizeof setInfo.localizedActionSetName, "Gameplay");
    Check(xrCreateActionSet(instance, &setInfo, &actions), "making the controls");

    // Filled before the first make, which gives these paths to each action. Through them one
    // action can be read for each hand on its own.
    handPath = {Path("/user/hand/left"), Path("/user/hand/right")};
    // name is an identifier for the runtime, in lower case without spaces; shown is the text for
    // people, for instance in a runtime's binding menu.
    auto make = [&](XrAction& action, XrActionType type, const char* name, const char* shown) {
        XrActionCreateInfo info{XR_TYPE_ACTION_CREATE_INFO};
        info.actionType = type;
        std::snprintf(info.actionName, sizeof info.actionName, "%s", name);
        std::snprintf(info.localizedActionName, sizeof info.localizedActionName, "%s", shown);
        info.countSubactionPaths = HandCount;
        info.subactionPaths = handPath.data();
        Check(xrCreateAction(actions, &info, &action), name);
    };
    make(gripPose, XR_ACTION_TYPE_POSE_INPUT, "grip_pose", "Hand pose");
    make(aimPose, XR_ACTION_TYPE_POSE_INPUT, "aim_pose", "Pointing pose");
    make(grip, XR_ACTION_TYPE_FLOAT_INPUT, "grip", "Grip");
    make(trigger, XR_ACTION_TYPE_FLOAT_INPUT, "trigger", "Trigger");
    make(primary, XR_ACTION_TYPE_BOOLEAN_INPUT, "primary", "Lower face button");
    make(secondary, XR_ACTION_TYPE_BOOLEAN_INPUT, "secondary", "Upper face button");
    make(menu, XR_ACTION_TYPE_BOOLEAN_INPUT, "menu", "Menu");
    make(stick, XR_ACTION_TYPE_VECTOR2F_INPUT, "thumbstick", "Thumbstick");
    make(stickClick, XR_ACTION_TYPE_BOOLEAN_INPUT, "thumbstick_click", "Thumbstick press");
    make(haptic, XR_ACTION_TYPE_VIBRATION_OUTPUT, "haptic", "Vibration");

    // Each family's inputs under /user/hand/left and /user/hand/right (null: the hand lacks it).
    const std::vector<Binding> common{
        {gripPose, "/input/grip/pose", "/input/grip/pose"},
        {aimPose, "/input/aim/pose", "/input/aim/pose"},
        {haptic, "/output/haptic", "/output/haptic"},
    };
    auto with = [&](std::vector<Binding> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    // Maps each family's own input names to the same actions. An action that a family leaves out,
    // such as grip for the simple controller, is inactive there and reads as 0 or not pressed.
    const std::pair<const char*, std::vector<Binding>> profiles[] = {
        {"/interaction_profiles/oculus/touch_controller",
         with({{grip, "/input/squeeze/value", "/input/squeeze/value"},
               {trigger, "/input/trigger/value", "/input/trigger/value"},
               {primary, "/input/x/click", "/input/a/click"},
               {secondary, "/input/y/click", "/input/b/click"},
               {menu, "/input/menu/click", nullptr},
               {stick, "/input/thumbstick", "/input/thumbstick"},
               {stickClick, "/input/thumbstick/click", "/input/thumbstick/click"}})},
        {"/interaction_profiles/valve/index_controller",
         with({{grip, "/input/squeeze/value", "/input/squeeze/value"},
               {trigger, "/input/trigger/value", "/input/trigger/value"},
               {primary, "/input/a/click", "/input/a/click"},
               {secondary, "/input/b/click", "/input/b/click"},
               {menu, "/input/system/click", "/input/system/click"},
               {stick, "/input/thumbstick", "/input/thumbstick"},
               {stickClick, "/input/thumbstick/click", "/input/thumbstick/click"}})},
        {"/interaction_profiles/khr/simple_controller",
         with({{trigger, "/input/select/click", "/input/select/click"},
               {menu, "/input/menu/click", "/input/menu/click"}})},
    };
    int accepted = 0;
    for (const auto& [profile, bindings] : profiles) {
        std::vector<XrActionSuggestedBinding> suggested;
        for (const Binding& b : bindings) {
            for (int h = 0; h < HandCount; ++h) {
                const char* input = h == 0 ? b.left : b.right;
                // The hand gets no binding, as with menu on the right in the first family, and the
                // action reads as not pressed there.
                if (!input) continue;
                // For primary in the first family this gives /user/hand/left/input/x/click and
                // /user/hand/right/input/a/click.
                std::string path = std::string(h == 0 ? "/user/hand/left" : "/user/hand/right") + input;
                suggested.push_back({b.action, Path(path.c_str())});
            }
        }
        XrInteractionProfileSuggestedBinding info{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
        info.interactionProfile = Path(profile);
        info.countSuggestedBindings = uint32_t(suggested.size());
        info.suggestedBindings = suggested.data();
        // A runtime may not know every family; the others still work.
        if (Warn(xrSuggestInteractionProfileBindings(instance, &info), profile)) ++accepted;
    }
    // One refused family is only logged, but with none accepted the controllers would give no
    // input at all.
    if (accepted == 0)
        throw DesktopError("the OpenXR runtime accepted none of the game's controller bindings");

    XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
    attach.countActionSets = 1;
    attach.actionSets = &actions;
    Check(xrAttachSessionActionSets(session, &attach), "attaching the controls");

    for (int h = 0; h < HandCount; ++h) {
        // A pose action is not read as a value but located through a space. Each hand gets one for
        // the grip and one for the aim, from the same struct with the action changed in between.
        XrActionSpaceCreateInfo info{XR_TYPE_ACTION_SPACE_CREATE_INFO};
        info.subactionPath = handPath[h];
        info.poseInActionSpace = IdentityPose;
        info.action = gripPose;
        Check(xrCreateActionSpace(session, &info, &gripSpace[h]), "making a hand's space");
        info.action = aimPose;
        Check(xrCreateActionSpace(session, &info, &aimSpace[h]), "making a hand's space");
    }
}

void OpenXrDriver::Impl::CreateSwapchains() {
    uint32_t count = 0;
    Check(xrEnumerateViewConfigurationViews(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0,
                                            &count, nullptr),
          "listing the eyes");
    std::vector<XrViewConfigurationView> configs(count, {XR_TYPE_VIEW_CONFIGURATION_VIEW});
    Check(xrEnumerateViewConfigurationViews(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO,
                                            count, &count, configs.data()),
          "listing the eyes");
    // The loop below indexes configs and eyes by 0 and 1. The test has to come before count is
    // used again for the formats.
    if (count != 2) throw DesktopError("the headset's stereo view does not have two eyes");

    Check(xrEnumerateSwapchainFormats(session, 0, &count, nullptr), "listing image formats");
    std::vector<int64_t> formats(count);
    Check(xrEnumerateSwapchainFormats(session, count, &count, formats.data()), "listing image formats");
    auto has = [&](int64_t f) { return std::find(formats.begin(), formats.end(), f) != formats.end(); };
    // The order is a preference: the compositor decodes an sRGB image as it samples it, which fits
    // encoded colours, and plain RGBA is the second choice. 0 marks that neither is offered.
    int64_t format = has(SrgbFormat) ? SrgbFormat : has(RgbaFormat) ? RgbaFormat : 0;
    if (format == 0) throw DesktopError("the headset takes no image format the game can draw");

    for (int e = 0; e < 2; ++e) {
        EyeChain& eye = eyes[e];
        XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
        info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
        info.format = format;
        // One sample and, below, one array layer make each image an ordinary GL_TEXTURE_2D, which
        // Mirror relies on when attaching it. EndFrame names array index 0 for the same reason.
        info.sampleCount = 1;
        info.width = configs[e].recommendedImageRectWidth;
        info.height = configs[e].recommendedImageRectHeight;
        info.faceCount = 1;
        info.arraySize = 1;
        info.mipCount = 1;
        Check(xrCreateSwapchain(session, &info, &eye.handle), "making an eye's images");
        eye.size = {int(info.width), int(info.height)};
        // The runtime chooses how many images a chain has, so the number is asked for. The
        // textures remain the runtime's, and nothing here deletes them.
        Check(xrEnumerateSwapchainImages(eye.handle, 0, &count, nullptr), "listing an eye's images");
        std::vector<XrSwapchainImageOpenGLKHR> images(count, {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
        Check(xrEnumerateSwapchainImages(eye.handle, count, &count,
                                         reinterpret_cast<XrSwapchainImageBaseHeader*>(images.data())),
              "listing an eye's images");
        for (const auto& image : images) eye.images.push_back(image.image);
    }
    glGenFramebuffers(1, &mirrorFramebuffer);
}

void OpenXrDriver::Impl::PollEvents() {
    XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
    // An empty queue gives XR_EVENT_UNAVAILABLE, which is a success code, so the test has to be
    // for XR_SUCCESS itself; XR_SUCCEEDED would keep the loop spinning. Once ended is set, later
    // events are left unread.
    while (!ended && xrPollEvent(instance, &event) == XR_SUCCESS) {
        switch (event.type) {
            case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED:
                OnStateChanged(reinterpret_cast<const XrEventDataSessionStateChanged&>(event).state);
                break;
            case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
                Log::Warning("[XR] the OpenXR runtime is going away");
                ended = true;
                break;
            case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING: {
                auto& change = reinterpret_cast<const XrEventDataReferenceSpaceChangePending&>(event);
                // This leaves the switch and not the loop, so the buffer is still reset below.
                // Changes to other spaces do not touch seat, which is built on LOCAL.
                if (change.referenceSpaceType != XR_REFERENCE_SPACE_TYPE_LOCAL) break;
                // The runtime recentred the seated space itself: drop our own offset on top of it.
                if (XrSpace fresh = CreateSeat(IdentityPose)) {
                    // The old seat goes only once the new one exists, so a failure leaves a usable
                    // handle.
                    xrDestroySpace(seat);
                    seat = fresh;
                }
                // Told even if no new seat could be made, since LOCAL itself moves either way.
                xr::XrSystem::NotifyOriginChanged();
                break;
            }
            case XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED: {
                XrInteractionProfileState state{XR_TYPE_INTERACTION_PROFILE_STATE};
                profile.clear();
                // The left hand is asked first, and the first one with a profile names the
                // controllers. With only a right controller on, the left gives XR_NULL_PATH and
                // the loop goes on; with none, profile stays empty.
                for (XrPath hand : handPath) {
                    if (!Warn(xrGetCurrentInteractionProfile(session, hand, &state),
                              "reading the controllers"))
                        continue;
                    if (state.interactionProfile == XR_NULL_PATH) continue;
                    char text[XR_MAX_PATH_LENGTH] = "";
                    uint32_t length = 0;
                    if (XR_SUCCEEDED(
                            xrPathToString(instance, state.interactionProfile, sizeof text, &length, text)))
                        profile = text;
                    break;
                }
                Log::Info("[XR] controllers: {}", profile.empty() ? "none" : profile);
                break;
            }
            default: break;
        }
        // The poll wrote the event's own type into the buffer but expects the buffer's tag on the
        // way in, so the tag is put back before the next one.
        event = {XR_TYPE_EVENT_DATA_BUFFER};
    }
}

// The runtime leads and this answers: a session may be begun only in READY and ended only in
// STOPPING. Stopping leaves ended false, so a later READY starts the same session again.
void OpenXrDriver::Impl::OnStateChanged(XrSessionState next) {
    state = next;
    switch (next) {
        case XR_SESSION_STATE_READY: {
            XrSessionBeginInfo info{XR_TYPE_SESSION_BEGIN_INFO};
            info.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
            // If the start fails, running stays false and BeginFrame does not wait for frames of a
            // session that never began.
            if (Warn(xrBeginSession(session, &info), "starting the session")) running = true;
            break;
        }
        case XR_SESSION_STATE_STOPPING:
            running = false;
            Warn(xrEndSession(session), "stopping the session");
            break;
        case XR_SESSION_STATE_LOSS_PENDING:
            Log::Warning("[XR] the headset's session was lost");
            running = false;
            ended = true;
            break;
        case XR_SESSION_STATE_EXITING:
            running = false;
            ended = true;
            break;
        default: break;
    }
}

void OpenXrDriver::Impl::ReadHands(xr::XrFrame& frame) {
    XrActiveActionSet active{actions, XR_NULL_PATH};
    XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
    sync.countActiveActionSets = 1;
    sync.activeActionSets = &active;
    // Takes one snapshot of the actions, which the reads below return. Without input focus the
    // call gives XR_SESSION_NOT_FOCUSED, a success code, so nothing is logged and the actions read
    // as inactive.
    Warn(xrSyncActions(session, &sync), "reading the controllers");

    for (int h = 0; h < HandCount; ++h) {
        xr::HandState& out = frame.hands[h];
        XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO};
        // The lambdas below share get: the hand's path stays for the whole pass, and each read
        // sets the action.
        get.subactionPath = handPath[h];
        // A failed read or an inactive input gives 0, so a controller that drops out cannot leave
        // a trigger pulled.
        auto number = [&](XrAction action) {
            get.action = action;
            XrActionStateFloat s{XR_TYPE_ACTION_STATE_FLOAT};
            return XR_SUCCEEDED(xrGetActionStateFloat(session, &get, &s)) && s.isActive ? s.currentState
                                                                                        : 0.0f;
        };
        auto button = [&](XrAction action, input::ButtonState& b) {
            get.action = action;
            XrActionStateBoolean s{XR_TYPE_ACTION_STATE_BOOLEAN};
            // Reported as not pressed when the input is inactive, so a button held while its
            // controller drops out is let go.
            b.Report(XR_SUCCEEDED(xrGetActionStateBoolean(session, &get, &s)) && s.isActive &&
                     s.currentState);
            b.BeginFrame();
        };
        auto pressAt = [](float value, input::ButtonState& b) {
            // A pull of 0.49 is up and 0.5 is down. The simple controller's trigger is a click,
            // which the runtime turns into 0 or 1, so the same test serves it.
            b.Report(value >= 0.5f);  // the engine's trigger point
            b.BeginFrame();
        };
        out.grip = number(grip);
        out.trigger = number(trigger);
        pressAt(out.grip, out.gripButton);
        pressAt(out.trigger, out.triggerButton);
        button(primary, out.primaryButton);
        button(secondary, out.secondaryButton);
        button(menu, out.menuButton);
        button(stickClick, out.stickButton);
        get.action = stick;
        XrActionStateVector2f v{XR_TYPE_ACTION_STATE_VECTOR2F};
        out.stick = XR_SUCCEEDED(xrGetActionStateVector2f(session, &get, &v)) && v.isActive
                        ? Vec2(v.currentState.x, v.currentState.y)
                        : Vec2(0.0f);

        // Where the hand is, and how fast it moves, at the time the frame will be seen.
        XrSpaceVelocity velocity{XR_TYPE_SPACE_VELOCITY};
        // Chained to the location, so the one call below fills in both. The velocity's flags start
        // at 0, so a runtime that reports none yields zero speed.
        XrSpaceLocation location{XR_TYPE_SPACE_LOCATION, &velocity};
        out.tracked = false;
        if (XR_SUCCEEDED(xrLocateSpace(gripSpace[h], seat, lastTime, &location))) {
            out.tracked = Tracked(location.locationFlags);
            // When the hand is lost, valid and pose keep their last values and only tracked goes
            // false, so tracked is what tells whether the pose is live.
            if (Valid(location.locationFlags)) {
                out.valid = true;
                out.pose = FromXr(location.pose);
            }
            out.velocity = velocity.velocityFlags & XR_SPACE_VELOCITY_LINEAR_VALID_BIT
                               ? FromXr(velocity.linearVelocity)
                               : Vec3(0.0f);
            out.angularVelocity = velocity.velocityFlags & XR_SPACE_VELOCITY_ANGULAR_VALID_BIT
                                      ? AxialFromXr(velocity.angularVelocity)
                                      : Vec3(0.0f);
        }
        XrSpaceLocation aim{XR_TYPE_SPACE_LOCATION};
        // Unlike valid above, this is worked out anew on each frame; aim keeps its last pose while
        // it is false.
        out.aimValid =
            XR_SUCCEEDED(xrLocateSpace(aimSpace[h], seat, lastTime, &aim)) && Valid(aim.locationFlags);
        if (out.aimValid) out.aim = FromXr(aim.pose);
    }

    XrSpaceLocation head{XR_TYPE_SPACE_LOCATION};
    if (XR_SUCCEEDED(xrLocateSpace(view, seat, lastTime, &head)) && Valid(head.locationFlags)) {
        frame.head.tracked = Tracked(head.locationFlags);
        frame.head.pose = FromXr(head.pose);
    } else {
        // The pose keeps its last value, so the head does not jump to the origin.
        frame.head.tracked = false;
    }
}

// Needs frame.eyes to be empty, which BeginFrame sees to, as its size tells at the end how many
// images were taken. The early return leaves imagesHeld false, and the frame is then ended without
// a picture.
void OpenXrDriver::Impl::LocateEyes(xr::XrFrame& frame) {
    XrViewLocateInfo info{XR_TYPE_VIEW_LOCATE_INFO};
    info.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    info.displayTime = lastTime;
    info.space = seat;
    XrViewState viewState{XR_TYPE_VIEW_STATE};
    uint32_t count = 0;
    views = {XrView{XR_TYPE_VIEW}, XrView{XR_TYPE_VIEW}};
    if (!Warn(xrLocateViews(session, &info, &viewState, 2, &count, views.data()), "locating the eyes") ||
        count != 2 || !(viewState.viewStateFlags & XR_VIEW_STATE_ORIENTATION_VALID_BIT) ||
        !(viewState.viewStateFlags & XR_VIEW_STATE_POSITION_VALID_BIT))
        return;

    for (int e = 0; e < 2; ++e) {
        EyeChain& eye = eyes[e];
        XrSwapchainImageAcquireInfo acquire{XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO};
        // An image is acquired, waited for and later released, in that order. Acquiring only picks
        // the index; the wait lets the compositor finish reading the image before anything draws
        // over it.
        if (!Warn(xrAcquireSwapchainImage(eye.handle, &acquire, &eye.current), "taking an eye's image"))
            break;
        XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
        wait.timeout = XR_INFINITE_DURATION;
        Warn(xrWaitSwapchainImage(eye.handle, &wait), "waiting for an eye's image");
        xr::EyeView out;
        out.pose = FromXr(views[e].pose);
        // Mirroring z leaves left and right, and up and down, where they are.
        out.tanLeft = std::tan(views[e].fov.angleLeft);
        // The angles are signed, so left and down normally give negative tangents: -45 degrees
        // becomes -1. Opposite sides need not match, as a headset's field of view is often
        // lopsided.
        out.tanRight = std::tan(views[e].fov.angleRight);
        out.tanDown = std::tan(views[e].fov.angleDown);
        out.tanUp = std::tan(views[e].fov.angleUp);
        out.size = eye.size;
        out.target = RenderTarget::External(eye.images[eye.current], eye.size);
        frame.eyes.push_back(out);
    }
    imagesHeld = frame.eyes.size() == 2;
    if (!imagesHeld) {
        // One eye alone is not shown: hand back what was taken.
        for (size_t e = 0; e < frame.eyes.size(); ++e) {
            // Eyes were added in order, so e means the same eye in both lists. If only the right
            // image could not be taken, this runs once, for the left.
            XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
            Warn(xrReleaseSwapchainImage(eyes[e].handle, &release), "handing back an eye's image");
        }
        frame.eyes.clear();
    }
}

// Has to run while the left image is still held, as a released one may no longer be read. The
// framebuffer bindings and the scissor test are put back at the end, so the game's own drawing
// does not notice.
void OpenXrDriver::Impl::Mirror() {
    // The left eye, fitted into the window with its proportions kept.
    IVec2 screen = RenderTarget::ScreenSize();
    const EyeChain& eye = eyes[0];
    if (screen.x <= 0 || screen.y <= 0 || !mirrorFramebuffer) return;
    // The smaller ratio makes the whole image fit. A 2048 x 2048 eye in a 1024 x 512 window gives
    // min(0.5, 0.25) = 0.25, so it is shown at 512 x 512 with its corner at (256, 0).
    float scale = std::min(float(screen.x) / float(eye.size.x), float(screen.y) / float(eye.size.y));
    IVec2 shown{int(float(eye.size.x) * scale), int(float(eye.size.y) * scale)};
    IVec2 corner = (screen - shown) / 2;

    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    // A scissor box left on would clip both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mirrorFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eye.images[eye.current],
                           0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, RenderTarget::ScreenFramebuffer());
    glClearColor(0, 0, 0, 1);
    // Blackens the bars beside the picture, which the blit does not reach.
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, eye.size.x, eye.size.y, corner.x, corner.y, corner.x + shown.x,
                      corner.y + shown.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Detached again, so that the framebuffer keeps no hold on a texture that belongs to the
    // runtime.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

OpenXrDriver::OpenXrDriver(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
// Defined here because deleting Impl needs its full definition.
OpenXrDriver::~OpenXrDriver() = default;

std::unique_ptr<OpenXrDriver> OpenXrDriver::Open(const std::string& applicationName) {
    auto impl = std::make_unique<Impl>();
    // The system needs the instance, the session needs both, and the controls and images need the
    // session. If a step throws, impl goes out of scope and its destructor frees what exists so
    // far.
    impl->CreateInstance(applicationName);
    impl->FindSystem();
    impl->CreateSession();
    impl->CreateActions();
    impl->CreateSwapchains();
    Log::Info("[XR] {} through OpenXR", impl->systemName);
    return std::unique_ptr<OpenXrDriver>(new OpenXrDriver(std::move(impl)));
}

std::string OpenXrDriver::Name() const {
    return "OpenXR headset";
}
std::string OpenXrDriver::DeviceName() const {
    return impl->systemName;
}
std::string OpenXrDriver::ControllerProfile() const {
    return impl->profile;
}

// Returns false only once the session is over for good. A frame that cannot be shown still returns
// true, with shouldRender false and no eyes.
bool OpenXrDriver::BeginFrame(xr::XrFrame& frame) {
    Impl& x = *impl;
    // Closes a frame the caller left open, and does so before polling, because an event may end
    // the session.
    if (x.frameBegun) EndFrame();
    x.PollEvents();
    frame.shouldRender = false;
    frame.eyes.clear();
    if (x.ended) return false;
    if (!x.running) {
        // Nothing paces the loop while the headset shows something else.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Puts the input to rest, or a trigger held when the session stopped would stay held.
        // Poses keep their last values and are only marked as untracked.
        for (xr::HandState& hand : frame.hands) {
            for (input::ButtonState* b : {&hand.gripButton, &hand.triggerButton, &hand.primaryButton,
                                          &hand.secondaryButton, &hand.menuButton, &hand.stickButton})
                b->Reset();
            hand.grip = hand.trigger = 0;
            hand.stick = Vec2(0.0f);
            hand.tracked = false;
        }
        frame.head.tracked = false;
        return true;
    }

    XrFrameWaitInfo wait{XR_TYPE_FRAME_WAIT_INFO};
    x.frameState = {XR_TYPE_FRAME_STATE};
    // Blocks until the runtime wants the next frame, which is what paces the loop while the
    // session runs.
    if (!x.Warn(xrWaitFrame(x.session, &wait, &x.frameState), "waiting for the frame")) return true;
    XrFrameBeginInfo begin{XR_TYPE_FRAME_BEGIN_INFO};
    if (!x.Warn(xrBeginFrame(x.session, &begin), "beginning the frame")) return true;
    x.frameBegun = true;
    // Set before ReadHands and LocateEyes, which both ask for poses at this time.
    x.lastTime = x.frameState.predictedDisplayTime;

    x.ReadHands(frame);
    // The runtime says no when the picture would not be seen. The hands are read all the same, and
    // the frame still has to be ended.
    if (x.frameState.shouldRender) x.LocateEyes(frame);
    frame.shouldRender = x.imagesHeld;
    return true;
}

void OpenXrDriver::EndFrame() {
    Impl& x = *impl;
    if (!x.frameBegun) return;
    // Cleared at once, so a frame whose end fails is not ended a second time.
    x.frameBegun = false;

    std::array<XrCompositionLayerProjectionView, 2> shown{};
    XrCompositionLayerProjection layer{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
    const XrCompositionLayerBaseHeader* layers[] = {reinterpret_cast<XrCompositionLayerBaseHeader*>(&layer)};
    if (x.imagesHeld) {
        x.Mirror();
        for (int e = 0; e < 2; ++e) {
            XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
            x.Warn(xrReleaseSwapchainImage(x.eyes[e].handle, &release), "handing back an eye's image");
            shown[e] = {XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW};
            // The very pose the image was drawn with, not a newer one: the compositor uses it to
            // correct the picture for how the head has moved since.
            shown[e].pose = x.views[e].pose;
            shown[e].fov = x.views[e].fov;
            shown[e].subImage.swapchain = x.eyes[e].handle;
            shown[e].subImage.imageRect = {{0, 0}, {x.eyes[e].size.x, x.eyes[e].size.y}};
            shown[e].subImage.imageArrayIndex = 0;
        }
        layer.space = x.seat;
        layer.viewCount = 2;
        layer.views = shown.data();
    }
    XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
    end.displayTime = x.frameState.predictedDisplayTime;
    end.environmentBlendMode = x.blendMode;
    // A begun frame must be ended even with nothing to show, and then it carries no layers. The
    // layer structs are locals, which is enough because they are needed only during the call.
    end.layerCount = x.imagesHeld ? 1 : 0;
    end.layers = x.imagesHeld ? layers : nullptr;
    x.imagesHeld = false;
    x.Warn(xrEndFrame(x.session, &end), "showing the frame");
}

void OpenXrDriver::Haptic(xr::Hand hand, float amplitude, float seconds) {
    Impl& x = *impl;
    // A pulse asked for while no session runs is dropped, not saved for later.
    if (!x.running) return;
    XrHapticActionInfo info{XR_TYPE_HAPTIC_ACTION_INFO};
    info.action = x.haptic;
    info.subactionPath = x.handPath[static_cast<int>(hand)];
    XrHapticVibration vibration{XR_TYPE_HAPTIC_VIBRATION};
    vibration.amplitude = std::clamp(amplitude, 0.0f, 1.0f);
    // OpenXR counts in nanoseconds, so 0.25 s becomes 250,000,000. A length of 0 or less asks for
    // the shortest pulse the device can give.
    vibration.duration = seconds > 0 ? XrDuration(double(seconds) * 1e9) : XR_MIN_HAPTIC_DURATION;
    vibration.frequency = XR_FREQUENCY_UNSPECIFIED;
    x.Warn(xrApplyHapticFeedback(x.session, &info, reinterpret_cast<XrHapticBaseHeader*>(&vibration)),
           "vibrating a controller");
}

SessionState OpenXrDriver::State() const {
    switch (impl->state) {
        case XR_SESSION_STATE_READY:
        // Frames are running in this state but the player does not see them yet, so it is reported
        // like the one above.
        case XR_SESSION_STATE_SYNCHRONIZED: return SessionState::Ready;
        case XR_SESSION_STATE_VISIBLE: return SessionState::Visible;
        case XR_SESSION_STATE_FOCUSED: return SessionState::Focused;
        case XR_SESSION_STATE_STOPPING: return SessionState::Stopping;
        case XR_SESSION_STATE_LOSS_PENDING:
        case XR_SESSION_STATE_EXITING: return SessionState::Exiting;
        default: return SessionState::Idle;
    }
}

void OpenXrDriver::Recenter() {
    Impl& x = *impl;
    // The head is located at the time of the latest frame, so nothing can be done before there has
    // been one.
    if (!x.session || x.lastTime == 0) return;
    XrSpaceLocation head{XR_TYPE_SPACE_LOCATION};
    // Measured in local and not in seat, because CreateSeat places the new seat in local. Measured
    // in seat, a second recentring would lose the offset of the first.
    if (!x.Warn(xrLocateSpace(x.view, x.local, x.lastTime, &head), "finding the head") ||
        !Valid(head.locationFlags))
        return;
    // The seat now starts where the head is, facing where it faces, level.
    xr::Pose now = FromXr(head.pose);
    // Only the heading is kept, so looking 30 degrees down still gives a level seat and not a
    // tilted world. The position is taken whole, height included, which puts the seat's origin at
    // the head.
    Vec3 forward = Math::ProjectOnPlane(now.rotation * Math::Forward, Math::Up);
    // Looking straight up or down leaves almost nothing on the level plane to take a heading from,
    // so the forward direction of local is used.
    if (glm::length(forward) < 1e-4f) forward = Math::Forward;
    if (XrSpace fresh = x.CreateSeat(ToXr({now.position, Math::LookRotation(forward)}))) {
        // As in PollEvents, the old seat is given up only when its replacement exists.
        xrDestroySpace(x.seat);
        x.seat = fresh;
    }
}

}  // namespace qz::engine::desktop
