// A small headset runtime for tests: one stereo headset with two controllers whose poses and buttons
// the test scripts, over the application's own OpenGL context (swapchain images are plain textures).
// It is strict where real runtimes are strict and the validation layer is not: a session needs the
// graphics requirements asked for first and a valid display and current context, suggested bindings
// must name paths the controller has, a frame ends only after it began, and every acquired image must
// be released before the frame that shows it ends.
#include <X11/Xlib.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>
#include <openxr/openxr_reflection.h>

#include "tests/engine/desktop/runtime/TestRuntime.h"

// Exported functions get plain C names and default visibility, so they can be looked up by name in
// the built library even if other symbols are hidden.
#define EXPORT extern "C" __attribute__((visibility("default")))

// The loader's side of the handshake; the headers we build against do not declare it.
enum XrLoaderInterfaceStructs {
    // The values count up from 0, so LOADER_INFO is 1 and RUNTIME_REQUEST is 3. The loader is
    // compiled separately and sends these numbers, so the order must stay as it is.
    XR_LOADER_INTERFACE_STRUCT_UNINTIALIZED = 0,
    XR_LOADER_INTERFACE_STRUCT_LOADER_INFO,
    XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST,
    XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST,
};
// The loader fills this in, so field order and types are a binary layout shared with it. The
// negotiation below reads the structType and the interface version range.
struct XrNegotiateLoaderInfo {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t minInterfaceVersion, maxInterfaceVersion;
    XrVersion minApiVersion, maxApiVersion;
};
// Here data goes both ways: the loader sets structType, and the runtime answers by writing the
// last three fields.
struct XrNegotiateRuntimeRequest {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t runtimeInterfaceVersion;
    XrVersion runtimeApiVersion;
    PFN_xrGetInstanceProcAddr getInstanceProcAddr;
};

