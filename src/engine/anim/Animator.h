// Plays animation clips on an object through a controller: layers of named states with transitions on
// bool, int, float and trigger parameters, a speed, events at moments of a clip (sent to components of
// the object that receive them), and the time of the current state. Animators are evaluated after the
// frame's steps and before the late steps; a humanoid one also names its bones.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Humanoid.h"
#include "engine/scene/Component.h"

namespace qz::engine {

struct AnimatorCondition {
    enum class Mode { If, IfNot, Equals, NotEqual, Greater, Less };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // Taken only once the state has played this far (1 = its end); none: at any moment.
    std::optional<float> exitTime;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // may be empty: a state that only waits
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name = "Base";
    std::vector<AnimatorState> states;  // the first is where the layer starts
    std::vector<AnimatorTransition> fromAnyState;
};

struct AnimatorParameter {
    enum class Type { Bool, Int, Float, Trigger };
    std::string name;
    Type type = Type::Bool;
    float defaultValue = 0;
};

class AnimatorController {
public:
    std::vector<AnimatorLayer> layers{AnimatorLayer{}};
    std::vector<AnimatorParameter> parameters;

    AnimatorState& AddState(std::string name, std::shared_ptr<AnimationClip> clip, int layer = 0);
    void AddParameter(std::string name, AnimatorParameter::Type type, float defaultValue = 0);
};

// A component that wants to hear a clip's events.
struct AnimationEventReceiver {
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& name) = 0;
};

class Animator : public Cloneable<Animator> {
public:
    std::shared_ptr<AnimatorController> controller;
    std::shared_ptr<HumanoidAvatar> avatar;  // set for a humanoid
    float speed = 1;
    bool unscaledTime = false;
    // Starts again from each layer's first state whenever it is enabled anew, as a reveal that plays each
    // time its page opens; otherwise it goes on from where it was.
    bool restartOnEnable = false;

    struct StateInfo {
        std::string name;
        int nameHash = 0;
        float normalizedTime = 0;  // 1 at the end of one play; beyond it for a held or looping state
        float length = 0;
        bool loop = false;
        bool IsName(std::string_view n) const { return name == n; }
    };

    static int StringToHash(std::string_view name);

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Jumps to a state (by name or hash) at a point of it.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
    void Play(int stateHash, int layer = 0, float normalizedTime = 0);
    StateInfo GetCurrentStateInfo(int layer = 0) const;
    int LayerCount() const;

    // Advances by `seconds` (times the speed) and applies the pose now; 0 just applies the pose.
    void Update(float seconds);
    // Finds the animated objects again, after the hierarchy changed or the controller was replaced.
    void Rebind();

    bool IsHuman() const { return avatar != nullptr; }
    // A humanoid bone, or null when the avatar lacks it.
    Transform* GetBoneTransform(HumanBone bone) const;

    // Steps every live animator; the frame loop calls it before the late steps.
    static void StepAll();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    struct LayerState {
        int state = 0;
        float time = 0;  // seconds into the state
        // Entered and not yet advanced: an event at the very time it was entered at (a clip's start) is
        // still to come.
        bool fresh = true;
    };
    struct Bound {
        PropertySetter set;
        const AnimationCurve* curve = nullptr;
        int euler = -1;  // else an entry of `eulers`: the Euler angles of one object, set at once
    };
    // The axes of one object's local Euler angles that a state animates. They are set together, so that
    // a held pose sets the same rotation every frame (and so moves nothing) rather than one axis at a
    // time through a rotation read back between them.
    struct EulerBinding {
        Ref<Object> target;
        const AnimationCurve* curves[3] = {nullptr, nullptr, nullptr};
    };
    const AnimatorState* CurrentState(int layer) const;
    void EnsureStarted();
    void Enter(int layer, int state, float time);
    void Apply(int layer);
    void FireEvents(int layer, float from, float to);
    bool Holds(const AnimatorCondition& c) const;
    bool TryTransitions(int layer, const std::vector<AnimatorTransition>& list);

    std::unordered_map<std::string, float> values;
    std::vector<LayerState> layers;
    std::vector<std::vector<Bound>> bound;          // per layer, for its current state
    std::vector<std::vector<EulerBinding>> eulers;  // per layer, for its current state
    bool started = false;
};

}  // namespace qz::engine
