// The base of the application-wide managers: each type is reached from anywhere through its static
// Instance, found among the objects tagged "GameController" (then, with a warning, among all objects of
// the type) and cached until that object is destroyed. It never creates a manager.
#pragma once

#include <string>

#include "engine/core/Lifetime.h"
#include "engine/scene/Scene.h"

namespace qz::core {

// The full dotted name of a type ("qz.core.DeltaTimeManager"), for log lines.
std::string DottedTypeName(const std::type_info& type);
void LogFoundOnlyByType(const std::type_info& type, const engine::Object* found);

template <typename T>
class SingletonComponent : public engine::Component {
public:
    static T* Instance() {
        if (T* cached = instance.Get()) return cached;
        for (engine::Object* object : engine::World::FindAllWithTag("GameController"))
            if (T* found = object->GetComponent<T>()) {
                instance = engine::Ref<T>(found);
                return found;
            }
        T* found = engine::World::FindFirst<T>();
        instance = engine::Ref<T>(found);
        LogFoundOnlyByType(typeid(T), found ? &found->GetObject() : nullptr);
        return found;
    }
    // True while no live instance is cached; it never searches.
    static bool IsEmpty() { return instance.Get() == nullptr; }
    static void ClearInstance() { instance = {}; }

protected:
    void OnDestroyed() override {
        if (instance.Identity() == static_cast<const engine::Lifetime*>(this)) instance = {};
    }

private:
    static inline engine::Ref<T> instance;
};

}  // namespace qz::core