namespace {

// Pixels along one side of an eye image. It is the recommended size, and four times this, 1024, is
// the maximum given to the application.
constexpr int EyeSize = 256;
// In metres: LocateViews moves the left eye by -0.032 and the right by +0.032 along the head's X
// axis, which puts the eyes 0.064 apart.
constexpr float HalfIpd = 0.032f;

// The test's input, written through the pointer from TestRuntime_Script. Most calls read it
// afresh, so a new pose or button value shows at the next query without any event.
TestRuntimeScript script;
// The runtime's output for the test. It is not tied to an instance, so counters keep adding up
// over several instances until TestRuntime_Reset.
TestRuntimeReport report;

// Notes the reason and hands the result back, so a check can refuse in one return statement. The
// text is cut to the size of the buffer and replaces the previous one. Errors returned without
// this function leave the older reason standing.
XrResult Refuse(XrResult result, const char* why) {
    std::snprintf(report.lastRefusal, sizeof report.lastRefusal, "%s", why);
    return result;
}

// Nanoseconds on the monotonic clock, so times do not jump when the wall clock is set. Seconds are
// widened to XrTime before the multiplication: 2 s and 5 ns give 2000000005.
XrTime Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return XrTime(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Poses: rotation, then translation.
struct P {
    // Order is x, y, z, w, so the default is no rotation and, with the zero translation, the
    // identity: composing with it changes nothing. WorldPose relies on that for the LOCAL space.
    XrQuaternionf q{0, 0, 0, 1};
    XrVector3f p{0, 0, 0};
};
// Quaternion product. The order matters: the result turns by b first and then by a, which is what
// Compose needs for a child b inside a parent a.
XrQuaternionf Mul(XrQuaternionf a, XrQuaternionf b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// The conjugate is the inverse rotation only for a quaternion of unit length, so the orientations
// in the script have to be normalised.
XrQuaternionf Conj(XrQuaternionf q) {
    return {-q.x, -q.y, -q.z, q.w};
}
// Treats the vector as a quaternion with w = 0 and forms q * v * conj(q). A quarter turn about Y,
// q = (0, 0.7071, 0, 0.7071), takes forward (0, 0, -1) to (-1, 0, 0).
XrVector3f Rotate(XrQuaternionf q, XrVector3f v) {
    XrQuaternionf r = Mul(Mul(q, {v.x, v.y, v.z, 0}), Conj(q));
    return {r.x, r.y, r.z};
}
XrVector3f Add(XrVector3f a, XrVector3f b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
// The offset of b is turned by a before it is added. With a at (1, 0, 0) and a quarter turn about
// Y, a b at (0, 0, -1) ends at (0, 0, 0).
P Compose(const P& a, const P& b) {  // b expressed in a
    return {Mul(a.q, b.q), Add(a.p, Rotate(a.q, b.p))};
}
// The translation is turned back as well as negated, so that Compose(Invert(a), a) gives the
// identity. LocateSpace and LocateViews use this to go from world to base space.
P Invert(const P& a) {
    XrQuaternionf c = Conj(a.q);
    XrVector3f t = Rotate(c, a.p);
    return {c, {-t.x, -t.y, -t.z}};
}
// Expects three floats for the position and four for the orientation, in the order x, y, z, w.
P FromScript(const float* position, const float* orientation) {
    return {{orientation[0], orientation[1], orientation[2], orientation[3]},
            {position[0], position[1], position[2]}};
}
P FromXr(const XrPosef& pose) {
    return {pose.orientation, pose.position};
}
XrPosef ToXr(const P& pose) {
    return {pose.q, pose.p};
}

// Handles are pointers to these; each kind checks its own tag.
struct Object {
    // As() reads the tag through an Object pointer before it knows the real type. So each handle
    // type must have Object as its first and only base, which keeps the address of the object and
    // of its Object part the same.
    explicit Object(XrObjectType type) : type(type) {}
    virtual ~Object() = default;
    XrObjectType type;
};
struct Action;
struct ActionSet : Object {
    ActionSet() : Object(XR_OBJECT_TYPE_ACTION_SET) {}
    // Set by AttachActionSets and not cleared again. From then on the set takes no new actions or
    // suggested bindings, and only then can its actions be read.
    bool attached = false;
};
struct Action : Object {
    Action() : Object(XR_OBJECT_TYPE_ACTION) {}
    // The set the action was created in; a plain link, not ownership.
    ActionSet* set = nullptr;
    XrActionType kind{};
    // The hand paths the application declared for this action. ReadAction refuses a query for a
    // hand that is not among them.
    std::vector<XrPath> subactions;
};
struct Space : Object {
    Space() : Object(XR_OBJECT_TYPE_SPACE) {}
    // Only has meaning while action is null; WorldPose looks at action first.
    XrReferenceSpaceType reference = XR_REFERENCE_SPACE_TYPE_MAX_ENUM;  // or an action space
    Action* action = nullptr;
    // XR_NULL_PATH means no choice of hand, and then the first bound path decides which one the
    // space follows.
    XrPath subaction = XR_NULL_PATH;
    // The pose of this space inside its reference space, or inside the hand's grip or aim pose.
    P offset;
};
struct Swapchain : Object {
    Swapchain() : Object(XR_OBJECT_TYPE_SWAPCHAIN) {}
    // The chain owns these textures: whichever of DestroySwapchain and DestroySessionObjects
    // deletes the chain must delete them too.
    std::vector<GLuint> textures;
    int width = 0, height = 0;
    std::deque<uint32_t> acquired;  // oldest first
    // Refers to the oldest acquired image. One wait allows one release, which clears it again.
    bool waited = false;
    // Stays true after the first release, so later frames may show the chain again without drawing
    // a new image.
    bool everReleased = false;
    uint32_t next = 0;
    // Centre pixel of the image released last, packed as in CentreColour. EndFrame copies it to
    // the report.
    uint32_t lastColour = 0;
};

struct Session : Object {
    Session() : Object(XR_OBJECT_TYPE_SESSION) {}
    // The state the application has read, not the newest one queued: PollEvent changes it as it
    // delivers each event. Checks against it therefore catch an application that acts before
    // reading its events.
    XrSessionState state = XR_SESSION_STATE_UNKNOWN;
    // running lasts from BeginSession to EndSession, apart from the state above. WaitFrame sets
    // frameWaited and BeginFrame uses it up; BeginFrame sets frameBegun and a successful EndFrame
    // uses it up.
    bool running = false, exitRequested = false, frameBegun = false, frameWaited = false;
    XrTime lastPredicted = 0;
    // The session owns its chains: those still here when it is destroyed are deleted with it.
    std::set<Swapchain*> swapchains;
    std::vector<ActionSet*> attached;
    // Stays null if the application suggested nothing for the scripted controller; BoundPaths then
    // finds no bindings and every input is inactive.
    XrPath currentProfile = XR_NULL_PATH;
    // Set by the first SyncActions that passes its checks and kept for the rest of the session.
    // Before that, BoundPaths returns nothing.
    bool synced = false;
};

struct Instance : Object {
    Instance() : Object(XR_OBJECT_TYPE_INSTANCE) {}
    // Set by GetGlRequirements. It belongs to the instance, so asking once is enough for later
    // sessions of the same instance.
    bool requirementsAsked = false;
    bool hasGlExtension = false;
    Session* session = nullptr;
    // First in, first out; PollEvent takes one event per call.
    std::deque<XrEventDataBuffer> events;
    // The empty string takes index 0, so XR_NULL_PATH, which is 0, can never be handed out for a
    // real path.
    std::vector<std::string> paths{""};  // path n names paths[n]
    // Keyed by profile path. Each entry is an action with the full path of an input, in the order
    // the application suggested them, and that order decides which hand wins when several are
    // bound.
    std::map<XrPath, std::vector<std::pair<Action*, XrPath>>> suggested;
};

// At most one instance exists. While this is null, As() rejects all handles, so calls that check a
// handle fail instead of reaching into missing state.
Instance* instance = nullptr;
// Not 0, because 0 is XR_NULL_SYSTEM_ID.
constexpr XrSystemId SystemId = 1;

// Turns a handle into its object, or null when the handle is null, has another type or no instance
// exists. The tag is read from the object itself, so the handle must not refer to an object
// already deleted.
template <class T>
T* As(uint64_t handle, XrObjectType type) {
    auto* object = reinterpret_cast<Object*>(handle);
    if (!object || !instance || object->type != type) return nullptr;
    return static_cast<T*>(object);
}
// Declares the named pointer in the caller's scope and makes the calling function return when the
// handle is bad. It expands to several statements, so it cannot be the body of an if without
// braces.
#define GET(T, name, handle, kind)                             \
    T* name = As<T>(reinterpret_cast<uint64_t>(handle), kind); \
    if (!name) return XR_ERROR_HANDLE_INVALID

// Gives equal text the same number, which lets the rest of the code compare paths as integers. In
// a new instance the first path becomes 1, and asking for it again gives 1. Entries are not
// removed, so numbers hold for the life of the instance.
XrPath PathOf(const std::string& text) {
    auto& paths = instance->paths;
    auto found = std::find(paths.begin(), paths.end(), text);
    if (found != paths.end()) return XrPath(found - paths.begin());
    paths.push_back(text);
    return XrPath(paths.size() - 1);
}
// An unknown number gives empty text, which then fails the lookup in ProfileInputs or the hand
// test in ValidBinding.
std::string TextOf(XrPath path) {
    return path < instance->paths.size() ? instance->paths[path] : std::string();
}

void Push(const XrEventDataBuffer& event) {
    instance->events.push_back(event);
}
// Only queues the change; session->state follows when PollEvent delivers it. Does nothing without
// a session, which TestRuntime_LoseSession relies on.
void PushState(XrSessionState state) {
    if (!instance || !instance->session) return;
    XrEventDataBuffer buffer{XR_TYPE_EVENT_DATA_BUFFER};
    // The specific event is written over the start of the general buffer, which OpenXR makes large
    // enough for each event type. The type field comes first in both, so readers can tell what is
    // inside.
    auto* e = reinterpret_cast<XrEventDataSessionStateChanged*>(&buffer);
    *e = {XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED, nullptr, reinterpret_cast<XrSession>(instance->session),
          state, Now()};
    Push(buffer);
}
// The state the application will have seen once the queue is read.
XrSessionState QueuedState() {
    // Begins with the delivered state and lets the last queued state event win. Right after
    // BeginSession with nothing polled, the delivered state is READY but the queue ends in
    // FOCUSED, so FOCUSED is returned.
    XrSessionState state = instance->session->state;
    for (const auto& event : instance->events)
        if (event.type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED)
            state = reinterpret_cast<const XrEventDataSessionStateChanged&>(event).state;
    return state;
}

// The inputs of each controller profile that the runtime knows, under /user/hand/left or right.
const std::map<std::string, std::vector<std::string>> ProfileInputs{
    {"/interaction_profiles/khr/simple_controller",
     {"/input/select/click", "/input/menu/click", "/input/grip/pose", "/input/aim/pose", "/output/haptic"}},
    {"/interaction_profiles/oculus/touch_controller",
     {"/input/squeeze/value", "/input/trigger/value", "/input/trigger/touch", "/input/thumbstick",
      "/input/thumbstick/x", "/input/thumbstick/y", "/input/thumbstick/click", "/input/thumbstick/touch",
      "/input/grip/pose", "/input/aim/pose", "/output/haptic"}},
    {"/interaction_profiles/valve/index_controller",
     {"/input/system/click",   "/input/system/touch",  "/input/a/click",          "/input/a/touch",
      "/input/b/click",        "/input/b/touch",       "/input/squeeze/value",    "/input/squeeze/force",
      "/input/trigger/click",  "/input/trigger/value", "/input/trigger/touch",    "/input/thumbstick",
      "/input/thumbstick/x",   "/input/thumbstick/y",  "/input/thumbstick/click", "/input/thumbstick/touch",
      "/input/trackpad",       "/input/trackpad/x",    "/input/trackpad/y",       "/input/trackpad/force",
      "/input/trackpad/touch", "/input/grip/pose",     "/input/aim/pose",         "/output/haptic"}},
};

// The path must start with one of the two hands and the rest must match a known input exactly. For
// the touch profile "/user/hand/left/input/x/click" is accepted, and the same input under the
// right hand is not.
bool ValidBinding(const std::string& profile, const std::string& path) {
    auto inputs = ProfileInputs.find(profile);
    if (inputs == ProfileInputs.end()) return false;
    for (const char* hand : {"/user/hand/left", "/user/hand/right"}) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        if (path.rfind(hand, 0) != 0) continue;
        std::string rest = path.substr(std::strlen(hand));
        // "/user/hand/" has 11 characters, so index 11 is the first letter of left or right.
        bool left = hand[11] == 'l';
        // Of the profiles in the table, just one has "touch" in its name. The table holds inputs
        // common to both hands, so inputs that exist on one side are tested here; if none matches,
        // the common list below still decides.
        if (profile.find("touch") != std::string::npos) {
            // Touch: X and Y and the menu on the left, A and B on the right.
            for (const char* only :
                 left ? std::initializer_list<const char*>{"/input/x/click", "/input/x/touch",
                                                           "/input/y/click", "/input/y/touch",
                                                           "/input/menu/click"}
                      : std::initializer_list<const char*>{"/input/a/click", "/input/a/touch",
                                                           "/input/b/click", "/input/b/touch",
                                                           "/input/system/click"})
                if (rest == only) return true;
        }
        return std::find(inputs->second.begin(), inputs->second.end(), rest) != inputs->second.end();
    }
    return false;
}

// What one bound input reads now, or nothing if the controller lacks it.
struct Reading {
    // Stays false for an input the script has no value for, and ReadAction then passes over it.
    bool present = false;
    float value = 0;
    XrVector2f vector{0, 0};
};
Reading Read(const std::string& path) {
    Reading r;
    // 0 is left and 1 is right, the order of script.hands. A path under neither hand gives -1 and
    // an absent reading.
    int hand = path.rfind("/user/hand/left", 0) == 0 ? 0 : path.rfind("/user/hand/right", 0) == 0 ? 1 : -1;
    if (hand < 0) return r;
    const TestRuntimeHand& h = script.hands[hand];
    // Cuts off the hand: "/user/hand/left" is 15 characters long and "/user/hand/right" is 16.
    std::string in = path.substr(hand == 0 ? 15 : 16);
    // Assumed here and taken back by the last branch. An input such as "/input/trigger/touch" can
    // be validly bound and still read as absent, which leaves its action inactive.
    r.present = true;
    // Clicks of select and trigger have no field of their own but come from the analogue trigger:
    // 0.5 reads as 1 and 0.49 as 0. A and X share the lower button, B and Y the upper one, and
    // menu and system share one field.
    if (in == "/input/squeeze/value")
        r.value = h.squeeze;
    else if (in == "/input/trigger/value")
        r.value = h.trigger;
    else if (in == "/input/select/click" || in == "/input/trigger/click")
        r.value = h.trigger >= 0.5f;
    else if (in == "/input/a/click" || in == "/input/x/click")
        r.value = float(h.lowerButton);
    else if (in == "/input/b/click" || in == "/input/y/click")
        r.value = float(h.upperButton);
    else if (in == "/input/menu/click" || in == "/input/system/click")
        r.value = float(h.menu);
    else if (in == "/input/thumbstick/click")
        r.value = float(h.thumbstickClick);
    else if (in == "/input/thumbstick")
        r.vector = {h.thumbstick[0], h.thumbstick[1]};
    else
        r.present = false;
    return r;
}

// The bindings of the profile in use for an action, limited to one hand when a subaction path is given.
std::vector<std::string> BoundPaths(Session& session, Action& action, XrPath subaction) {
    std::vector<std::string> out;
    // The one gate for all input and haptics: without an attached set, a focused session and a
    // first sync nothing counts as bound. Losing focus thus makes actions inactive, hand poses
    // unknown and vibration calls silent, with no further checks in the callers.
    if (!action.set->attached || session.state != XR_SESSION_STATE_FOCUSED || !session.synced) return out;
    auto found = instance->suggested.find(session.currentProfile);
    if (found == instance->suggested.end()) return out;
    // An empty prefix matches each path, so leaving out the subaction means both hands.
    std::string hand = subaction ? TextOf(subaction) : "";
    for (auto& [a, path] : found->second) {
        std::string text = TextOf(path);
        // The hand is compared as text at the start of the binding, since the binding is the full
        // path of an input and the subaction only its beginning.
        if (a == &action && text.rfind(hand, 0) == 0) out.push_back(text);
    }
    return out;
}

// The pose of a space in the runtime's world, when it is known.
bool WorldPose(Space& space, P& out) {
    // Poses come straight from the script as it is now; the time the application asks for plays no
    // part here.
    P head = FromScript(script.headPosition, script.headOrientation);
    if (space.action) {
        Session& session = *instance->session;
        // The loop ends in its first pass either way, so the first bound path settles the hand. If
        // that hand is not tracked the pose is unknown, and out is left as it was.
        for (const std::string& path : BoundPaths(session, *space.action, space.subaction)) {
            int hand = path.rfind("/user/hand/left", 0) == 0 ? 0 : 1;
            const TestRuntimeHand& h = script.hands[hand];
            if (!h.tracked) return false;
            // A bound path that is not an aim pose is taken as the grip pose.
            bool aim = path.find("/aim/pose") != std::string::npos;
            out = Compose(aim ? FromScript(h.aimPosition, h.aimOrientation)
                              : FromScript(h.gripPosition, h.gripOrientation),
                          space.offset);
            return true;
        }
        return false;
    }
    // LOCAL is the origin of the scripted world and VIEW follows the head. With the head unrotated
    // at (0, 1.6, 0), a VIEW space with offset (0, 0, -1) lies at (0, 1.6, -1).
    out = Compose(space.reference == XR_REFERENCE_SPACE_TYPE_VIEW ? head : P{}, space.offset);
    return true;
}

// Picks the first bound path just as WorldPose does, so velocity and pose come from the same hand.
// Gives -1 for reference spaces and for actions with nothing bound.
int HandOf(Space& space) {
    if (!space.action) return -1;
    for (const std::string& path : BoundPaths(*instance->session, *space.action, space.subaction))
        return path.rfind("/user/hand/left", 0) == 0 ? 0 : 1;
    return -1;
}

template <class T>
const T* Find(const void* next, XrStructureType type) {
    // OpenXR structures begin with type and next, so a chain of mixed structures can be walked
    // through the base type and cast once the type matches. A null chain gives null.
    for (auto* s = static_cast<const XrBaseInStructure*>(next); s; s = s->next)
        if (s->type == type) return reinterpret_cast<const T*>(s);
    return nullptr;
}
template <class T>
T* FindOut(void* next, XrStructureType type) {
    // The same walk for structures the runtime writes to, such as the velocity chained to a space
    // location.
    for (auto* s = static_cast<XrBaseOutStructure*>(next); s; s = s->next)
        if (s->type == type) return reinterpret_cast<T*>(s);
    return nullptr;
}

// OpenXR's two-call pattern: the count is written first, even when the buffer proves too small,
// and with capacity 0 the out pointer is not touched. For two formats, capacity 0 succeeds with
// count 2, while capacity 1 fails, also with count 2.
template <class T>
XrResult Fill(uint32_t capacity, uint32_t* count, T* out, const std::vector<T>& items) {
    *count = uint32_t(items.size());
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < items.size()) return XR_ERROR_SIZE_INSUFFICIENT;
    std::copy(items.begin(), items.end(), out);
    return XR_SUCCESS;
}

// Reads one pixel back through a temporary framebuffer. It works on the current OpenGL context, so
// the application's context must be current on the thread that releases images.
uint32_t CentreColour(GLuint texture, int width, int height) {
    GLint previous = 0;
    // The application's read framebuffer is remembered and bound again below, so that releasing an
    // image does not redirect its own later reads.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Zeros stay in place if the read fails, which then shows up as colour 0.
    unsigned char rgba[4] = {0, 0, 0, 0};
    // The middle of the image: for 256 by 256 this is pixel (128, 128).
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    // Red goes in the highest byte and alpha in the lowest, so opaque red is 0xFF0000FF. The casts
    // keep the shift by 24 out of signed arithmetic.
    return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
}

// ---- Instance and system

XrResult EnumerateExtensions(const char* layer, uint32_t capacity, uint32_t* count,
                             XrExtensionProperties* out) {
    // The runtime brings no API layers, so asking for the extensions of a named layer is an error.
    if (layer) return XR_ERROR_API_LAYER_NOT_PRESENT;
    XrExtensionProperties gl{XR_TYPE_EXTENSION_PROPERTIES};
    std::snprintf(gl.extensionName, sizeof gl.extensionName, "%s", XR_KHR_OPENGL_ENABLE_EXTENSION_NAME);
    gl.extensionVersion = XR_KHR_opengl_enable_SPEC_VERSION;
    return Fill(capacity, count, out, std::vector{gl});
}

XrResult CreateInstance(const XrInstanceCreateInfo* info, XrInstance* out) {
    if (instance) return Refuse(XR_ERROR_LIMIT_REACHED, "one instance at a time");
    // The global is set before the extensions are checked. The failure path below must therefore
    // delete it and reset it to null, or the next attempt would be refused as a second instance.
    instance = new Instance;
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
        if (std::strcmp(info->enabledExtensionNames[i], XR_KHR_OPENGL_ENABLE_EXTENSION_NAME) == 0)
            instance->hasGlExtension = true;
        else {
            delete instance;
            instance = nullptr;
            return XR_ERROR_EXTENSION_NOT_PRESENT;
        }
    }
    // Counts created instances only; refused attempts have returned by now.
    ++report.instances;
    *out = reinterpret_cast<XrInstance>(instance);
    return XR_SUCCESS;
}

// Declared early because DestroyInstance needs it and it is defined with the session code.
void DestroySessionObjects();

XrResult DestroyInstance(XrInstance handle) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    // Has to come before the delete, because it finds the session through the global instance.
    DestroySessionObjects();
    delete i;
    // With the global cleared, leftover handles are rejected by As() and a new instance can be
    // created.
    instance = nullptr;
    return XR_SUCCESS;
}

