// An animation: curves of values over time, each bound to a property of an object below the animated
// one (by a path of names), and named events at moments. Transform properties are built in; other layers
// register the properties they expose ("alpha" of a group, the colour of a graphic) by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace qz::engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes at the key (value per second); with `stepped` the value holds until the next key.
    float inTangent = 0, outTangent = 0;
    bool stepped = false;
};

// Values of one property over time.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) : keys(std::move(keys)) {}
    // A straight line between two keys.
    static AnimationCurve Linear(float startTime, float startValue, float endTime, float endValue);
    // Smooth from key to key, with flat ends (for eases).
    static AnimationCurve Smooth(std::vector<std::pair<float, float>> points);
    static AnimationCurve Constant(float value, float length = 0);

    float Evaluate(float time) const;
    float Length() const { return keys.empty() ? 0 : keys.back().time; }
    const std::vector<Keyframe>& Keys() const { return keys; }

private:
    std::vector<Keyframe> keys;
};

// Sets one float of one object; made by a property binder.
using PropertySetter = std::function<void(float)>;
// Finds the property `name` on `object`; an empty setter when it has none.
using PropertyBinder = std::function<PropertySetter(Object& object)>;

struct AnimationBinding {
    std::string path;      // "" for the animated object itself, else names joined by "/"
    std::string property;  // "localPosition.x", "localScale.y", "localEulerAngles.z", "active", or registered
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0;
    std::string name;
};

class AnimationClip {
public:
    std::string name;
    float length = 0;  // seconds; the longest curve when left at 0
    bool loop = false;
    std::vector<AnimationBinding> bindings;
    std::vector<AnimationEvent> events;

    AnimationClip& Add(std::string path, std::string property, AnimationCurve curve);
    AnimationClip& AddEvent(float time, std::string name);
    float Length() const;

    // Properties other layers add: `name` as it stands in bindings.
    static void RegisterProperty(std::string name, PropertyBinder binder);
    static PropertySetter Bind(Object& object, const std::string& property);
};

}  // namespace qz::engine
