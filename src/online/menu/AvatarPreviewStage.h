// A small studio far below the scene where the chosen avatar turns slowly in front of its own camera,
// drawn into a texture that the avatar panel shows. It lights and sees only its own layer, so nothing of
// the scene gets in, and only the newest choice is ever shown: a load that finishes after a newer show,
// a hide or the stage's end gives back what it loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "online/avatars/AvatarLoader.h"

namespace qz::avatar {

class AvatarPreviewStage : public engine::Component {
public:
    static constexpr int PreviewLayer = 11;
    static constexpr float RotationSpeed = 30.0f;  // degrees per second
    static constexpr int TextureWidth = 512, TextureHeight = 768;
    static inline const engine::Vec3 StagePosition{0, -1000, 0};
    static constexpr float FieldOfView = 30.0f;

    engine::Ref<engine::Camera> previewCamera;
    std::shared_ptr<engine::RenderTexture> renderTexture;
    engine::Ref<engine::Transform> avatarAnchor;
    AvatarInstancePtr instance;
    int32_t generation = 0;

    static AvatarPreviewStage& Create();

    void Show(const std::string& avatarId);
    void Hide();
    const std::shared_ptr<engine::RenderTexture>& Texture() const { return renderTexture; }
    bool IsLoading() const { return loading; }
    engine::Event<bool> LoadingChanged;

protected:
    void OnStep() override;
    void OnDestroyed() override;

private:
    void Build();
    engine::Task<> LoadAsync(AvatarDescriptorPtr descriptor, int32_t forGeneration);
    void Install(AvatarInstancePtr loaded);
    void FrameCamera();
    void SetLoading(bool on);

    bool loading = false;
};

}  // namespace qz::avatar