XrResult GetInstanceProperties(XrInstance handle, XrInstanceProperties* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    out->runtimeVersion = XR_MAKE_VERSION(0, 1, 0);
    std::snprintf(out->runtimeName, sizeof out->runtimeName, "Korvamel test runtime");
    return XR_SUCCESS;
}

// The list macro from the OpenXR reflection header expands to one case for each known result, so
// names need no upkeep here. The instance is not looked at. An unlisted value 12345 becomes
// "XR_UNKNOWN_RESULT_12345".
XrResult ResultToString(XrInstance, XrResult value, char buffer[XR_MAX_RESULT_STRING_SIZE]) {
#define NAME(name, number) \
    case name: std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "%s", #name); return XR_SUCCESS;
    switch (value) { XR_LIST_ENUM_XrResult(NAME) default : break; }
#undef NAME
    std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "XR_UNKNOWN_RESULT_%d", int(value));
    return XR_SUCCESS;
}

// Built the same way as ResultToString, from the list of structure types and with that call's own
// buffer size.
XrResult StructureTypeToString(XrInstance, XrStructureType value, char buffer[XR_MAX_STRUCTURE_NAME_SIZE]) {
#define NAME(name, number) \
    case name: std::snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "%s", #name); return XR_SUCCESS;
    switch (value) { XR_LIST_ENUM_XrStructureType(NAME) default : break; }
#undef NAME
    std::snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "XR_UNKNOWN_STRUCTURE_TYPE_%d", int(value));
    return XR_SUCCESS;
}

