/*
 * Builds a camera, two lights and an anchor under one object, then loads avatars onto the anchor
 * asynchronously. Show and Hide each raise generation, and LoadAsync compares its own number with
 * it after the wait to decide between installing and releasing. Install swaps the instance, resets
 * its placement and layer, and has the camera framed to its bounds. The stage owns the instance
 * and releases it on replacement, hiding and destruction.
 */
#include "online/menu/AvatarPreviewStage.h"

#include <cmath>

#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace qz::avatar {

using namespace engine;

AvatarPreviewStage& AvatarPreviewStage::Create() {
    Object& object = Object::Create("AvatarPreviewStage");
    object.GetTransform().SetPosition(StagePosition);
    auto& stage = object.AddComponent<AvatarPreviewStage>();
    stage.Build();
    return stage;
}

void AvatarPreviewStage::Build() {
    // Bit 11 alone, shared by the camera and both lights; an object on another layer is neither
    // drawn nor lit here.
    constexpr uint32_t Mask = 1u << PreviewLayer;
    renderTexture = std::make_shared<RenderTexture>(TextureWidth, TextureHeight, 16);
    renderTexture->name = "AvatarPreviewRT";

    Object& cameraObject = Object::Create("PreviewCamera", &GetObject());
    cameraObject.SetLayer(PreviewLayer);
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.backgroundColor = Vec4(0, 0, 0, 0);  // transparent around the avatar
    camera.cullingMask = Mask;
    camera.fieldOfView = FieldOfView;
    camera.nearClip = 0.05f;
    camera.farClip = 20.0f;
    camera.targetTexture = renderTexture;
    camera.bloom = false;
    camera.shadows = false;
    camera.cacheStaticScene = false;  // the avatar turns every frame
    cameraObject.GetTransform().SetLocalPosition({0, 1.0f, -4.0f});
    previewCamera = Ref<Camera>(camera);

    auto light = [&](const char* name, Vec3 angles, float intensity) {
        Object& o = Object::Create(name, &GetObject());
        o.SetLayer(PreviewLayer);
        o.GetTransform().SetLocalEulerAngles(angles);
        auto& l = o.AddComponent<Light>();
        l.type = LightType::Directional;
        l.cullingMask = Mask;
        l.intensity = intensity;
        l.shadows = false;
    };
    light("PreviewLight", {30, 150, 0}, 2.2f);
    light("PreviewFillLight", {20, -30, 0}, 1.0f);

    Object& anchor = Object::Create("AvatarAnchor", &GetObject());
    anchor.SetLayer(PreviewLayer);
    avatarAnchor = Ref<Transform>(anchor.GetTransform());
}

// Raises the event only on a real change, so a second Show during a load does not announce loading
// twice.
void AvatarPreviewStage::SetLoading(bool on) {
    if (loading == on) return;
    loading = on;
    LoadingChanged.Raise(on);
}

// Raising generation makes any earlier load outdated. The avatar already on show stays until the
// new one is installed, and an id that resolves to nothing changes nothing.
void AvatarPreviewStage::Show(const std::string& avatarId) {
    AvatarDescriptorPtr descriptor = AvatarRegistry::ResolveOrFallback(avatarId);
    if (!descriptor) return;
    SetLoading(true);
    (void)LoadAsync(std::move(descriptor), ++generation);
}

Task<> AvatarPreviewStage::LoadAsync(AvatarDescriptorPtr descriptor, int32_t forGeneration) {
    AvatarInstancePtr loaded;
    try {
        loaded = co_await AvatarLoader::LoadAsync(descriptor, avatarAnchor.Get(), DestroyToken());
    } catch (const OperationCancelled&) {
        loaded = nullptr;  // the stage went away: end quietly
    }
    if (loaded) {
        // If A was asked for as 1 and B as 2, A finishing late finds 1 != 2 and is released,
        // whichever order they finish in.
        if (generation != forGeneration || DestroyToken().IsCancelled())
            loaded->Release();
        else
            Install(std::move(loaded));
    }
    // An outdated load must not end the loading state of the newer one.
    if (generation == forGeneration && loading) SetLoading(false);
}

void AvatarPreviewStage::Install(AvatarInstancePtr loaded) {
    if (instance) instance->Release();
    instance = std::move(loaded);
    Object* root = instance->Root();
    if (!root) return;
    if (Transform* anchor = avatarAnchor.Get()) root->SetParent(&anchor->GetObject(), false);
    root->GetTransform().SetLocalPosition({0, 0, 0});
    root->GetTransform().SetLocalRotation(Math::Identity);
    // Without this the avatar's parts would keep their own layers and the preview camera would not
    // see them.
    root->SetLayerRecursively(PreviewLayer);
    // A new avatar first shows its face: the camera stands in front of where avatars look.
    if (Transform* anchor = avatarAnchor.Get()) anchor->SetLocalRotation(Math::AngleAxis(180.0f, Math::Up));
    // Framing uses world bounds, so it has to follow the placement and the turn.
    FrameCamera();
}

void AvatarPreviewStage::FrameCamera() {
    Object* root = instance ? instance->Root() : nullptr;
    Camera* camera = previewCamera.Get();
    if (!root || !camera) return;
    std::optional<Bounds> box;
    for (Renderer* renderer : root->GetComponentsInChildren<Renderer>(true)) {
        const Bounds b = renderer->WorldBounds();
        if (box)
            box->Encapsulate(b);
        else
            box = b;
    }
    if (!box) return;
    const Vec3 centre = box->Center(), extent = box->Extents();
    const float halfFov = camera->fieldOfView * 0.5f * Math::Deg2Rad;
    // Backs off far enough for 1.2 times the half height to fit, measured from the box's front
    // face. With extents y = 0.9 and z = 0.3 and a 15 degree half angle, 0.3 + 1.08 / 0.268 is
    // about 4.3.
    const float distance = extent.z + 1.2f * extent.y / std::tan(halfFov);
    Transform& t = camera->GetTransform();
    t.SetPosition({centre.x, centre.y, centre.z - distance});
    t.LookAt(centre, Math::Up);
}

// Raising generation discards a load still under way; since that load will no longer clear the
// loading state, it is cleared here.
void AvatarPreviewStage::Hide() {
    ++generation;
    SetLoading(false);
    if (instance) instance->Release();
    instance = nullptr;
}

void AvatarPreviewStage::OnStep() {
    if (!instance) return;
    // Scaled by frame time, a full turn takes 12 seconds at any frame rate.
    if (Transform* anchor = avatarAnchor.Get())
        anchor->Rotate(Math::Up, RotationSpeed * Time::DeltaTime(), Space::World);
}

void AvatarPreviewStage::OnDestroyed() {
    ++generation;
    if (instance) instance->Release();
    instance = nullptr;
    // The camera lets go of the texture before it is released, so it has no released target left
    // to draw into.
    if (Camera* camera = previewCamera.Get()) camera->targetTexture = nullptr;
    if (renderTexture) renderTexture->Release();
    renderTexture = nullptr;
}

}  // namespace qz::avatar
