/*
 * Evaluates keyframed curves and connects them to the properties they drive. A clip gathers curves
 * by path and property name, along with timed events; Bind turns a property name into a setter for
 * one object, and the values from Evaluate are what such a setter takes. Property names beyond the
 * built-in ones come from a table shared by all clips, so they must be registered before they are
 * bound.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <map>

namespace qz::engine {
namespace {

// A local static is created on first use, so registering works even during another file's static
// initialisation.
std::map<std::string, PropertyBinder, std::less<>>& Binders() {
    static std::map<std::string, PropertyBinder, std::less<>> binders;
    return binders;
}

// Transform properties: "localPosition.x" and the like.
PropertySetter TransformSetter(Object& object, const std::string& property) {
    size_t dot = property.find('.');
    // Exactly one character must follow the dot: "localPosition.x" has its dot at 13 and a size of
    // 15, so it passes, while "localPosition.xy" does not.
    if (dot == std::string::npos || dot + 2 != property.size()) return {};
    std::string_view what(property.data(), dot);
    // Maps x, y, z to 0, 1, 2; other letters fall outside the range and give an empty setter.
    int axis = property[dot + 1] - 'x';
    if (axis < 0 || axis > 2) return {};
    // The setters keep this reference and test it on every call, so a setter that outlives its
    // object does nothing.
    Ref<Object> ref(object);
    if (what == "localPosition")
        return [ref, axis](float v) {
            if (Object* o = ref.Get()) {
                // Reads the whole vector, changes one axis and writes it back, so curves on the
                // other axes keep their values.
                Vec3 p = o->GetTransform().LocalPosition();
                p[axis] = v;
                o->GetTransform().SetLocalPosition(p);
            }
        };
    if (what == "localScale")
        return [ref, axis](float v) {
            if (Object* o = ref.Get()) {
                Vec3 s = o->GetTransform().LocalScale();
                s[axis] = v;
                o->GetTransform().SetLocalScale(s);
            }
        };
    if (what == "localEulerAngles")
        return [ref, axis](float v) {
            if (Object* o = ref.Get()) {
                Vec3 e = o->GetTransform().LocalEulerAngles();
                e[axis] = v;
                o->GetTransform().SetLocalEulerAngles(e);
            }
        };
    return {};
}

}  // namespace

AnimationCurve AnimationCurve::Linear(float startTime, float startValue, float endTime, float endValue) {
    // Both tangents equal the line's slope, which makes the cubic in Evaluate a straight line.
    // Equal or reversed times give slope 0 and avoid dividing by zero.
    float slope = endTime > startTime ? (endValue - startValue) / (endTime - startTime) : 0;
    return AnimationCurve({{startTime, startValue, slope, slope}, {endTime, endValue, slope, slope}});
}

// Zero slopes make the value ease out of and into each point: from 0 to 1, a quarter of the way
// gives about 0.156, not 0.25. Points must be in time order, as they are not sorted here.
AnimationCurve AnimationCurve::Smooth(std::vector<std::pair<float, float>> points) {
    std::vector<Keyframe> keys;
    for (auto [t, v] : points) keys.push_back({t, v, 0, 0});
    return AnimationCurve(std::move(keys));
}

AnimationCurve AnimationCurve::Constant(float value, float length) {
    return AnimationCurve({{0, value}, {length, value}});
}

// Times outside the keys hold the end values, and no keys give 0. The search relies on keys sorted
// by time.
float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than time. The end checks above guarantee a key on both sides, so
    // stepping back one is valid. At a key's exact time that key is the left one, so a stepped
    // value changes right then.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (a.stepped) return a.value;
    // A flat stretch holds its value exactly, not to within the rounding of the blend below.
    if (a.value == b.value && a.outTangent == 0 && b.inTangent == 0) return a.value;
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    float u = (time - a.time) / span;
    // Cubic Hermite between the two keys with their slopes.
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    // Tangents are slopes per unit of time, so they are scaled by the span. For a line from (0, 0)
    // to (2, 4) at time 1: 0 + 0.125 * 2 * 2 + 0.5 * 4 - 0.125 * 2 * 2 = 2.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

AnimationClip& AnimationClip::Add(std::string path, std::string property, AnimationCurve curve) {
    bindings.push_back({std::move(path), std::move(property), std::move(curve)});
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string eventName) {
    events.push_back({time, std::move(eventName)});
    // Keeps events in time order after each addition; events with equal times have no promised
    // order.
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return *this;
}

float AnimationClip::Length() const {
    // A positive set length wins even over longer curves. Otherwise the latest curve end or event
    // decides, and an empty clip gives 0.
    if (length > 0) return length;
    float longest = 0;
    for (const auto& b : bindings) longest = std::max(longest, b.curve.Length());
    for (const auto& e : events) longest = std::max(longest, e.time);
    return longest;
}

void AnimationClip::RegisterProperty(std::string property, PropertyBinder binder) {
    // Registering a name again replaces its binder. Bind tries the built-in names first, so a
    // binder cannot override those.
    Binders().insert_or_assign(std::move(property), std::move(binder));
}

// Unknown properties yield an empty setter, so callers must test the result before calling it.
PropertySetter AnimationClip::Bind(Object& object, const std::string& property) {
    if (property == "active") {
        Ref<Object> ref(object);
        return [ref](float v) {
            // The curve's number becomes a switch: 0.5 is still off, anything above is on.
            if (Object* o = ref.Get()) o->SetActive(v > 0.5f);
        };
    }
    if (PropertySetter setter = TransformSetter(object, property)) return setter;
    auto& binders = Binders();
    if (auto it = binders.find(property); it != binders.end()) return it->second(object);
    return {};
}

}  // namespace qz::engine