XrResult PollEvent(XrInstance handle, XrEventDataBuffer* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    // This is a success code in OpenXR, the normal end of an application's polling loop.
    if (i->events.empty()) return XR_EVENT_UNAVAILABLE;
    *out = i->events.front();
    i->events.pop_front();
    // Reading the event is what makes the state change take effect. An application that skips
    // polling stays in its old state, and BeginSession, for one, refuses it.
    if (out->type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED && i->session) {
        auto& e = reinterpret_cast<XrEventDataSessionStateChanged&>(*out);
        i->session->state = e.state;
    }
    return XR_SUCCESS;
}

XrResult GetSystem(XrInstance handle, const XrSystemGetInfo* info, XrSystemId* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    // Another form factor is never supported, while a missing headset is a passing condition: the
    // application may ask again after the test sets headsetConnected. The flag is read here only,
    // so clearing it later does not affect a session already running.
    if (info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY) return XR_ERROR_FORM_FACTOR_UNSUPPORTED;
    if (!script.headsetConnected) return XR_ERROR_FORM_FACTOR_UNAVAILABLE;
    *out = SystemId;
    return XR_SUCCESS;
}

XrResult GetSystemProperties(XrInstance handle, XrSystemId system, XrSystemProperties* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    if (system != SystemId) return XR_ERROR_SYSTEM_INVALID;
    out->systemId = SystemId;
    out->vendorId = 0;
    std::snprintf(out->systemName, sizeof out->systemName, "Test Headset");
    // Largest swapchain height and width, 1024 each, and up to 16 layers.
    out->graphicsProperties = {EyeSize * 4, EyeSize * 4, 16};
    out->trackingProperties = {XR_TRUE, XR_TRUE};
    return XR_SUCCESS;
}

XrResult EnumerateViewConfigurations(XrInstance handle, XrSystemId system, uint32_t capacity, uint32_t* count,
                                     XrViewConfigurationType* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    if (system != SystemId) return XR_ERROR_SYSTEM_INVALID;
    return Fill(capacity, count, out, std::vector{XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO});
}

XrResult GetViewConfigurationProperties(XrInstance handle, XrSystemId system, XrViewConfigurationType type,
                                        XrViewConfigurationProperties* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    if (system != SystemId) return XR_ERROR_SYSTEM_INVALID;
    if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    out->viewConfigurationType = type;
    out->fovMutable = XR_FALSE;
    return XR_SUCCESS;
}

XrResult EnumerateViewConfigurationViews(XrInstance handle, XrSystemId system, XrViewConfigurationType type,
                                         uint32_t capacity, uint32_t* count, XrViewConfigurationView* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    if (system != SystemId) return XR_ERROR_SYSTEM_INVALID;
    if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    // Recommended 256 by 256 with one sample, at most 1024 by 1024 with four. The same values
    // serve both eyes.
    XrViewConfigurationView view{
        XR_TYPE_VIEW_CONFIGURATION_VIEW, nullptr, EyeSize, EyeSize * 4, EyeSize, EyeSize * 4, 1, 4};
    *count = 2;
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < 2) return XR_ERROR_SIZE_INSUFFICIENT;
    for (int v = 0; v < 2; ++v) {
        // The next pointer belongs to the caller. Assigning the whole structure would overwrite it
        // with null, so it is saved and put back; Fill would not do that.
        void* next = out[v].next;
        out[v] = view;
        out[v].next = next;
    }
    return XR_SUCCESS;
}

XrResult EnumerateBlendModes(XrInstance handle, XrSystemId system, XrViewConfigurationType, uint32_t capacity,
                             uint32_t* count, XrEnvironmentBlendMode* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    if (system != SystemId) return XR_ERROR_SYSTEM_INVALID;
    // EndFrame accepts no other blend mode than this one.
    return Fill(capacity, count, out, std::vector{XR_ENVIRONMENT_BLEND_MODE_OPAQUE});
}

XrResult GetGlRequirements(XrInstance handle, XrSystemId system, XrGraphicsRequirementsOpenGLKHR* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    if (system != SystemId) return XR_ERROR_SYSTEM_INVALID;
    // OpenGL 3.3 to 4.6.
    out->minApiVersionSupported = XR_MAKE_VERSION(3, 3, 0);
    out->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
    // CreateSession refuses to go on until this has been set, as OpenXR demands.
    i->requirementsAsked = true;
    return XR_SUCCESS;
}

// ---- Session

XrResult CreateSession(XrInstance handle, const XrSessionCreateInfo* info, XrSession* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    if (info->systemId != SystemId) return XR_ERROR_SYSTEM_INVALID;
    if (i->session) return Refuse(XR_ERROR_LIMIT_REACHED, "one session at a time");
    if (!i->requirementsAsked)
        return Refuse(XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING,
                      "graphics requirements were not asked for");
    // The OpenGL binding is not a field of the create info but a structure chained to it, so it
    // has to be searched for.
    auto* binding =
        Find<XrGraphicsBindingOpenGLXlibKHR>(info->next, XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR);
    if (!binding) return Refuse(XR_ERROR_GRAPHICS_DEVICE_INVALID, "no OpenGL (Xlib) graphics binding");
    if (!binding->xDisplay || !binding->glxContext || !binding->glxDrawable)
        return Refuse(XR_ERROR_GRAPHICS_DEVICE_INVALID, "the binding lacks a display, context or drawable");
    // Later calls create, read and delete textures in whatever context is current, so the binding
    // must name the one in use now.
    if (glXGetCurrentContext() != binding->glxContext)
        return Refuse(XR_ERROR_GRAPHICS_DEVICE_INVALID, "the binding's context is not current");
    i->session = new Session;
    *out = reinterpret_cast<XrSession>(i->session);
    // Both events are queued at once, but the session's own state stays UNKNOWN until they are
    // polled. The application has to read as far as READY before BeginSession accepts it.
    PushState(XR_SESSION_STATE_IDLE);
    PushState(XR_SESSION_STATE_READY);
    return XR_SUCCESS;
}

// Shared by DestroySession and DestroyInstance, and does nothing when there is no session, so an
// instance can be destroyed with or without one.
void DestroySessionObjects() {
    if (!instance || !instance->session) return;
    // Textures and chains are deleted directly, since DestroySwapchain would erase from the very
    // set being walked.
    for (Swapchain* s : instance->session->swapchains) {
        glDeleteTextures(GLsizei(s->textures.size()), s->textures.data());
        delete s;
    }
    delete instance->session;
    instance->session = nullptr;
    // Events of the gone session are not delivered.
    std::erase_if(instance->events, [](const XrEventDataBuffer& e) {
        // A state event left in the queue would be applied by PollEvent to whichever session
        // exists then, putting a new session into a state of the old one.
        return e.type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
    });
}

XrResult DestroySession(XrSession handle) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    DestroySessionObjects();
    return XR_SUCCESS;
}

XrResult BeginSession(XrSession handle, const XrSessionBeginInfo* info) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    if (s->running) return XR_ERROR_SESSION_RUNNING;
    // Compares with the state already polled, so READY waiting in the queue is not enough.
    if (s->state != XR_SESSION_STATE_READY) return Refuse(XR_ERROR_SESSION_NOT_READY, "begun before ready");
    if (info->primaryViewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    // Takes effect at once, while the three states below arrive as they are polled. Frames can be
    // waited for right away, but shouldRender stays false until VISIBLE has been read.
    s->running = true;
    ++report.sessionsBegun;
    PushState(XR_SESSION_STATE_SYNCHRONIZED);
    PushState(XR_SESSION_STATE_VISIBLE);
    PushState(XR_SESSION_STATE_FOCUSED);
    return XR_SUCCESS;
}

XrResult EndSession(XrSession handle) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
    if (s->state != XR_SESSION_STATE_STOPPING)
        return Refuse(XR_ERROR_SESSION_NOT_STOPPING, "ended before stopping");
    s->running = false;
    // Drops a frame left half done. Otherwise the flags would carry over if the session ran again,
    // and the first BeginFrame would report a discarded frame.
    s->frameBegun = s->frameWaited = false;
    ++report.sessionsEnded;
    PushState(XR_SESSION_STATE_IDLE);
    // EXITING follows only when the application or the test asked for the exit; in other cases the
    // session rests in IDLE.
    if (s->exitRequested) PushState(XR_SESSION_STATE_EXITING);
    return XR_SUCCESS;
}

