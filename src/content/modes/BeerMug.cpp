/*
 * Builds the mug and the three animators that a Beer component drives. The mug's own animator
 * follows the flag "bPress" through idle, lift, drink and lower, and its clips carry the events
 * that mark the start, stop and reset of drinking. The camera's and the haze's animators both
 * choose a state by the number "iDrunk_Level". AddBeerMug puts the objects together and gives the
 * Beer component references to all three.
 */
#include "content/modes/BeerMug.h"

#include "content/Models.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"

namespace qz::content {

using namespace engine;

namespace {

// The resting place, used both to put the mug down and as the base of the x and z curves below.
// The y curve starts from 0 without adding this y, so a mug resting at another height would need
// that curve changed too.
constexpr Vec3 MugAt{0.63f, 0.0f, -0.22f};
constexpr float MugScale = 0.8f;
constexpr float LiftSeconds = 0.45f;

std::shared_ptr<AnimationClip> Clip(const char* name, bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->loop = loop;
    return clip;
}

// The mug rises toward the player and tips; the drinking phase runs while it is held up.
std::shared_ptr<AnimatorController> MugController() {
    // Writes a move between two degrees of lift, where 0 is at rest and 1 fully raised. At 1 the
    // mug is at x 0.63 - 0.12 = 0.51, y 0.12 and z -0.22 - 0.05 = -0.27, tipped by -40 degrees.
    // Equal ends hold a pose, as Idle and Drink do.
    auto up = [](AnimationClip& clip, float from, float to, float seconds) {
        clip.Add("", "localPosition.y", AnimationCurve::Smooth({{0, from * 0.12f}, {seconds, to * 0.12f}}));
        clip.Add("", "localPosition.z",
                 AnimationCurve::Smooth({{0, MugAt.z - from * 0.05f}, {seconds, MugAt.z - to * 0.05f}}));
        clip.Add("", "localPosition.x",
                 AnimationCurve::Smooth({{0, MugAt.x - from * 0.12f}, {seconds, MugAt.x - to * 0.12f}}));
        clip.Add("", "localEulerAngles.x", AnimationCurve::Smooth({{0, -from * 40}, {seconds, -to * 40}}));
    };
    auto idle = Clip("Idle", true);
    up(*idle, 0, 0, 1);
    auto lift = Clip("Lift", false);
    up(*lift, 0, 1, LiftSeconds);
    // Drinking starts when the mug has arrived at the top, stops the moment it begins to sink, and
    // is reset once it is down again.
    lift->AddEvent(LiftSeconds, "start_consume");
    auto drink = Clip("Drink", true);
    up(*drink, 1, 1, 1);
    auto lower = Clip("Lower", false);
    up(*lower, 1, 0, LiftSeconds);
    lower->AddEvent(0, "stop_consume");
    lower->AddEvent(LiftSeconds, "reset_consume");

    auto controller = std::make_shared<AnimatorController>();
    controller->AddParameter("bPress", AnimatorParameter::Type::Bool);
    controller->AddState("Idle", idle)
        .transitions.push_back({"Lift", {{"bPress", AnimatorCondition::Mode::If}}});
    // Lift leads only to Drink and has no condition, so letting go halfway does not turn the mug
    // round: it finishes rising, enters Drink and is lowered from there.
    controller->AddState("Lift", lift).transitions.push_back({"Drink", {}, 1.0f});
    controller->AddState("Drink", drink)
        .transitions.push_back({"Lower", {{"bPress", AnimatorCondition::Mode::IfNot}}});
    controller->AddState("Lower", lower).transitions.push_back({"Idle", {}, 1.0f});
    return controller;
}

// One state a tipsy level, entered whenever "iDrunk_Level" equals it.
std::shared_ptr<AnimatorController> LevelController(std::vector<std::shared_ptr<AnimationClip>> levels) {
    auto controller = std::make_shared<AnimatorController>();
    controller->AddParameter("iDrunk_Level", AnimatorParameter::Type::Int);
    // The place in the list is the level. A level past the end matches no transition, so the state
    // already playing goes on: with the camera's three clips, level 3 keeps the sway it had.
    for (size_t i = 0; i < levels.size(); ++i) controller->AddState("Level" + std::to_string(i), levels[i]);
    for (size_t i = 0; i < levels.size(); ++i)
        controller->layers[0].fromAnyState.push_back(
            {"Level" + std::to_string(i),
             {{"iDrunk_Level", AnimatorCondition::Mode::Equals, static_cast<float>(i)}}});
    return controller;
}

// The camera sways about its view axis, wider and with a nod at the second level.
std::shared_ptr<AnimatorController> CameraController(Vec3 position, Vec3 euler) {
    // Sets the same three properties as the swaying clips, so going back to level 0 puts the
    // camera's tilt and sideways place back to rest.
    auto still = Clip("Sober", true);
    still->Add("", "localEulerAngles.z", AnimationCurve::Constant(euler.z, 1));
    still->Add("", "localEulerAngles.x", AnimationCurve::Constant(euler.x, 1));
    still->Add("", "localPosition.x", AnimationCurve::Constant(position.x, 1));
    auto sway = [&](const char* name, float roll, float nod, float shift) {
        auto clip = Clip(name, true);
        // Each curve ends on the value it began with, so the four-second loop has no jump. For
        // "Tipsy" the roll reaches 3 degrees at one second and -3 at three, while the nod peaks
        // between them at 1.5.
        clip->Add("", "localEulerAngles.z",
                  AnimationCurve::Smooth({{0, 0}, {1, roll}, {2, 0}, {3, -roll}, {4, 0}}));
        clip->Add("", "localEulerAngles.x",
                  AnimationCurve::Smooth({{0, euler.x}, {1.5f, euler.x + nod}, {3, euler.x}, {4, euler.x}}));
        clip->Add("", "localPosition.x",
                  AnimationCurve::Smooth(
                      {{0, position.x}, {1, position.x + shift}, {3, position.x - shift}, {4, position.x}}));
        return clip;
    };
    return LevelController({still, sway("Tipsy", 3, 1.5f, 0.015f), sway("Drunk", 6, 3, 0.03f)});
}

// A warm haze over the picture that wobbles at the third level.
std::shared_ptr<AnimatorController> ScreenController() {
    auto off = Clip("Clear", true);
    off->Add("", "active", AnimationCurve::Constant(0, 1));
    auto wobble = Clip("Wobble", true);
    wobble->Add("", "active", AnimationCurve::Constant(1, 1));
    wobble->Add("", "localEulerAngles.z",
                AnimationCurve::Smooth({{0, 0}, {0.5f, 2}, {1, 0}, {1.5f, -2}, {2, 0}}));
    // Width and height swap their stretch each second: 1.05 by 1.12, then 1.12 by 1.05, and back.
    wobble->Add("", "localScale.x", AnimationCurve::Smooth({{0, 1.05f}, {1, 1.12f}, {2, 1.05f}}));
    wobble->Add("", "localScale.y", AnimationCurve::Smooth({{0, 1.12f}, {1, 1.05f}, {2, 1.12f}}));
    // Levels 0 to 2 share the one hidden clip; the haze shows only at level 3.
    return LevelController({off, off, off, wobble});
}

}  // namespace

Beer& AddBeerMug(Object& table, Object& canvas) {
    Object& mug = Object::Create("BeerMug", &table);
    mug.GetTransform().SetLocalPosition(MugAt);
    mug.GetTransform().SetLocalScale(Vec3(MugScale));
    Surface glass{"common/white.png", Vec4(0.92f, 0.95f, 1.0f, 0.32f), 0.9f, 0.6f};
    Object& glassObject = AddModel(&mug, "Glass", "tableware/beer_mug.mesh", {glass});
    if (auto* renderer = glassObject.GetComponent<MeshRenderer>())
        for (auto& material : renderer->materials) {
            // The glass has an alpha of 0.32, which needs blending to show. It writes no depth, so
            // it can't hide the beer inside it, and it is drawn in the transparent queue.
            material->blend = BlendMode::Alpha;
            material->depthWrite = false;
            material->queue = RenderQueue::Transparent;
        }
    // The drink is an object of its own so that the Beer component can be given its transform
    // apart from the glass. The offset is scaled with the mug: 0.018 x 0.8 = 0.0144.
    Object& beerObject = AddModel(
        &mug, "Beer", "tableware/beer.mesh",
        {{"tableware/beer.png", Vec4(1.0f), 0.7f, 0.4f}, {"tableware/foam.png", Vec4(1.0f), 0.2f, 0.05f}},
        {0, 0.018f, 0});

    auto& animator = mug.AddComponent<Animator>();
    animator.controller = MugController();
    auto& beer = mug.AddComponent<Beer>();
    beer.animator = Ref<Animator>(animator);
    beer.drinkTrans = Ref<Transform>(beerObject.GetTransform());

    // The camera must already be in the scene. Without one, the two camera references stay unset
    // and the mug still gets built.
    if (Object* cameraObject = World::FindWithTag("MainCamera")) {
        Transform& t = cameraObject->GetTransform();
        auto& sway = cameraObject->AddComponent<Animator>();
        // The camera's present pose is written into the curves, so moving it along x or tilting it
        // afterwards would be overridden by the clips.
        sway.controller = CameraController(t.LocalPosition(), t.LocalEulerAngles());
        beer.animatorCamera = Ref<Animator>(sway);
        beer.bloomCamera = Ref<Camera>(cameraObject->GetComponent<Camera>());
    }

    Object& haze = Object::Create("DrunkHaze", &canvas);
    AddRect(haze).Stretch({-120, -120});
    auto& image = haze.AddComponent<Image>();
    image.color = Colors::Hex(0xFFB060, 0.16f);
    // The haze lies over the canvas and must not catch pointer input meant for what is beneath.
    image.raycastTarget = false;
    auto& screen = haze.AddComponent<Animator>();
    screen.controller = ScreenController();
    beer.animatorScreen = Ref<Animator>(screen);
    return beer;
}

}  // namespace qz::content
