/*
 * Clones the model once for each entry of datas, then on each step records the model's pose and
 * puts every clone at an older recorded one. The clones and datas are matched by position, so the
 * order of datas must stay as it was at creation. Without a model neither method does anything.
 */
#include "foundation/ui/AfterModelEffect.h"

#include <algorithm>

#include "engine/render/MeshRenderer.h"

namespace qz::core {

void AfterModelEffect::OnCreated() {
    engine::Object* original = orgObject.Get();
    if (!original) return;
    for (const Param& param : datas) {
        engine::Object& copy = engine::Object::Clone(*original, &GetObject());
        for (engine::MeshRenderer* renderer : copy.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            if (!material) continue;
            // One tinted copy for each renderer fills all its slots, so the colour is not set on
            // the shared material.
            std::shared_ptr<engine::Material> tinted = material->Copy();
            tinted->SetColor("_Color", param.color);
            for (auto& slot : renderer->materials) slot = tinted;
            if (renderer->materials.empty()) renderer->materials.push_back(tinted);
        }
        copy.GetTransform().SetLocalScale({0, 0, 0});
        models.emplace_back(copy);
    }
    const engine::Transform& t = original->GetTransform();
    posQueue.fill(t.Position());
    rotQueue.fill(t.Rotation());
    // Scale zero keeps a clone invisible until its slot holds a recorded pose: with a frame of 5
    // it reads slot 18, first written on the 19th step.
    scaleQueue.fill({0, 0, 0});
}

void AfterModelEffect::OnStep() {
    engine::Object* original = orgObject.Get();
    if (!original) return;
    const engine::Transform& t = original->GetTransform();
    engine::Vec3 rootScale = rootTrans ? rootTrans->LocalScale() : engine::Vec3(1.0f);
    posQueue[index] = t.Position();
    rotQueue[index] = t.Rotation();
    scaleQueue[index] = t.LocalScale() * rootScale;
    if (index < MAX_FRAME - 1) {
        ++index;
    } else {
        // Once the history is full, the oldest pose drops out at the front and index stays at 23,
        // the slot written next.
        std::move(posQueue.begin() + 1, posQueue.end(), posQueue.begin());
        std::move(rotQueue.begin() + 1, rotQueue.end(), rotQueue.begin());
        std::move(scaleQueue.begin() + 1, scaleQueue.end(), scaleQueue.begin());
    }
    for (size_t k = 0; k < models.size() && k < datas.size(); ++k) {
        engine::Object* copy = models[k].Get();
        if (!copy) continue;
        // The clamp keeps the slot inside the arrays: a frame of 30 gives -7, which becomes slot
        // 0, the oldest pose.
        int slot = std::clamp(MAX_FRAME - 1 - datas[k].frame, 0, MAX_FRAME - 1);
        engine::Vec3 p = posQueue[slot];
        p.z += offsetZ * static_cast<float>(k + 1);
        copy->GetTransform().SetPositionAndRotation(p, rotQueue[slot]);
        copy->GetTransform().SetLocalScale(scaleQueue[slot]);
    }
}

}  // namespace qz::core