// Steps down one state at a time, as OpenXR requires, without skipping any. From FOCUSED it queues
// VISIBLE, SYNCHRONIZED and STOPPING; from VISIBLE the last two; from any other state just
// STOPPING.
void StopFrom(XrSessionState state) {
    if (state == XR_SESSION_STATE_FOCUSED) PushState(XR_SESSION_STATE_VISIBLE);
    if (state == XR_SESSION_STATE_FOCUSED || state == XR_SESSION_STATE_VISIBLE)
        PushState(XR_SESSION_STATE_SYNCHRONIZED);
    PushState(XR_SESSION_STATE_STOPPING);
}

XrResult RequestExitSession(XrSession handle) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
    s->exitRequested = true;
    // Starts from the end of the queue, not from the delivered state, because events still unread
    // will reach the application before these.
    StopFrom(QueuedState());
    return XR_SUCCESS;
}

// ---- Spaces

XrResult EnumerateReferenceSpaces(XrSession handle, uint32_t capacity, uint32_t* count,
                                  XrReferenceSpaceType* out) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    // There is no STAGE space, and CreateReferenceSpace accepts just these two.
    return Fill(capacity, count, out,
                std::vector{XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL});
}

XrResult CreateReferenceSpace(XrSession handle, const XrReferenceSpaceCreateInfo* info, XrSpace* out) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    if (info->referenceSpaceType != XR_REFERENCE_SPACE_TYPE_VIEW &&
        info->referenceSpaceType != XR_REFERENCE_SPACE_TYPE_LOCAL)
        return XR_ERROR_REFERENCE_SPACE_UNSUPPORTED;
    auto* space = new Space;
    space->reference = info->referenceSpaceType;
    space->offset = FromXr(info->poseInReferenceSpace);
    *out = reinterpret_cast<XrSpace>(space);
    return XR_SUCCESS;
}

XrResult CreateActionSpace(XrSession handle, const XrActionSpaceCreateInfo* info, XrSpace* out) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    GET(Action, a, info->action, XR_OBJECT_TYPE_ACTION);
    // Other kinds of action have no pose to follow.
    if (a->kind != XR_ACTION_TYPE_POSE_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    auto* space = new Space;
    // The space keeps only a pointer, so the action has to live as long as the space is located.
    space->action = a;
    space->subaction = info->subactionPath;
    space->offset = FromXr(info->poseInActionSpace);
    *out = reinterpret_cast<XrSpace>(space);
    return XR_SUCCESS;
}

XrResult DestroySpace(XrSpace handle) {
    GET(Space, s, handle, XR_OBJECT_TYPE_SPACE);
    delete s;
    return XR_SUCCESS;
}

XrResult LocateSpace(XrSpace spaceHandle, XrSpace baseHandle, XrTime time, XrSpaceLocation* out) {
    GET(Space, space, spaceHandle, XR_OBJECT_TYPE_SPACE);
    GET(Space, base, baseHandle, XR_OBJECT_TYPE_SPACE);
    if (time <= 0) return XR_ERROR_TIME_INVALID;
    // Flags are cleared first, because an unknown pose is not an error: the call then succeeds
    // with no flag set, and the application must look at the flags before using the pose.
    out->locationFlags = 0;
    auto* velocity = FindOut<XrSpaceVelocity>(out->next, XR_TYPE_SPACE_VELOCITY);
    if (velocity) velocity->velocityFlags = 0;
    P a, b;
    if (!instance->session || !WorldPose(*space, a) || !WorldPose(*base, b)) return XR_SUCCESS;
    P inverse = Invert(b);
    // Goes from the space to the world and then into the base. With the head at height 1.6 and a
    // LOCAL base raised by 1, both unrotated, a plain VIEW space is found at height 0.6.
    out->pose = ToXr(Compose(inverse, a));
    out->locationFlags = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
                         XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;
    int hand = HandOf(*space);
    // Velocity is given for a hand only when the base is a reference space. A base that follows a
    // hand moves itself, and its own motion is not worked out here.
    if (velocity && hand >= 0 && !base->action) {
        const TestRuntimeHand& h = script.hands[hand];
        // A velocity is a direction, so it is turned into the base's axes but not shifted by its
        // position.
        velocity->linearVelocity =
            Rotate(inverse.q, {h.linearVelocity[0], h.linearVelocity[1], h.linearVelocity[2]});
        velocity->angularVelocity =
            Rotate(inverse.q, {h.angularVelocity[0], h.angularVelocity[1], h.angularVelocity[2]});
        velocity->velocityFlags = XR_SPACE_VELOCITY_LINEAR_VALID_BIT | XR_SPACE_VELOCITY_ANGULAR_VALID_BIT;
    }
    return XR_SUCCESS;
}

// ---- Swapchains

XrResult EnumerateSwapchainFormats(XrSession handle, uint32_t capacity, uint32_t* count, int64_t* out) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    // OpenXR lists formats in order of preference, so sRGB comes first. CreateSwapchain checks for
    // the same two.
    return Fill(capacity, count, out, std::vector<int64_t>{GL_SRGB8_ALPHA8, GL_RGBA8});
}

XrResult CreateSwapchain(XrSession handle, const XrSwapchainCreateInfo* info, XrSwapchain* out) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    if (info->format != GL_SRGB8_ALPHA8 && info->format != GL_RGBA8)
        return XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED;
    // Images are plain 2D textures, so arrays, cube maps and mip levels are turned down.
    if (info->arraySize != 1 || info->faceCount != 1 || info->mipCount != 1 || info->width == 0 ||
        info->height == 0)
        return XR_ERROR_FEATURE_UNSUPPORTED;
    auto* chain = new Swapchain;
    chain->width = int(info->width);
    chain->height = int(info->height);
    // Three images, handed out in turn; this is also how many can be acquired at the same time.
    chain->textures.resize(3);
    glGenTextures(3, chain->textures.data());
    for (GLuint texture : chain->textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(info->format), chain->width, chain->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        // The textures have a single level. OpenGL's default filter expects mipmaps and would
        // leave them incomplete, so sampling them would fail.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    s->swapchains.insert(chain);
    *out = reinterpret_cast<XrSwapchain>(chain);
    return XR_SUCCESS;
}

XrResult DestroySwapchain(XrSwapchain handle) {
    GET(Swapchain, chain, handle, XR_OBJECT_TYPE_SWAPCHAIN);
    // Taken out of the session first, so that EndFrame and DestroySessionObjects do not come
    // across a deleted chain.
    if (instance->session) instance->session->swapchains.erase(chain);
    glDeleteTextures(GLsizei(chain->textures.size()), chain->textures.data());
    delete chain;
    return XR_SUCCESS;
}

XrResult EnumerateSwapchainImages(XrSwapchain handle, uint32_t capacity, uint32_t* count,
                                  XrSwapchainImageBaseHeader* out) {
    GET(Swapchain, chain, handle, XR_OBJECT_TYPE_SWAPCHAIN);
    *count = uint32_t(chain->textures.size());
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < *count) return XR_ERROR_SIZE_INSUFFICIENT;
    // The caller must mark its array as OpenGL images; the first element stands for the rest.
    if (out->type != XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR) return XR_ERROR_VALIDATION_FAILURE;
    // The base header is smaller than the real elements, so the array has to be cast before it is
    // indexed.
    auto* images = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(out);
    for (uint32_t n = 0; n < *count; ++n) images[n].image = chain->textures[n];
    return XR_SUCCESS;
}

XrResult AcquireImage(XrSwapchain handle, const XrSwapchainImageAcquireInfo*, uint32_t* index) {
    GET(Swapchain, chain, handle, XR_OBJECT_TYPE_SWAPCHAIN);
    // Refused once all three images are out, so an image cannot be handed out twice without a
    // release between.
    if (chain->acquired.size() >= chain->textures.size())
        return Refuse(XR_ERROR_CALL_ORDER_INVALID, "every image is acquired");
    *index = chain->next;
    chain->acquired.push_back(chain->next);
    // Goes round in a ring: after image 2 comes (2 + 1) % 3 = 0.
    chain->next = (chain->next + 1) % chain->textures.size();
    return XR_SUCCESS;
}

XrResult WaitImage(XrSwapchain handle, const XrSwapchainImageWaitInfo*) {
    GET(Swapchain, chain, handle, XR_OBJECT_TYPE_SWAPCHAIN);
    // A wait applies to the oldest acquired image, and that one has to be released before the next
    // wait. Images are ready at once, so nothing blocks here.
    if (chain->acquired.empty() || chain->waited)
        return Refuse(XR_ERROR_CALL_ORDER_INVALID, "waited for an image that is not acquired");
    chain->waited = true;
    return XR_SUCCESS;
}

