// The supporters' wall in the title's room: the names on three supporters' boards, each on a sign pinned
// at a random spot and tilt inside a rectangle of the wall, so that no two signs overlap. Built once per
// title; later openings show the same signs.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/scene/Object.h"

namespace qz {

class SignWall : public engine::Component {
public:
    struct UIparam {
        engine::Ref<engine::Object> SignRoot;
        // Inactive objects, each with a world label and a box collider on the table layer.
        engine::Ref<engine::Object> signTemplate_Gold, signTemplate_Platinum, signTemplate_Vip;
    };
    UIparam uiParam;
    bool isCreated = false;

    static SignWall* Instance() { return instance.Get(); }
    engine::Task<> SetupAsync();
    void ResetCreatedFlag() { isCreated = false; }
    void CreateSigns(const std::vector<std::string>& entries, engine::Object& signTemplate, int tryCount,
                     int max, float min_x, float max_x, float min_y, float max_y, float min_r, float max_r);
    bool CreateInstance(float pos_x, float pos_y, float pos_z, float rotation, engine::Object& signTemplate,
                        const std::string& name);

private:
    static inline engine::Ref<SignWall> instance;
};

}  // namespace qz
