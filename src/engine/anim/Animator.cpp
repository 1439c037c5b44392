/*
 * Runs each enabled animator once a frame from a single hook on the frame loop. For every layer,
 * Update tries transitions, advances the state's time, writes the pose and only then fires events,
 * so receivers see the new pose. Entering a state resolves its clip's bindings into setters and
 * curve pointers, which Apply replays without searching the hierarchy again. Parameters of every
 * type share one float map, read by the transition conditions. The per-layer vectors are sized by
 * EnsureStarted, which has to run before any state is entered.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/ReusedList.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

namespace qz::engine {
namespace {

std::vector<Animator*>& Live() {
    static std::vector<Animator*> live;
    return live;
}

// 0 until the first animator is enabled; that one hook then steps all of them.
int hookId = 0;

}  // namespace

// Creates missing layers up to `layer`. The returned reference points into a vector, so fill in
// the speed and transitions before adding another state to the same layer, which may move it.
AnimatorState& AnimatorController::AddState(std::string name, std::shared_ptr<AnimationClip> clip,
                                            int layer) {
    while (static_cast<int>(layers.size()) <= layer) layers.push_back({});
    layers[layer].states.push_back({std::move(name), std::move(clip)});
    return layers[layer].states.back();
}

void AnimatorController::AddParameter(std::string name, AnimatorParameter::Type type, float defaultValue) {
    parameters.push_back({std::move(name), type, defaultValue});
}

int Animator::StringToHash(std::string_view name) {
    // FNV-1a folded into a non-negative int: stable across runs and machines.
    uint32_t hash = 2166136261u;
    // The unsigned char keeps bytes above 127 from being sign-extended, which would change the
    // hash. For "a" the 32-bit result 0xE40C292C becomes 0x640C292C once the top bit is masked
    // off.
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return static_cast<int>(hash & 0x7fffffff);
}

void Animator::SetBool(std::string_view name, bool value) {
    values[std::string(name)] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    return GetFloat(name) > 0.5f;
}
void Animator::SetInteger(std::string_view name, int value) {
    // Floats hold integers exactly only up to 16777216; 16777217 would be read back as 16777216.
    values[std::string(name)] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    return static_cast<int>(std::lround(GetFloat(name)));
}
void Animator::SetFloat(std::string_view name, float value) {
    values[std::string(name)] = value;
}
// The trigger stays set until a transition that tests it is taken or ResetTrigger is called, so it
// can wait over many frames.
void Animator::SetTrigger(std::string_view name) {
    values[std::string(name)] = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    // Stores 0 instead of erasing the entry, since an erased entry would make GetFloat fall back
    // to the controller's default.
    values[std::string(name)] = 0.0f;
}

// A value set on this animator wins over the controller's default, and an unknown name reads as 0.
// Setting a value never touches the controller, which several animators can share.
float Animator::GetFloat(std::string_view name) const {
    if (auto it = values.find(std::string(name)); it != values.end()) return it->second;
    if (controller)
        for (const auto& p : controller->parameters)
            if (p.name == name) return p.defaultValue;
    return 0.0f;
}

int Animator::LayerCount() const {
    return controller ? static_cast<int>(controller->layers.size()) : 0;
}

// Checks both the controller's layers and this animator's own, as the two can differ in number
// after the controller is replaced. Null also covers a layer without states.
const AnimatorState* Animator::CurrentState(int layer) const {
    if (!controller || layer < 0 || layer >= LayerCount() || layer >= static_cast<int>(layers.size()))
        return nullptr;
    const auto& states = controller->layers[layer].states;
    int index = layers[layer].state;
    return index >= 0 && index < static_cast<int>(states.size()) ? &states[index] : nullptr;
}

// Does nothing without a controller and leaves `started` false, so a controller assigned later is
// picked up by the next Update or Play. The pose is not applied here.
void Animator::EnsureStarted() {
    if (started || !controller) return;
    started = true;
    layers.assign(controller->layers.size(), {});
    bound.assign(controller->layers.size(), {});
    eulers.assign(controller->layers.size(), {});
    for (int l = 0; l < LayerCount(); ++l) Enter(l, 0, 0);
}

void Animator::Rebind() {
    if (!controller) return;
    if (!started) return EnsureStarted();
    for (int l = 0; l < LayerCount() && l < static_cast<int>(layers.size()); ++l)
        Enter(l, layers[l].state, layers[l].time);
}

void Animator::Enter(int layer, int state, float time) {
    // Has to come first, because CurrentState below reads the index stored here.
    layers[layer] = {state, time, true};
    auto& list = bound[layer];
    auto& angles = eulers[layer];
    list.clear();
    angles.clear();
    const AnimatorState* s = CurrentState(layer);
    if (!s || !s->clip) return;
    static constexpr std::string_view Euler = "localEulerAngles.";
    for (const AnimationBinding& binding : s->clip->bindings) {
        Object* target = binding.path.empty() ? &GetObject() : GetObject().Find(binding.path);
        // A binding whose object is not found is dropped for this entry; Rebind or entering the
        // state again looks for it anew.
        if (!target) continue;
        const std::string_view property = binding.property;
        // Exactly one letter from x to z may follow the prefix; it becomes the curve index 0 to 2
        // below.
        if (property.size() == Euler.size() + 1 && property.starts_with(Euler) && property.back() >= 'x' &&
            property.back() <= 'z') {
            // The first axis of an object takes the place of all of them in the order of the clip.
            auto same = [&](const EulerBinding& e) { return e.target.Get() == target; };
            auto it = std::find_if(angles.begin(), angles.end(), same);
            if (it == angles.end()) {
                // The size before the insertion is the index the new entry is about to get.
                list.push_back({{}, nullptr, static_cast<int>(angles.size())});
                it = angles.insert(angles.end(), EulerBinding{Ref<Object>(*target)});
            }
            // Points into the clip, so its bindings must not be added to or removed while the
            // state is current.
            it->curves[property.back() - 'x'] = &binding.curve;
            continue;
        }
        if (PropertySetter set = AnimationClip::Bind(*target, binding.property))
            list.push_back({set, &binding.curve});
    }
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    Play(StringToHash(state), layer, normalizedTime);
}

// Jumps without checking transitions and applies the pose at once. When two states share a hash
// the first one wins, and an unknown hash leaves the current state as it is.
void Animator::Play(int stateHash, int layer, float normalizedTime) {
    EnsureStarted();
    if (layer < 0 || layer >= LayerCount()) return;
    const auto& states = controller->layers[layer].states;
    for (int i = 0; i < static_cast<int>(states.size()); ++i)
        if (StringToHash(states[i].name) == stateHash) {
            float length = states[i].clip ? states[i].clip->Length() : 0;
            // Turns a fraction into seconds: 0.5 of a 2 second clip starts at 1 second. A state
            // without a clip starts at 0.
            Enter(layer, i, normalizedTime * length);
            Apply(layer);
            return;
        }
    Log::Warning("'{}' has no animator state with that name", GetObject().Name());
}

Animator::StateInfo Animator::GetCurrentStateInfo(int layer) const {
    StateInfo info;
    const AnimatorState* s = CurrentState(layer);
    if (!s) return info;
    info.name = s->name;
    info.nameHash = StringToHash(s->name);
    info.length = s->clip ? s->clip->Length() : 0;
    info.loop = s->clip && s->clip->loop;
    float t = layers[layer].time;
    // The time is not wrapped, so 5 seconds into a 2 second loop gives 2.5. A state without length
    // counts as finished, which lets exit times up to 1 pass at once.
    info.normalizedTime = info.length > 0 ? t / info.length : 1.0f;
    return info;
}

bool Animator::Holds(const AnimatorCondition& c) const {
    float v = GetFloat(c.parameter);
    switch (c.mode) {
        case AnimatorCondition::Mode::If: return v > 0.5f;
        case AnimatorCondition::Mode::IfNot: return v <= 0.5f;
        case AnimatorCondition::Mode::Equals: return std::abs(v - c.threshold) < 1e-4f;
        case AnimatorCondition::Mode::NotEqual: return std::abs(v - c.threshold) >= 1e-4f;
        case AnimatorCondition::Mode::Greater: return v > c.threshold;
        case AnimatorCondition::Mode::Less: return v < c.threshold;
    }
    return false;
}

// Takes the first transition in list order whose exit time and conditions hold; one without
// conditions needs only its exit time. With an exit time of 0.9, a 2 second clip can be left from
// 1.8 seconds on.
bool Animator::TryTransitions(int layer, const std::vector<AnimatorTransition>& list) {
    StateInfo info = GetCurrentStateInfo(layer);
    for (const AnimatorTransition& t : list) {
        // Without this, an any-state transition would restart its own target on every update while
        // its conditions hold. A state's own list may still lead back to itself.
        if (t.to == info.name && &list == &controller->layers[layer].fromAnyState) continue;
        if (t.exitTime && info.normalizedTime < *t.exitTime) continue;
        if (!std::all_of(t.conditions.begin(), t.conditions.end(), [&](const auto& c) { return Holds(c); }))
            continue;
        // Triggers are used up by the transition that took them.
        for (const auto& c : t.conditions)
            for (const auto& p : controller->parameters)
                if (p.name == c.parameter && p.type == AnimatorParameter::Type::Trigger) ResetTrigger(p.name);
        const auto& states = controller->layers[layer].states;
        for (int i = 0; i < static_cast<int>(states.size()); ++i)
            if (states[i].name == t.to) {
                Enter(layer, i, 0);
                return true;
            }
    }
    return false;
}

void Animator::FireEvents(int layer, float from, float to) {
    const AnimatorState* s = CurrentState(layer);
    // A step of zero length returns before `fresh` is cleared, so applying a pose with Update(0)
    // does not lose an event at the clip's start.
    if (!s || !s->clip || s->clip->events.empty() || to <= from) return;
    // Each step passes the events after where it began and up to where it ends; the first step of a
    // state also passes those at the very time it began, so that an event at a clip's start fires.
    const bool fromIncluded = layers[layer].fresh;
    layers[layer].fresh = false;
    auto within = [&](float at) { return (at > from || (fromIncluded && at == from)) && at <= to; };
    float length = s->clip->Length();
    for (const AnimationEvent& e : s->clip->events) {
        // A looping clip passes each event once a lap.
        bool passed = false;
        if (s->clip->loop && length > 0) {
            float lapFrom = std::floor(from / length), lapTo = std::floor(to / length);
            // With a 2 second loop stepping from 1.9 to 2.1, an event at 0.05 is tried at 0.05 and
            // then at 2.05, which passes. A step over several laps still fires each event at most
            // once.
            for (float lap = lapFrom; lap <= lapTo && !passed; ++lap) passed = within(lap * length + e.time);
        } else {
            passed = within(e.time);
        }
        if (!passed) continue;
        // A receiver may destroy this animator, so the reference is checked before going on to the
        // next event.
        Ref<Animator> self(this);
        for (const auto& c : GetObject().Components())
            if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(c.get());
                receiver && c->IsActiveAndEnabled()) {
                // One receiver's standard exception is logged, and the remaining receivers still
                // get the event.
                try {
                    receiver->OnAnimationEvent(e.name);
                } catch (const std::exception& error) {
                    Log::Error("animation event '{}' failed: {}", e.name, error.what());
                }
            }
        if (!self) return;
    }
}

void Animator::Apply(int layer) {
    const AnimatorState* s = CurrentState(layer);
    if (!s || !s->clip) return;
    float length = s->clip->Length();
    float t = layers[layer].time;
    if (s->clip->loop && length > 0)
        t = std::fmod(t, length);
    else
        t = std::min(t, length);
    for (const Bound& b : bound[layer]) {
        if (b.euler < 0) {
            b.set(b.curve->Evaluate(t));
            continue;
        }
        const EulerBinding& e = eulers[layer][static_cast<size_t>(b.euler)];
        Object* target = e.target.Get();
        if (!target) continue;
        Transform& transform = target->GetTransform();
        // With all three axes animated nothing is read back; otherwise the axes without a curve
        // keep the angles the transform has now.
        const bool whole = e.curves[0] && e.curves[1] && e.curves[2];
        Vec3 angles = whole ? Vec3(0.0f) : transform.LocalEulerAngles();
        for (int axis = 0; axis < 3; ++axis)
            if (e.curves[axis]) angles[axis] = e.curves[axis]->Evaluate(t);
        transform.SetLocalEulerAngles(angles);
    }
}

void Animator::Update(float seconds) {
    EnsureStarted();
    if (!controller) return;
    for (int l = 0; l < LayerCount(); ++l) {
        const AnimatorLayer& layer = controller->layers[l];
        // Any-state transitions go first, and a layer takes at most one transition per update.
        if (!TryTransitions(l, layer.fromAnyState)) {
            const AnimatorState* s = CurrentState(l);
            if (s) TryTransitions(l, s->transitions);
        }
        // Fetched again because a transition may just have changed the state, whose own speed must
        // scale this step.
        const AnimatorState* s = CurrentState(l);
        float step = seconds * speed * (s ? s->speed : 1.0f);
        float before = layers[l].time;
        layers[l].time += step;
        Apply(l);
        FireEvents(l, before, layers[l].time);
        // An event may have destroyed this animator, and the next layer would read its members.
        if (!IsAlive()) return;
    }
}

// Searches the hierarchy on each call, so callers that need a bone every frame should keep the
// result.
Transform* Animator::GetBoneTransform(HumanBone bone) const {
    return avatar ? avatar->Find(GetObject(), bone) : nullptr;
}

void Animator::OnEnabled() {
    Live().push_back(this);
    if (hookId == 0) hookId = FrameLoop::AddHook(FrameLoop::Phase::LateStep, [] { StepAll(); }, -100);
    // Clearing the flag makes EnsureStarted enter the first states again; parameter values are
    // kept.
    if (restartOnEnable) started = false;
    EnsureStarted();
}

void Animator::OnDisabled() {
    std::erase(Live(), this);
}

void Animator::StepAll() {
    static thread_local ReusedList<Animator*> lists;
    auto live = lists.Take();  // a copy: an event may enable or disable animators
    live->assign(Live().begin(), Live().end());
    for (Animator* animator : *live) {
        // Skips those disabled earlier in this pass; ones enabled during it wait for the next.
        if (!animator->IsActiveAndEnabled()) continue;
        animator->Update(animator->unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
    }
}

}  // namespace qz::engine