XrResult ReleaseImage(XrSwapchain handle, const XrSwapchainImageReleaseInfo*) {
    GET(Swapchain, chain, handle, XR_OBJECT_TYPE_SWAPCHAIN);
    // waited can only be true while an image is acquired, so this check also guarantees that the
    // queue read below is not empty.
    if (!chain->waited) return Refuse(XR_ERROR_CALL_ORDER_INVALID, "released an image not waited for");
    uint32_t index = chain->acquired.front();
    chain->acquired.pop_front();
    chain->waited = false;
    chain->everReleased = true;
    // The colour is taken now because the application may draw to this texture again after
    // acquiring it later.
    chain->lastColour = CentreColour(chain->textures[index], chain->width, chain->height);
    return XR_SUCCESS;
}

// ---- Frames and views

XrResult WaitFrame(XrSession handle, const XrFrameWaitInfo*, XrFrameState* out) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
    // Allows the next BeginFrame. The call returns immediately and does not hold the application
    // to the display rate.
    s->frameWaited = true;
    ++report.framesWaited;
    // In nanoseconds, about 11.1 ms, which is 90 frames a second.
    out->predictedDisplayPeriod = 11111111;
    out->predictedDisplayTime = Now() + out->predictedDisplayPeriod;
    s->lastPredicted = out->predictedDisplayTime;
    // Follows the polled state, so an application that has not yet read VISIBLE is told not to
    // draw.
    out->shouldRender = s->state == XR_SESSION_STATE_VISIBLE || s->state == XR_SESSION_STATE_FOCUSED;
    return XR_SUCCESS;
}

XrResult BeginFrame(XrSession handle, const XrFrameBeginInfo*) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
    if (!s->frameWaited) return Refuse(XR_ERROR_CALL_ORDER_INVALID, "frame begun before it was waited for");
    // Beginning again without an end drops the earlier frame. XR_FRAME_DISCARDED is a success code
    // and the new frame has begun, so framesBegun can run ahead of framesEnded.
    XrResult result = s->frameBegun ? XR_FRAME_DISCARDED : XR_SUCCESS;
    s->frameWaited = false;
    s->frameBegun = true;
    ++report.framesBegun;
    return result;
}

XrResult EndFrame(XrSession handle, const XrFrameEndInfo* info) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
    if (!s->frameBegun) return Refuse(XR_ERROR_CALL_ORDER_INVALID, "frame ended before it began");
    if (info->displayTime <= 0) return XR_ERROR_TIME_INVALID;
    if (info->environmentBlendMode != XR_ENVIRONMENT_BLEND_MODE_OPAQUE)
        return XR_ERROR_ENVIRONMENT_BLEND_MODE_UNSUPPORTED;
    // Looks at all chains of the session, including those no layer of this frame shows.
    for (Swapchain* chain : s->swapchains)
        if (!chain->acquired.empty())
            return Refuse(XR_ERROR_LAYER_INVALID,
                          "an acquired image was not released before the frame ended");
    // Collects one colour per eye and layer, so a single projection layer gives two.
    std::vector<uint32_t> colours;
    for (uint32_t l = 0; l < info->layerCount; ++l) {
        const XrCompositionLayerBaseHeader* layer = info->layers[l];
        if (!layer || layer->type != XR_TYPE_COMPOSITION_LAYER_PROJECTION) return XR_ERROR_LAYER_INVALID;
        auto* projection = reinterpret_cast<const XrCompositionLayerProjection*>(layer);
        if (projection->viewCount != 2)
            return Refuse(XR_ERROR_VALIDATION_FAILURE, "a projection needs both eyes");
        for (uint32_t v = 0; v < 2; ++v) {
            const XrSwapchainSubImage& image = projection->views[v].subImage;
            auto* chain =
                As<Swapchain>(reinterpret_cast<uint64_t>(image.swapchain), XR_OBJECT_TYPE_SWAPCHAIN);
            // A valid handle is not enough: the chain must also belong to this session.
            if (!chain || !s->swapchains.contains(chain)) return XR_ERROR_HANDLE_INVALID;
            if (!chain->everReleased)
                return Refuse(XR_ERROR_LAYER_INVALID, "a layer shows an unreleased swapchain");
            // A smaller rectangle is fine, for an application that draws to part of the image. The
            // report keeps the size from the last view checked.
            if (image.imageRect.extent.width > chain->width || image.imageRect.extent.height > chain->height)
                return XR_ERROR_SWAPCHAIN_RECT_INVALID;
            colours.push_back(chain->lastColour);
            report.eyeWidth = image.imageRect.extent.width;
            report.eyeHeight = image.imageRect.extent.height;
        }
    }
    // Reached only when every layer passed. A refused EndFrame leaves the frame begun, so the
    // application can correct the call and end it again.
    s->frameBegun = false;
    ++report.framesEnded;
    // Two colours mean exactly one projection layer, with the left eye first. A frame without
    // layers counts as ended but not as one with images, and the earlier eye colours stay in the
    // report.
    if (colours.size() == 2) {
        ++report.framesWithImages;
        report.eyeColour[0] = colours[0];
        report.eyeColour[1] = colours[1];
    }
    return XR_SUCCESS;
}

XrResult LocateViews(XrSession handle, const XrViewLocateInfo* info, XrViewState* state, uint32_t capacity,
                     uint32_t* count, XrView* views) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    GET(Space, base, info->space, XR_OBJECT_TYPE_SPACE);
    if (info->viewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    *count = 2;
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < 2) return XR_ERROR_SIZE_INSUFFICIENT;
    P b;
    WorldPose(*base, b);
    // The head as seen from the base space, the same calculation as in LocateSpace.
    P head = Compose(Invert(b), FromScript(script.headPosition, script.headOrientation));
    for (int v = 0; v < 2; ++v) {
        // The shift is composed inside the head pose, so the eyes turn with the head: after a half
        // turn about Y the left eye is on the world's +X side.
        views[v].pose = ToXr(Compose(head, P{{0, 0, 0, 1}, {v == 0 ? -HalfIpd : HalfIpd, 0, 0}}));
        // Each eye sees a little more on its outer side, as in a real headset.
        float outer = 0.9f, inner = 0.75f;
        // Angles in radians in the order left, right, up, down, with left and down negative. The
        // left eye spans -0.9 to 0.75 and the right eye mirrors it with -0.75 to 0.9.
        views[v].fov = {v == 0 ? -outer : -inner, v == 0 ? inner : outer, 0.8f, -0.85f};
    }
    state->viewStateFlags = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT |
                            XR_VIEW_STATE_ORIENTATION_TRACKED_BIT | XR_VIEW_STATE_POSITION_TRACKED_BIT;
    return XR_SUCCESS;
}

// ---- Paths and actions

XrResult StringToPath(XrInstance handle, const char* text, XrPath* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    std::string s = text;
    // A path starts with a slash, does not end with one and has no empty part. "/user/hand/left"
    // passes; "/" alone fails because it also ends with a slash.
    if (s.empty() || s[0] != '/' || s.back() == '/' || s.find("//") != std::string::npos)
        return XR_ERROR_PATH_FORMAT_INVALID;
    *out = PathOf(s);
    return XR_SUCCESS;
}

XrResult PathToString(XrInstance handle, XrPath path, uint32_t capacity, uint32_t* count, char* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    // XR_NULL_PATH needs its own test, because index 0 does exist in the table.
    if (path == XR_NULL_PATH || path >= i->paths.size()) return XR_ERROR_PATH_INVALID;
    const std::string& text = i->paths[path];
    *count = uint32_t(text.size() + 1);
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < *count) return XR_ERROR_SIZE_INSUFFICIENT;
    // The count includes the closing zero, so "/a" needs 3 bytes and the zero is copied along.
    std::memcpy(out, text.c_str(), *count);
    return XR_SUCCESS;
}

XrResult CreateActionSet(XrInstance handle, const XrActionSetCreateInfo*, XrActionSet* out) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    *out = reinterpret_cast<XrActionSet>(new ActionSet);
    return XR_SUCCESS;
}

XrResult DestroyActionSet(XrActionSet handle) {
    GET(ActionSet, set, handle, XR_OBJECT_TYPE_ACTION_SET);
    delete set;
    return XR_SUCCESS;
}

