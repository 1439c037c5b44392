/*
 * Drives the fade as a small state machine that advances in OnStep. Requests and scene events
 * mostly only set state: a pending change, a flag for the wait, the time the scene loaded and a
 * count of settle frames. OnStep reads these, moves alpha towards its target, runs the pending
 * change on black and begins the wait for its scene. A load time or settle count of -1 means that
 * the load or the recentre has not come yet.
 */
#include "vr/scene/VRScreenFader.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/replication/NetworkManager.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "vr/scene/VRSceneBootstrap.h"

namespace qz::vr {

using namespace engine;

namespace {

Ref<VRScreenFader> instance;

double Now() {
    return Time::UnscaledSinceStart();
}

std::shared_ptr<Mesh> QuadMesh() {
    MeshData data;
    data.name = "VRScreenFadeQuad";
    data.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    data.indices = {0, 2, 1, 0, 3, 2};
    data.subMeshes.push_back({0, 6});
    // The shader draws it over the whole view wherever it is, so it must never be culled.
    data.bounds = Bounds{Vec3(-50000.0f), Vec3(50000.0f)};
    return Mesh::Create(std::move(data));
}

}  // namespace

VRScreenFader* VRScreenFader::Instance() {
    return instance.Get();
}

VRScreenFader& VRScreenFader::Ensure() {
    if (VRScreenFader* live = instance.Get()) return *live;
    Object& object = Object::Create("VRScreenFader");
    object.KeepAcrossLoads();
    auto& fader = object.AddComponent<VRScreenFader>();
    instance = Ref<VRScreenFader>(fader);
    // OnCreated may have built the quad already while the component was added; the check prevents
    // a second one.
    if (!fader.quad) fader.Build();
    // The first headset scene of the run comes up behind black, its scene counted as loaded.
    fader.alpha = fader.target = 1;
    // With the load time set below, this wait ends after a recentre and its settle frames, or
    // after 3 s without one.
    fader.waitingForScene = true;
    fader.waitStartedAt = fader.sceneLoadedAt = Now();
    fader.settleFramesLeft = -1;
    fader.Apply();
    return fader;
}

void VRScreenFader::FadeOutThen(std::function<void()> change) {
    Ensure().StartFadeOut(std::move(change));
}

// Leaves a pending change untouched; OnNetworkSceneLoadStart calls this only when there is none.
void VRScreenFader::SnapBlack() {
    VRScreenFader& fader = Ensure();
    fader.alpha = fader.target = 1;
    fader.waitingForScene = true;
    fader.waitStartedAt = Now();
    fader.sceneLoadedAt = -1;
    fader.settleFramesLeft = -1;
    fader.Apply();
}

float VRScreenFader::Alpha() {
    VRScreenFader* fader = instance.Get();
    return fader ? fader->alpha : 0.0f;
}

bool VRScreenFader::IsTransitioning() {
    VRScreenFader* fader = instance.Get();
    // Alpha alone is not enough: a change requested this frame is pending while the view is still
    // clear.
    return fader && (fader->waitingForScene || fader->onBlack || fader->alpha > 0);
}

void VRScreenFader::StartFadeOut(std::function<void()> callback) {
    if (callback) {
        // Black and waiting for the last change's scene: a second change now would cut the first short.
        if (waitingForScene && !onBlack && sceneLoadedAt < 0 && alpha >= 1) {
            Log::Warning("[VRScreenFader] 切り替え中のため、新しい切り替えを無視しました");
            return;
        }
        // A change requested while another is still pending replaces it, and only the newer one
        // runs.
        onBlack = std::move(callback);
        target = 1;
    } else {
        target = 1;
        // A pending change begins its own wait when it runs, so none is begun here for it.
        if (!onBlack) BeginWaitForScene(false);
    }
    blackFrames = 0;
}

void VRScreenFader::BeginWaitForScene(bool sceneAlreadyLoaded) {
    waitingForScene = true;
    waitStartedAt = Now();
    sceneLoadedAt = sceneAlreadyLoaded ? Now() : -1;
    settleFramesLeft = -1;
}

void VRScreenFader::Build() {
    material = Material::Create("screen_fade", "VR/ScreenFade");
    material->blend = BlendMode::Alpha;
    material->cull = CullMode::Off;
    material->depthTest = CompareFunction::Disabled;
    material->depthWrite = false;
    material->queue = RenderQueue::Overlay + 1000;  // after every interface that stays on top
    material->SetColor(Vec4(0, 0, 0, alpha));

    Object& quadObject = Object::Create("Quad", &GetObject());
    auto& renderer = quadObject.AddComponent<MeshRenderer>();
    renderer.mesh = QuadMesh();
    renderer.materials = {material};
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    renderer.sortingOrder = SortingOrder;
    quad = Ref<MeshRenderer>(renderer);

    // Clears to black and draws nothing, since its mask is 0. Apply turns it on while there is no
    // main camera, so the view is still cleared between scenes.
    auto& camera = GetObject().AddComponent<Camera>();
    camera.clearMode = ClearMode::ColorAndDepth;
    camera.backgroundColor = {0, 0, 0, 1};
    camera.cullingMask = 0;
    camera.depth = -100;
    camera.shadows = false;
    camera.SetEnabled(false);
    fallbackCamera = Ref<Camera>(camera);
}

void VRScreenFader::OnCreated() {
    if (!quad) Build();
}

void VRScreenFader::OnEnabled() {
    if (loadedSubscription < 0)
        loadedSubscription =
            SceneManager::Loaded().Subscribe(this, [this](Scene& scene) { OnSceneLoaded(scene); });
    if (recenteredSubscription < 0)
        recenteredSubscription = VRSceneBootstrap::Recentered().Subscribe(this, [this] { OnRecentered(); });
}

void VRScreenFader::OnDisabled() {
    WatchNetworkScenes(false);
    if (loadedSubscription >= 0) SceneManager::Loaded().Unsubscribe(loadedSubscription);
    if (recenteredSubscription >= 0) VRSceneBootstrap::Recentered().Unsubscribe(recenteredSubscription);
    loadedSubscription = recenteredSubscription = -1;
}

void VRScreenFader::OnDestroyed() {
    // Destroying some other fader must not drop the reference to the live one.
    if (instance.Get() == this) instance = Ref<VRScreenFader>();
    material.reset();
}

void VRScreenFader::OnSceneLoaded(Scene&) {
    if (!waitingForScene) {
        // Nobody announced this load: black at once, and a wait of its own from here. What the last
        // change left in the timers would otherwise fade in before the new seat is recentred.
        waitingForScene = true;
        alpha = target = 1;
        waitStartedAt = Now();
        sceneLoadedAt = -1;
        settleFramesLeft = -1;
        blackFrames = 0;
        Apply();
    }
    // Only the first load of a wait is timed, so a further scene loaded during the same wait does
    // not extend the 3 s limit.
    if (sceneLoadedAt < 0) {
        sceneLoadedAt = Now();
        settleFramesLeft = -1;
    }
}

void VRScreenFader::WatchNetworkScenes(bool enabled) {
    net::NetworkManager* manager = enabled ? World::FindFirst<net::NetworkManager>() : nullptr;
    // OnStep comes here every frame, so the subscription is rebuilt only when a different manager
    // is found.
    if (manager == netScenes.Get()) return;
    netSubscription.Dispose();
    netScenes = manager ? Ref<net::NetworkManager>(*manager) : Ref<net::NetworkManager>();
    if (manager)
        netSubscription = manager->Scenes().loadStart.Scoped(
            [this](const std::shared_ptr<net::SceneLoadData>& data) { OnNetworkSceneLoadStart(data); });
}

void VRScreenFader::OnNetworkSceneLoadStart(const std::shared_ptr<net::SceneLoadData>& data) {
    // A load that adds to the present scenes does not turn the view black.
    if (!data || !data->replaceAll) return;
    if (!onBlack) {
        SnapBlack();
        return;
    }
    // The pending change runs after its black frames.
    alpha = target = 1;
    Apply();
}

void VRScreenFader::OnRecentered() {
    // A recentre before the awaited scene has loaded belongs to the old seat and must not end the
    // black. Another one during settling starts the count again at 3.
    if (waitingForScene && sceneLoadedAt >= 0 && !onBlack) settleFramesLeft = SettleFrames;
}

void VRScreenFader::OnStep() {
    WatchNetworkScenes(true);
    const double now = Now();
    // Hold black while a scene loads and settles.
    if (waitingForScene && !onBlack) {
        // After a recentre, three steps take the count from 3 to 0 and the fourth starts the
        // fade-in. Without a recentre the count stays at -1, and only FadeInTimeout ends the wait.
        if (sceneLoadedAt >= 0 && settleFramesLeft > 0) {
            --settleFramesLeft;
        } else if (sceneLoadedAt >= 0) {
            if (settleFramesLeft == 0 || now - sceneLoadedAt > FadeInTimeout) {
                waitingForScene = false;
                target = 0;
            }
        } else if (now - waitStartedAt > SceneWaitTimeout) {
            // No scene arrived within 30 s, so the view comes back instead of staying black.
            waitingForScene = false;
            target = 0;
        }
    }

    // A slow frame counts as at most a thirtieth of a second.
    const float step =
        std::min(Time::UnscaledDeltaTime(), MaxStep) / (alpha < target ? FadeOutDuration : FadeInDuration);
    // A frame of 0.1 s is cut to 1/30 s and moves alpha by about 0.13 on the way to black, so a
    // fade from clear takes at least eight steps.
    alpha = Math::MoveTowards(alpha, target, step);

    // The order of the tests matters: blackFrames advances only while a change is pending and the
    // view is fully black.
    if (onBlack && alpha >= 1 && ++blackFrames > BlackFramesBeforeSwitch) {
        std::function<void()> change = std::move(onBlack);
        onBlack = nullptr;
        blackFrames = 0;
        // The wait must begin before the call. A load that finishes inside it is then taken by
        // OnSceneLoaded as the awaited one; beginning afterwards would erase its load time.
        BeginWaitForScene(false);
        try {
            change();
        } catch (const std::exception& error) {
            // The wait goes on after a failure, so if no scene loads the view returns after
            // SceneWaitTimeout.
            Log::Error("[VRScreenFader] the scene change failed: {}", error.what());
        }
    }
    Apply();
}

void VRScreenFader::Apply() {
    if (MeshRenderer* renderer = quad.Get()) renderer->SetEnabled(alpha > 0);
    if (material) material->SetColor(Vec4(0, 0, 0, alpha));
    if (Camera* camera = fallbackCamera.Get()) camera->SetEnabled(Camera::Main() == nullptr);
}

}  // namespace qz::vr
