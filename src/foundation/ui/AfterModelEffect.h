// A motion trail: tinted copies of a model that follow it a few frames behind, each with its own delay
// and colour, from a history of the model's last 24 poses.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Object.h"

namespace qz::core {

class AfterModelEffect : public engine::Component {
public:
    static constexpr int MAX_FRAME = 24;
    struct Param {
        int frame = 0;  // how many frames behind
        engine::Vec4 color{1.0f};
    };

    engine::Ref<engine::Object> orgObject;
    std::shared_ptr<engine::Material> material;
    engine::Ref<engine::Transform> rootTrans;  // its local scale multiplies the recorded scale
    std::vector<Param> datas;
    float offsetZ = 0;  // added along z for each further copy

    const std::vector<engine::Ref<engine::Object>>& Models() const { return models; }

protected:
    void OnCreated() override;
    void OnStep() override;

private:
    std::array<engine::Vec3, MAX_FRAME> posQueue{};
    std::array<engine::Quat, MAX_FRAME> rotQueue{};
    std::array<engine::Vec3, MAX_FRAME> scaleQueue{};
    std::vector<engine::Ref<engine::Object>> models;
    int index = 0;
};

}  // namespace qz::core