XrResult CreateAction(XrActionSet handle, const XrActionCreateInfo* info, XrAction* out) {
    GET(ActionSet, set, handle, XR_OBJECT_TYPE_ACTION_SET);
    // Attaching freezes a set, as OpenXR requires, so its actions must all be created before that.
    if (set->attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    auto* action = new Action;
    action->set = set;
    action->kind = info->actionType;
    // The paths are copied, because the caller's array need not outlive the call. A count of 0
    // leaves the list empty, and then the action cannot be asked about a single hand.
    action->subactions.assign(info->subactionPaths, info->subactionPaths + info->countSubactionPaths);
    *out = reinterpret_cast<XrAction>(action);
    return XR_SUCCESS;
}

XrResult DestroyAction(XrAction handle) {
    GET(Action, action, handle, XR_OBJECT_TYPE_ACTION);
    delete action;
    return XR_SUCCESS;
}

XrResult SuggestBindings(XrInstance handle, const XrInteractionProfileSuggestedBinding* info) {
    GET(Instance, i, handle, XR_OBJECT_TYPE_INSTANCE);
    std::string profile = TextOf(info->interactionProfile);
    if (!ProfileInputs.contains(profile))
        return Refuse(XR_ERROR_PATH_UNSUPPORTED, "unknown controller profile");
    // Gathered here first and stored only when all are valid. One bad binding refuses the whole
    // suggestion and leaves an earlier one for this profile untouched.
    std::vector<std::pair<Action*, XrPath>> bindings;
    for (uint32_t b = 0; b < info->countSuggestedBindings; ++b) {
        const XrActionSuggestedBinding& s = info->suggestedBindings[b];
        GET(Action, action, s.action, XR_OBJECT_TYPE_ACTION);
        if (action->set->attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
        if (!ValidBinding(profile, TextOf(s.binding)))
            return Refuse(XR_ERROR_PATH_UNSUPPORTED,
                          "a suggested binding names an input the controller lacks");
        bindings.emplace_back(action, s.binding);
    }
    // Replaces what was suggested for this profile before instead of adding to it.
    i->suggested[info->interactionProfile] = std::move(bindings);
    // Counts accepted calls, so suggesting twice for one profile counts as two.
    ++report.suggestedProfiles;
    return XR_SUCCESS;
}

XrResult AttachActionSets(XrSession handle, const XrSessionActionSetsAttachInfo* info) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    // A session takes its action sets in one call and cannot add more later.
    if (!s->attached.empty()) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    for (uint32_t n = 0; n < info->countActionSets; ++n) {
        GET(ActionSet, set, info->actionSets[n], XR_OBJECT_TYPE_ACTION_SET);
        set->attached = true;
        s->attached.push_back(set);
    }
    // The controller in the player's hands, if the application suggested bindings for it.
    XrPath profile = PathOf(script.profile);
    // The scripted profile is read at this point only, so the test must set it before the
    // application attaches. Without a matching suggestion the profile stays null and no event is
    // sent.
    if (instance->suggested.contains(profile)) {
        s->currentProfile = profile;
        std::snprintf(report.boundProfile, sizeof report.boundProfile, "%s", script.profile);
        XrEventDataBuffer buffer{XR_TYPE_EVENT_DATA_BUFFER};
        auto* e = reinterpret_cast<XrEventDataInteractionProfileChanged*>(&buffer);
        *e = {XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED, nullptr, handle};
        Push(buffer);
    }
    return XR_SUCCESS;
}

XrResult GetCurrentInteractionProfile(XrSession handle, XrPath topLevel, XrInteractionProfileState* out) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    if (s->attached.empty()) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    // Both hands always report the same profile, since the script holds one for the pair.
    std::string user = TextOf(topLevel);
    if (user != "/user/hand/left" && user != "/user/hand/right") return XR_ERROR_PATH_UNSUPPORTED;
    out->interactionProfile = s->currentProfile;
    return XR_SUCCESS;
}

XrResult SyncActions(XrSession handle, const XrActionsSyncInfo* info) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    for (uint32_t n = 0; n < info->countActiveActionSets; ++n) {
        GET(ActionSet, set, info->activeActionSets[n].actionSet, XR_OBJECT_TYPE_ACTION_SET);
        if (!set->attached) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    }
    // Nothing is copied from the script here: Read looks at it again for each query, so values the
    // test changes between two syncs are seen immediately.
    s->synced = true;
    // XR_SESSION_NOT_FOCUSED is a success code. The sync still counts, but BoundPaths returns
    // nothing until the application has polled FOCUSED.
    return s->state == XR_SESSION_STATE_FOCUSED ? XR_SUCCESS : XR_SESSION_NOT_FOCUSED;
}

// Reads an action as a number (the largest of its bound inputs) or a stick.
template <class State>
XrResult ReadAction(XrSession handle, const XrActionStateGetInfo* info, State* out, XrActionType kind,
                    auto&& store) {
    // The shared path of the three getters below: it checks the action, combines its readings and
    // leaves it to store to write the result in the form the state structure needs.
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    GET(Action, action, info->action, XR_OBJECT_TYPE_ACTION);
    if (!action->set->attached) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    if (action->kind != kind) return XR_ERROR_ACTION_TYPE_MISMATCH;
    // Asking for one hand works only if the action was created with that hand; a null path asks
    // for all of them.
    if (info->subactionPath && std::find(action->subactions.begin(), action->subactions.end(),
                                         info->subactionPath) == action->subactions.end())
        return XR_ERROR_PATH_UNSUPPORTED;
    // Turns true with the first bound input the script has a value for, even if that value is 0.
    out->isActive = XR_FALSE;
    Reading best;
    for (const std::string& path : BoundPaths(*s, *action, info->subactionPath)) {
        Reading r = Read(path);
        if (!r.present) continue;
        out->isActive = XR_TRUE;
        // The strongest input wins: with 0.3 on the left trigger and 0.7 on the right, the action
        // reads 0.7. Sticks are compared by length, so x and y come from the same stick.
        if (std::abs(r.value) >= std::abs(best.value)) best.value = r.value;
        if (std::hypot(r.vector.x, r.vector.y) >= std::hypot(best.vector.x, best.vector.y))
            best.vector = r.vector;
    }
    // Runs even when nothing is bound, so an inactive action reads as 0 and keeps no old value.
    store(*out, best);
    return XR_SUCCESS;
}

XrResult GetBoolean(XrSession s, const XrActionStateGetInfo* info, XrActionStateBoolean* out) {
    return ReadAction(s, info, out, XR_ACTION_TYPE_BOOLEAN_INPUT,
                      [](XrActionStateBoolean& o, const Reading& r) {
                          // An analogue input can drive a boolean action: a squeeze of 0.6 reads
                          // as pressed and 0.4 does not.
                          XrBool32 now = r.value >= 0.5f;
                          o.changedSinceLastSync = XR_FALSE;
                          o.currentState = now;
                          o.lastChangeTime = 0;
                      });
}

XrResult GetFloat(XrSession s, const XrActionStateGetInfo* info, XrActionStateFloat* out) {
    return ReadAction(s, info, out, XR_ACTION_TYPE_FLOAT_INPUT, [](XrActionStateFloat& o, const Reading& r) {
        o.currentState = r.value;
        o.changedSinceLastSync = XR_FALSE;
        o.lastChangeTime = 0;
    });
}

XrResult GetVector2f(XrSession s, const XrActionStateGetInfo* info, XrActionStateVector2f* out) {
    return ReadAction(s, info, out, XR_ACTION_TYPE_VECTOR2F_INPUT,
                      [](XrActionStateVector2f& o, const Reading& r) {
                          o.currentState = r.vector;
                          o.changedSinceLastSync = XR_FALSE;
                          o.lastChangeTime = 0;
                      });
}

XrResult GetPose(XrSession handle, const XrActionStateGetInfo* info, XrActionStatePose* out) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    GET(Action, action, info->action, XR_OBJECT_TYPE_ACTION);
    if (action->kind != XR_ACTION_TYPE_POSE_INPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    // Active means bound and in focus, not tracked. A hand the script marks as untracked is still
    // active here, while LocateSpace finds no pose for it.
    out->isActive = !BoundPaths(*s, *action, info->subactionPath).empty();
    return XR_SUCCESS;
}

XrResult ApplyHaptic(XrSession handle, const XrHapticActionInfo* info, const XrHapticBaseHeader* haptic) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    GET(Action, action, info->action, XR_OBJECT_TYPE_ACTION);
    if (action->kind != XR_ACTION_TYPE_VIBRATION_OUTPUT) return XR_ERROR_ACTION_TYPE_MISMATCH;
    // Checked before the cast below, because the caller passes just a base header.
    if (haptic->type != XR_TYPE_HAPTIC_VIBRATION) return XR_ERROR_VALIDATION_FAILURE;
    auto* vibration = reinterpret_cast<const XrHapticVibration*>(haptic);
    // With no hand given, each bound hand gets a pulse. While unfocused the list is empty, so the
    // call succeeds and the report does not change.
    for (const std::string& path : BoundPaths(*s, *action, info->subactionPath)) {
        int hand = path.rfind("/user/hand/left", 0) == 0 ? 0 : 1;
        ++report.hapticPulses[hand];
        report.hapticAmplitude[hand] = vibration->amplitude;
        report.hapticNanoseconds[hand] = vibration->duration;
    }
    return XR_SUCCESS;
}

