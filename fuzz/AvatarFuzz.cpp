// An avatar file as a player shares it. The reader checks the content whole; whatever it accepts is built
// into objects, which must then hold nothing that points outside the file.
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzInput.h"
#include "online/avatars/GltfAvatar.h"

namespace {

using namespace qz::engine;

Object& Parent() {
    static Object* parent = [] {
        SceneManager::Register("Empty", [](Scene&) {});
        SceneManager::Load("Empty");
        FrameLoop::RunFrame(1.0 / 60);
        return &Object::Create("Player");
    }();
    return *parent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::fuzz::QuietLog();
    Object& parent = Parent();
    qz::avatar::GltfAvatarFile file;
    std::string error;
    if (!file.Read({data, size}, error)) return 0;
    file.IsHumanoid();
    file.Build(&parent).Destroy();
    FrameLoop::RunFrame(1.0 / 60);
    return 0;
}
