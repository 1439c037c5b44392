/*
 * Sets up an almost empty scene in which a game mode can run without a table: a manager object
 * with four score labels, fixed tuning rows, and recorders in place of the services that would
 * report or show things. The tests add their mode, call its update themselves and step the clock
 * with Run, then read the results from the recorded lists. Several of the hooks are global and
 * point into the fixture, so TearDown has to take them out again.
 */
#include "tests/match/modes/ModeFixture.h"

#include <map>

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "foundation/core/GameDeltaTime.h"
#include "foundation/platform/PlatformServices.h"

namespace qz::testing {

using namespace engine;

namespace {

// Writes into the fixture's own list and counter through references, so it must not stay installed
// longer than the fixture lives.
class Recorder final : public platform::IAchievementService {
public:
    Recorder(std::vector<std::string>& keys, int& stores) : keys(keys), stores(stores) {}
    void SetAchievement(const std::string& key, bool withStore) override {
        keys.push_back(key);
        // Counts a store made along with a key the same as a separate StoreStats, so the tests see
        // how often the stats were stored either way.
        if (withStore) ++stores;
    }
    void StoreStats() override { ++stores; }

private:
    std::vector<std::string>& keys;
    int& stores;
};

}  // namespace

// Rows 100 to 104 are the cuts 1 to 5, rows 110 to 114 the grades. A piece earns the product: cut
// 5 eaten rare is 6 x 0.5 = 3. An id with no row gives no value, which differs from a zero.
void InstallMeatRows() {
    MatchServices::Install().commonData = [](int id) -> std::optional<float> {
        static const std::map<int, float> rows{{100, 2}, {101, 3}, {102, 4},    {103, 5}, {104, 6},
                                               {110, 0}, {111, 0}, {112, 0.5f}, {113, 1}, {114, 2}};
        auto it = rows.find(id);
        return it == rows.end() ? std::nullopt : std::optional<float>(it->second);
    };
}

void ModeTest::SetUp() {
    FrameLoop::Shutdown();
    SceneManager::Reset();
    Time::Reset();
    // This flag is global and would otherwise carry a pause over from an earlier test.
    GameDeltaTime::IsPause = false;
    MatchServices::ResetProviders();
    InstallMeatRows();
    platform::PlatformServices::SetAchievements(std::make_shared<Recorder>(achievements, stores));
    SceneManager::Register("Empty", [](Scene&) {});
    SceneManager::Load("Empty");
    FrameLoop::RunFrame(Frame);

    Object& managerObject = Object::Create("GameManager");
    managerObject.SetTag("GameController");
    labels = &managerObject.AddComponent<ScoreLabelManager>();
    for (int i = 0; i < 4; ++i) {
        Object& root = Object::Create("ScoreLabel", &managerObject);
        AddRect(root);
        Object& text = Object::Create("Text", &root);
        Object& badge = Object::Create("Perfect", &root);
        auto& label = root.AddComponent<ScoreLabel>();
        label.textLabel = Ref<Label>(text.AddComponent<Label>());
        label.objPerfect = Ref<Object>(badge);
        // Badge and label start switched off; an inactive label is a free one, and Labels goes by
        // the same state.
        badge.SetActive(false);
        root.SetActive(false);
        labels->labels.push_back(Ref<ScoreLabel>(label));
    }
    // Writes the text down and returns false, so the label pool still shows it; true would keep it
    // from the pool.
    ScoreLabelManager::ShowOverride = [this](const std::string& text, ScorePos, ScoreType) {
        shownInOrder.push_back(text);
        return false;
    };
    FrameLoop::RunFrame(Frame);
}

void ModeTest::TearDown() {
    // The hook holds a pointer to this fixture and would be called on a dead object in the next
    // test.
    ScoreLabelManager::ShowOverride = nullptr;
    platform::PlatformServices::SetAchievements(std::make_shared<platform::NullAchievementService>());
    FrameLoop::Shutdown();
    SceneManager::Reset();
    MatchServices::ResetProviders();
}

void ModeTest::Run(float seconds) {
    FrameLoop::RunFrames(static_cast<int>(std::lround(seconds / Frame)), Frame);
}

// Reads back text, colour and badge. The position is not read: it is filled in as Solo whatever
// place the label was shown at.
std::vector<ModeTest::Shown> ModeTest::Labels() const {
    std::vector<Shown> out;
    for (const auto& label : labels->labels)
        if (label && label->GetObject().ActiveSelf())
            out.push_back({label->Text(), ScorePos::Solo,
                           label->textLabel->color == ScoreLabel::NAGATIVE_COLOR,
                           label->objPerfect->ActiveSelf()});
    return out;
}

std::string ModeTest::LastLabel() const {
    // Taken from the recorded texts and not from the pool, so it also holds labels that have faded
    // or found no free place.
    return shownInOrder.empty() ? std::string() : shownInOrder.back();
}

}  // namespace qz::testing