// Only checks its handles; what ApplyHaptic put in the report stays there for the test to read.
XrResult StopHaptic(XrSession handle, const XrHapticActionInfo* info) {
    GET(Session, s, handle, XR_OBJECT_TYPE_SESSION);
    GET(Action, action, info->action, XR_OBJECT_TYPE_ACTION);
    return XR_SUCCESS;
}

// Declared early because the table lists this function and the function searches the table.
XrResult GetProcAddr(XrInstance, const char* name, PFN_xrVoidFunction* function);

struct Entry {
    const char* name;
    PFN_xrVoidFunction function;
};
// The cast drops the signature, and the loader casts back according to the name. The compiler
// cannot check that a name and its function belong together, so each pair must be matched by hand.
#define ENTRY(name, fn) {name, reinterpret_cast<PFN_xrVoidFunction>(fn)}
// A function missing from this table is reported to the loader as unsupported, even if it is
// defined above.
const Entry Entries[] = {
    ENTRY("xrGetInstanceProcAddr", GetProcAddr),
    ENTRY("xrEnumerateInstanceExtensionProperties", EnumerateExtensions),
    ENTRY("xrCreateInstance", CreateInstance),
    ENTRY("xrDestroyInstance", DestroyInstance),
    ENTRY("xrGetInstanceProperties", GetInstanceProperties),
    ENTRY("xrResultToString", ResultToString),
    ENTRY("xrStructureTypeToString", StructureTypeToString),
    ENTRY("xrPollEvent", PollEvent),
    ENTRY("xrGetSystem", GetSystem),
    ENTRY("xrGetSystemProperties", GetSystemProperties),
    ENTRY("xrEnumerateViewConfigurations", EnumerateViewConfigurations),
    ENTRY("xrGetViewConfigurationProperties", GetViewConfigurationProperties),
    ENTRY("xrEnumerateViewConfigurationViews", EnumerateViewConfigurationViews),
    ENTRY("xrEnumerateEnvironmentBlendModes", EnumerateBlendModes),
    ENTRY("xrGetOpenGLGraphicsRequirementsKHR", GetGlRequirements),
    ENTRY("xrCreateSession", CreateSession),
    ENTRY("xrDestroySession", DestroySession),
    ENTRY("xrBeginSession", BeginSession),
    ENTRY("xrEndSession", EndSession),
    ENTRY("xrRequestExitSession", RequestExitSession),
    ENTRY("xrEnumerateReferenceSpaces", EnumerateReferenceSpaces),
    ENTRY("xrCreateReferenceSpace", CreateReferenceSpace),
    ENTRY("xrCreateActionSpace", CreateActionSpace),
    ENTRY("xrDestroySpace", DestroySpace),
    ENTRY("xrLocateSpace", LocateSpace),
    ENTRY("xrEnumerateSwapchainFormats", EnumerateSwapchainFormats),
    ENTRY("xrCreateSwapchain", CreateSwapchain),
    ENTRY("xrDestroySwapchain", DestroySwapchain),
    ENTRY("xrEnumerateSwapchainImages", EnumerateSwapchainImages),
    ENTRY("xrAcquireSwapchainImage", AcquireImage),
    ENTRY("xrWaitSwapchainImage", WaitImage),
    ENTRY("xrReleaseSwapchainImage", ReleaseImage),
    ENTRY("xrWaitFrame", WaitFrame),
    ENTRY("xrBeginFrame", BeginFrame),
    ENTRY("xrEndFrame", EndFrame),
    ENTRY("xrLocateViews", LocateViews),
    ENTRY("xrStringToPath", StringToPath),
    ENTRY("xrPathToString", PathToString),
    ENTRY("xrCreateActionSet", CreateActionSet),
    ENTRY("xrDestroyActionSet", DestroyActionSet),
    ENTRY("xrCreateAction", CreateAction),
    ENTRY("xrDestroyAction", DestroyAction),
    ENTRY("xrSuggestInteractionProfileBindings", SuggestBindings),
    ENTRY("xrAttachSessionActionSets", AttachActionSets),
    ENTRY("xrGetCurrentInteractionProfile", GetCurrentInteractionProfile),
    ENTRY("xrSyncActions", SyncActions),
    ENTRY("xrGetActionStateBoolean", GetBoolean),
    ENTRY("xrGetActionStateFloat", GetFloat),
    ENTRY("xrGetActionStateVector2f", GetVector2f),
    ENTRY("xrGetActionStatePose", GetPose),
    ENTRY("xrApplyHapticFeedback", ApplyHaptic),
    ENTRY("xrStopHapticFeedback", StopHaptic),
};

// The instance is ignored, so functions needed before an instance exists, such as
// xrCreateInstance, are found the same way as the others.
XrResult GetProcAddr(XrInstance, const char* name, PFN_xrVoidFunction* function) {
    for (const Entry& entry : Entries) {
        if (std::strcmp(entry.name, name) == 0) {
            *function = entry.function;
            return XR_SUCCESS;
        }
    }
    *function = nullptr;
    // The pointer is set to null as well, so that a caller cannot go on with an old value.
    return XR_ERROR_FUNCTION_UNSUPPORTED;
}

}  // namespace

// Where the loader enters the library: it looks this name up and gets GetProcAddr back, through
// which it finds the rest.
EXPORT XrResult xrNegotiateLoaderRuntimeInterface(const XrNegotiateLoaderInfo* loader,
                                                  XrNegotiateRuntimeRequest* request) {
    // Only interface version 1 is spoken, so it must lie within the loader's range: 1 to 1 passes,
    // a minimum of 2 does not.
    if (!loader || !request || loader->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
        request->structType != XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST ||
        loader->minInterfaceVersion > 1 || loader->maxInterfaceVersion < 1)
        return XR_ERROR_INITIALIZATION_FAILED;
    request->runtimeInterfaceVersion = 1;
    request->runtimeApiVersion = XR_CURRENT_API_VERSION;
    request->getInstanceProcAddr = GetProcAddr;
    return XR_SUCCESS;
}

// Gives direct access to the live script, so a change needs no further call to take effect. The
// address stays the same while the library is loaded.
EXPORT TestRuntimeScript* TestRuntime_Script() {
    return &script;
}
// The same live object each time: counters move on as the application runs, so a test that needs
// an earlier value has to copy it.
EXPORT const TestRuntimeReport* TestRuntime_Report() {
    return &report;
}

// Moves only between VISIBLE and FOCUSED and judges by the end of the queue, so asking twice
// queues a single event. In other states, such as while stopping, it does nothing.
EXPORT void TestRuntime_SetFocused(int focused) {
    if (!instance || !instance->session) return;
    XrSessionState state = QueuedState();
    if (focused && state == XR_SESSION_STATE_VISIBLE) PushState(XR_SESSION_STATE_FOCUSED);
    if (!focused && state == XR_SESSION_STATE_FOCUSED) PushState(XR_SESSION_STATE_VISIBLE);
}

// The runtime asks for the exit, as when a player quits from the headset's menu. The application
// sees the same steps as after its own request, and its EndSession then leads to EXITING.
EXPORT void TestRuntime_RequestExit() {
    if (!instance || !instance->session || !instance->session->running) return;
    instance->session->exitRequested = true;
    StopFrom(QueuedState());
}

// Only announces the loss; the session and its objects remain until the application destroys them.
EXPORT void TestRuntime_LoseSession() {
    PushState(XR_SESSION_STATE_LOSS_PENDING);
}

// Sends only the notice. The LOCAL space stays where it is, and the pose in the event is marked as
// not valid, so the application cannot work out a shift from it.
EXPORT void TestRuntime_RecenterLocal() {
    if (!instance || !instance->session) return;
    XrEventDataBuffer buffer{XR_TYPE_EVENT_DATA_BUFFER};
    auto* e = reinterpret_cast<XrEventDataReferenceSpaceChangePending*>(&buffer);
    *e = {XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING,
          nullptr,
          reinterpret_cast<XrSession>(instance->session),
          XR_REFERENCE_SPACE_TYPE_LOCAL,
          Now(),
          XR_FALSE,
          {{0, 0, 0, 1}, {0, 0, 0}}};
    Push(buffer);
}

// Assigns in place, so pointers the test already holds stay valid. The instance, the session and
// queued events are left alone, so destroy those first for a clean start.
EXPORT void TestRuntime_Reset() {
    script = {};
    report = {};
}
