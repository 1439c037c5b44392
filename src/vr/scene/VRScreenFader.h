// The one black fade of every headset scene change, kept across scene loads. It fades the view to
// black, runs the change on the third fully black frame, holds black until the new scene has loaded
// and the seat has been recentred plus three settle frames, and fades back in. A scene loaded without
// it (a plain load, or the network's scene change) turns the view black at once and comes up the same
// way. Timings are seconds of unscaled time; alpha is how black the view is, 0 to 1.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace qz::engine {
class Camera;
class Material;
class MeshRenderer;
class Scene;
namespace net {
class NetworkManager;
struct SceneLoadData;
}  // namespace net
}  // namespace qz::engine

namespace qz::vr {

class VRScreenFader : public engine::Component {
public:
    static constexpr float FadeOutDuration = 0.25f;
    static constexpr float FadeInDuration = 0.3f;
    static constexpr int BlackFramesBeforeSwitch = 2;
    static constexpr int SettleFrames = 3;
    static constexpr float FadeInTimeout = 3;
    static constexpr float SceneWaitTimeout = 30;
    static constexpr float MaxStep = 1.0f / 30;
    static constexpr int SortingOrder = 32767;

    // The fader, made on first use: it starts black, its scene counted as loaded.
    static VRScreenFader& Ensure();
    static VRScreenFader* Instance();
    // Fades out, runs `onBlack` on the third black frame and comes back in once the next scene is up.
    static void FadeOutThen(std::function<void()> onBlack);
    // Black at once, waiting for a scene.
    static void SnapBlack();
    static float Alpha();
    static bool IsTransitioning();

    void StartFadeOut(std::function<void()> callback);
    void BeginWaitForScene(bool sceneAlreadyLoaded);

    // For tests: the state behind the fade.
    float CurrentAlpha() const { return alpha; }
    float Target() const { return target; }
    bool WaitingForScene() const { return waitingForScene; }
    bool HasPendingChange() const { return static_cast<bool>(onBlack); }
    int SettleFramesLeft() const { return settleFramesLeft; }
    engine::Camera* FallbackCamera() const { return fallbackCamera.Get(); }
    engine::MeshRenderer* Quad() const { return quad.Get(); }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStep() override;
    void OnDestroyed() override;

private:
    void Build();
    void Apply();
    void OnSceneLoaded(engine::Scene& scene);
    void OnRecentered();
    void OnNetworkSceneLoadStart(const std::shared_ptr<engine::net::SceneLoadData>& data);
    // Follows the network's scene manager, whose load start turns the view black.
    void WatchNetworkScenes(bool enabled);

    float alpha = 0;
    float target = 0;
    std::function<void()> onBlack;
    int blackFrames = 0;
    bool waitingForScene = false;
    double waitStartedAt = 0;
    double sceneLoadedAt = -1;
    int settleFramesLeft = -1;
    std::shared_ptr<engine::Material> material;
    engine::Ref<engine::MeshRenderer> quad;
    engine::Ref<engine::Camera> fallbackCamera;
    engine::Ref<engine::net::NetworkManager> netScenes;
    engine::Subscription netSubscription;
    int loadedSubscription = -1, recenteredSubscription = -1;
};

}  // namespace qz::vr
