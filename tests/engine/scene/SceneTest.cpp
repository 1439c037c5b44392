/*
 * Builds small object trees by hand, runs single frames through FrameLoop and checks what the
 * scene system did in them. Most order checks go through one shared journal: Recorder components
 * append a line from each hook, and Take() hands over the lines and empties the journal, so a
 * comparison sees just what happened since the last take. Scene loads and deferred destruction
 * take effect in a frame, so a test makes its change, runs a frame and then looks. Events, tasks,
 * searches, parenting and cloning are checked on the objects themselves, often through a Ref,
 * which turns false once its target is gone.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneFailure.h"

namespace qz::engine {
namespace {

std::vector<std::string> journal;

// Writes "label.hook" to the journal from the hooks it overrides. The label is read when a hook
// runs, so a test that renames a recorder in mid-frame finds the new name on its later lines. It
// derives from Component and not from Cloneable, which the cloning test depends on.
class Recorder : public Component {
public:
    explicit Recorder(std::string label = "r", int order = 0) : label(std::move(label)), order(order) {}
    // Lower numbers run first; equal numbers run in the order the components were enabled.
    int ExecutionOrder() const override { return order; }
    std::string label;
    int order;
    // Called after the step is noted, so a rename made here shows from the next line on and never
    // on the "step" line itself.
    std::function<void(Recorder&)> onStep;

protected:
    void Note(const char* what) { journal.push_back(label + "." + what); }
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnStart() override { Note("start"); }
    void OnStep() override {
        Note("step");
        if (onStep) onStep(*this);
    }
    void OnLateStep() override { Note("late"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Shutdown();
        Time::Reset();
        // Cleared after the shutdown, so that a line written by a leftover recorder as it goes
        // cannot reach the next test.
        journal.clear();
    }
    void TearDown() override { FrameLoop::Shutdown(); }
    static std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

TEST_F(SceneTest, ABuiltSceneExistsWholeBeforeAnyCreatedAndCreatedBeforeAnyStart) {
    SceneManager::Register("Table", [](Scene&) {
        Object& a = Object::Create("A");
        a.AddComponent<Recorder>("a");
        journal.push_back("built a");
        Object& b = Object::Create("B", &a);
        b.AddComponent<Recorder>("b");
        Object& hidden = Object::Create("Hidden");
        // Switched off before its recorder is added, so the recorder has no active moment during
        // the build and none of its hooks may run.
        hidden.SetActive(false);
        hidden.AddComponent<Recorder>("h");
        journal.push_back("built all");
    });
    SceneManager::Load("Table");
    FrameLoop::RunFrame(0.016);
    // The frame that builds the scene writes no start or step line; those belong to the next
    // frame. Within it, an object gets created and enabled together before the next object gets
    // either.
    EXPECT_EQ(Take(), (std::vector<std::string>{"built a", "built all", "a.created", "a.enabled", "b.created",
                                                "b.enabled"}));
    FrameLoop::RunFrame(0.016);
    // The phases do not interleave: both starts come before the first step, and both steps before
    // the first late step.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"a.start", "b.start", "a.step", "b.step", "a.late", "b.late"}));
    World::FindFirst<Recorder>(true);
    World::Find("Hidden")->SetActive(true);  // waits for its first activation
    // Activation outside a frame runs created and enabled before SetActive returns. There is no
    // h.start, because no frame has run since.
    EXPECT_EQ(Take(), (std::vector<std::string>{"h.created", "h.enabled"}));
}

TEST_F(SceneTest, StepsFollowExecutionOrderThenEnableOrder) {
    Object& o = Object::Create("O");
    // Added out of order on purpose: 200, 0, -29989, 0 must come out as -29989, 0, 0, 200, with
    // the two zeros kept as they were added.
    o.AddComponent<Recorder>("late", 200);
    o.AddComponent<Recorder>("plain", 0);
    o.AddComponent<Recorder>("early", -29989);
    o.AddComponent<Recorder>("plain2", 0);
    FrameLoop::RunFrame(0.016);
    std::vector<std::string> steps;
    // The loop keeps the vector that Take() returns alive until it ends. Created, start and late
    // lines of the same frame are passed over.
    for (auto& line : Take())
        if (line.ends_with(".step")) steps.push_back(line);
    EXPECT_EQ(steps, (std::vector<std::string>{"early.step", "plain.step", "plain2.step", "late.step"}));
}

TEST_F(SceneTest, DestroyIsDeferredAndSafeFromAnObjectsOwnStepHandlerAndTask) {
    Object& o = Object::Create("Doomed");
    Ref<Object> ref(o);
    auto& r = o.AddComponent<Recorder>("d");
    r.onStep = [](Recorder& self) {
        self.GetObject().Destroy();
        self.GetObject().Destroy();  // twice is harmless
        self.label = "still here";   // its memory is good for the rest of the frame
    };
    FrameLoop::RunFrame(0.016);
    EXPECT_FALSE(ref);
    auto lines = Take();
    // The new label on the last line shows that the destroyed hook ran after the step handler had
    // returned, not inside Destroy().
    EXPECT_EQ(lines.back(), "still here.destroyed");

    // From an event handler and from a task that owns the component.
    Event<> event;
    Object& p = Object::Create("ByEvent");
    Ref<Object> pref(p);
    event.Subscribe(&p.AddComponent<Recorder>("e"), [&p] { p.Destroy(); });
    // Raised between frames, so the handler only marks the object; the next frame takes it away.
    event();
    FrameLoop::RunFrame(0.016);
    EXPECT_FALSE(pref);
    // The handler holds p by reference and p is gone by now, so raising the event again must not
    // reach it.
    event();  // its handler ended with its owner
    struct Waiter : Component {
        Task<> DieLater() {
            co_await NextFrame();
            GetObject().Destroy();
            co_await NextFrame();
            ++woke;  // wakes after its object is gone: the task keeps its memory
        }
        int woke = 0;
    };
    Object& w = Object::Create("ByTask");
    Ref<Waiter> waiter(w.AddComponent<Waiter>());
    Task<> task = waiter->DieLater();
    // Two waits need two frames; the third leaves room for the object's removal in between.
    FrameLoop::RunFrames(3);
    EXPECT_FALSE(waiter);
    // The task counts as done only if it got past its second wait, after the object had been
    // destroyed.
    EXPECT_TRUE(task.IsDone());
}

TEST_F(SceneTest, AnEventThatIsNeverRaisedLetsGoOfWhatWasTakenOffItAndOfGoneOwners) {
    // Scenes subscribe to events of the whole game that single play never raises: what each scene
    // subscribed must go with it, handler, captures and the owner's memory, not pile up.
    Event<> never;
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> unsubscribed = captured, ownerGone;
    const int id = never.Subscribe([captured] { ++*captured; });
    // From here the handler's copy is the only owner, so the weak pointer expires exactly when the
    // event lets go of the handler.
    captured.reset();
    never.Unsubscribe(id);
    EXPECT_TRUE(unsubscribed.expired());

    Object& scene = Object::Create("Scene");
    auto held = std::make_shared<int>(0);
    ownerGone = held;
    never.Subscribe(&scene.AddComponent<Recorder>("owner"), [held] { ++*held; });
    held.reset();
    scene.Destroy();
    FrameLoop::RunFrame(0.016);
    never.Subscribe([] {});  // the next subscription tidies up
    EXPECT_TRUE(ownerGone.expired());
    // Three subscriptions were made: the first was taken off, the second went with its owner, and
    // the last remains.
    EXPECT_EQ(never.Count(), 1u);
}

TEST_F(SceneTest, ASceneLoadFromAHandlerDestroysTheOldSceneFirst) {
    SceneManager::Register("Title", [](Scene&) { Object::Create("Logo").AddComponent<Recorder>("title"); });
    SceneManager::Register("Game", [](Scene&) {
        journal.push_back("building game");
        Object::Create("Grill").AddComponent<Recorder>("game");
    });
    SceneManager::Load("Title");
    FrameLoop::RunFrame(0.016);
    Object& kept = Object::Create("Manager");
    kept.AddComponent<Recorder>("kept");
    // Without this the manager would go with the Title scene, as Logo does.
    kept.KeepAcrossLoads();
    Take();
    World::FindFirst<Recorder>()->onStep = [](Recorder&) { SceneManager::Load("Game"); };
    World::Find("Logo")->GetComponent<Recorder>()->onStep = [](Recorder& self) {
        SceneManager::Load("Game");
        // Still runs after Load has returned, so the load must wait until the handler is finished.
        // The new label then marks the destroyed line looked for below.
        self.label = "title (clicked)";
    };
    FrameLoop::RunFrame(0.016);
    auto lines = Take();
    // Gives the position of the first line equal to s, or the number of lines if there is none.
    auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
    EXPECT_LT(at("title (clicked).destroyed"), at("building game"));
    EXPECT_LT(at("building game"), at("game.created"));
    EXPECT_EQ(SceneManager::ActiveName(), "Game");
    EXPECT_NE(World::Find("Manager"), nullptr);
    EXPECT_EQ(World::Find("Logo"), nullptr);
    // An unregistered name is refused at the call itself and does not wait for a frame.
    EXPECT_THROW(SceneManager::Load("Nowhere"), std::invalid_argument);
}

TEST_F(SceneTest, AScenesFailedBuildIsToldOnceWithItsReason) {
    SceneManager::Register("Title", [](Scene&) {
        Object::Create("Logo");
        // Thrown after Logo exists, to leave a half-built scene. The exception does not leave
        // RunFrame; its text is kept for TakeSceneBuildFailure().
        throw std::runtime_error("cannot load 'meat/tongue_3.png': cannot open it");
    });
    SceneManager::Register("Game", [](Scene&) { Object::Create("Grill"); });
    EXPECT_FALSE(TakeSceneBuildFailure());
    SceneManager::Load("Title");
    FrameLoop::RunFrame(0.016);
    EXPECT_EQ(SceneManager::ActiveName(), "Title");
    EXPECT_NE(World::Find("Logo"), nullptr) << "what was built stands";
    EXPECT_EQ(TakeSceneBuildFailure(), "cannot load 'meat/tongue_3.png': cannot open it");
    EXPECT_FALSE(TakeSceneBuildFailure()) << "told once";
    SceneManager::Load("Game");
    FrameLoop::RunFrame(0.016);
    EXPECT_FALSE(TakeSceneBuildFailure());
}

TEST_F(SceneTest, SearchesAreDepthFirstActiveOnlyUnlessAskedAndSeeSubclasses) {
    Object& root = Object::Create("Root");
    root.SetTag("GameController");
    Object& a = Object::Create("A", &root);
    Object& a1 = Object::Create("A1", &a);
    Object& b = Object::Create("B", &root);
    a1.AddComponent<Recorder>("a1");
    b.AddComponent<Recorder>("b");
    a1.SetTag("eat_area");
    b.SetTag("eat_area");
    // Both A1 and B carry the tag. A1 is deeper, but depth-first order goes through A's children
    // before it reaches B.
    EXPECT_EQ(World::FindWithTag("eat_area"), &a1);
    a.SetActive(false);
    // A1 was not switched off itself; its inactive parent is enough to hide it.
    EXPECT_EQ(World::FindWithTag("eat_area"), &b);
    EXPECT_EQ(World::FindAllWithTag("eat_area", true).size(), 2u);
    EXPECT_EQ(World::FindAll<Component>(true).size(), 6u);  // four transforms and two recorders
    EXPECT_EQ(World::FindFirst<Recorder>()->label, "b");
    // A path searched from an object starts below it, while one searched from the world starts
    // with the root's name.
    EXPECT_EQ(root.Find("A/A1"), &a1);
    EXPECT_EQ(World::Find("Root/B"), &b);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true)->label, "a1");
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    Object& table = Object::Create("Table");
    table.GetTransform().SetLocalPosition({1, 0, 0});
    table.GetTransform().SetLocalRotation(Math::Euler(0, 90, 0));
    table.GetTransform().SetLocalScale({2, 2, 2});
    Object& meat = Object::Create("Meat");
    meat.GetTransform().SetPosition({1, 0, 2});
    meat.SetParent(&table);
    EXPECT_TRUE(Math::Approximately(meat.GetTransform().Position(), {1, 0, 2}));
    // The parent doubles sizes, so keeping the world size of 1 means a local scale of 0.5.
    EXPECT_NEAR(meat.GetTransform().LossyScale().x, 1.0f, 1e-5f);
    // With false the local numbers stay and the world pose changes to match them.
    meat.SetParent(nullptr, false);
    EXPECT_TRUE(Math::Approximately(meat.GetTransform().Position(), meat.GetTransform().LocalPosition()));
    EXPECT_THROW(table.SetParent(&table), std::invalid_argument);
}

struct Holder : Cloneable<Holder> {
    Ref<Object> inside, outside;
    int value = 0;
    // Hands both references to the map, which redirects one that points inside the cloned tree and
    // leaves any other alone, so a component need not know which kind it holds.
    void RemapReferences(const CloneMap& map) override {
        map.Remap(inside);
        map.Remap(outside);
    }
};

TEST_F(SceneTest, CloningCopiesValuesRemapsInnerReferencesAndWaitsForActivation) {
    Object& elsewhere = Object::Create("Elsewhere");
    Object& source = Object::Create("Plate");
    Object& child = Object::Create("Lemon", &source);
    auto& holder = source.AddComponent<Holder>();
    holder.inside = Ref<Object>(child);
    holder.outside = Ref<Object>(elsewhere);
    holder.value = 7;
    child.AddComponent<Recorder>("lemon");
    // The copy takes over the inactive state, so cloning runs no hooks.
    source.SetActive(false);
    Take();
    Object& copy = Object::Clone(source);
    EXPECT_TRUE(Take().empty());  // inactive: nothing runs
    auto* cloned = copy.GetComponent<Holder>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->value, 7);
    EXPECT_EQ(cloned->inside.Get(), copy.Find("Lemon"));
    EXPECT_EQ(cloned->outside.Get(), &elsewhere);
    EXPECT_EQ(copy.Find("Lemon")->GetComponent<Recorder>(), nullptr);  // a recorder cannot be cloned
    copy.SetActive(true);
}

TEST_F(SceneTest, RoutinesStopAndDieWithTheirOwner) {
    struct Blinker : Component {
        int ticks = 0;
        Task<> Blink() {
            for (;;) {
                co_await NextFrame();
                ++ticks;
            }
        }
    };
    Object& o = Object::Create("Lantern");
    auto& blinker = o.AddComponent<Blinker>();
    // Takes a function that makes the task; the returned id is what StopRoutine needs.
    int id = blinker.StartRoutine([&] { return blinker.Blink(); });
    FrameLoop::RunFrames(3);
    EXPECT_EQ(blinker.ticks, 3);
    blinker.StopRoutine(id);
    FrameLoop::RunFrames(3);
    EXPECT_EQ(blinker.ticks, 3);
    blinker.StartRoutine([&] { return blinker.Blink(); });
    FrameLoop::RunFrames(2);
    Ref<Blinker> ref(blinker);
    o.Destroy();
    FrameLoop::RunFrames(3);
    EXPECT_FALSE(ref);
    // Blink never ends by itself, so an empty scheduler means that both the stopped routine and
    // the destroyed owner's routine were removed.
    EXPECT_EQ(TaskScheduler::PendingCount(), 0u);
}

TEST_F(SceneTest, DisabledComponentsSkipStepsAndHooksRunOnEveryShowAndHide) {
    Object& o = Object::Create("Dial");
    auto& r = o.AddComponent<Recorder>("dial");
    FrameLoop::RunFrame(0.016);
    Take();
    r.SetEnabled(false);
    FrameLoop::RunFrame(0.016);
    o.SetActive(false);
    r.SetEnabled(true);
    o.SetActive(true);
    // Hiding an already disabled component and enabling it under a hidden object add no lines:
    // disabled comes from the first call and enabled from the last, when both switches are on
    // again.
    EXPECT_EQ(Take(), (std::vector<std::string>{"dial.disabled", "dial.enabled"}));
    Object::DestroyImmediate(r);
    EXPECT_EQ(Take(), (std::vector<std::string>{"dial.disabled", "dial.destroyed"}));
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
}

// Steps only in its late phase: its other phases are the defaults, which the loop stops calling.
struct LateOnly : Component {
    void OnLateStep() override { journal.push_back("lateOnly.late"); }
};

TEST_F(SceneTest, StepsLeftAsTheyAreStopBeingCalledWhileTheOthersKeepTheirOrder) {
    Object& o = Object::Create("O");
    auto& a = o.AddComponent<Recorder>("a");
    o.AddComponent<LateOnly>();
    // Overrides nothing, so it must leave no trace in the order of the others.
    o.AddComponent<Component>();
    o.AddComponent<Recorder>("b");
    FrameLoop::RunFrame(0.016);
    Take();
    const std::vector<std::string> frame{"a.step", "b.step", "a.late", "lateOnly.late", "b.late"};
    for (int i = 0; i < 3; ++i) {
        FrameLoop::RunFrame(0.03);  // with a fixed step
        EXPECT_EQ(Take(), frame);
    }
    a.SetEnabled(false);
    FrameLoop::RunFrame(0.016);
    // Enabling it again moves a behind b, which has been enabled all along.
    a.SetEnabled(true);
    o.AddComponent<Recorder>("c", -1);
    FrameLoop::RunFrame(0.016);
    FrameLoop::RunFrame(0.016);
    std::vector<std::string> seen = Take();
    // Drops everything up to and including a.enabled, which has to be in the list for the + 1 to
    // be valid. Two whole frames remain, and c starts only in the first.
    seen.erase(seen.begin(), std::find(seen.begin(), seen.end(), "a.enabled") + 1);
    // Taken in again by execution order, then by when each came alive.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"c.created", "c.enabled", "c.start", "c.step", "b.step", "a.step",
                                        "c.late", "lateOnly.late", "b.late", "a.late", "c.step", "b.step",
                                        "a.step", "c.late", "lateOnly.late", "b.late", "a.late"}));
}

}  // namespace
}  // namespace qz::engine
