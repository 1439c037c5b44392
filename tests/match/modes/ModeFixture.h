// A bare scene for the modes' rules: a stepped clock, a pool of score labels to read back, the tuning
// table's meat rows, and the sounds and achievements written down instead of played and reported.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "match/MatchServices.h"
#include "match/hud/ScoreLabelManager.h"

namespace qz::testing {

// The tuning table's meat rows for the modes' rules: 2 to 6 points a cut; burnt, raw, rare, OK and
// perfect factors.
void InstallMeatRows();

class ModeTest : public ::testing::Test {
protected:
    struct Shown {
        std::string text;
        ScorePos pos;
        bool red, badge;
    };

    void SetUp() override;
    void TearDown() override;

    void Run(float seconds);
    // The labels on show now, in pool order.
    std::vector<Shown> Labels() const;
    std::string LastLabel() const;
    engine::Object& Make(const char* name) { return engine::Object::Create(name); }

    static constexpr float Frame = 1.0f / 60;
    ScoreLabelManager* labels = nullptr;
    std::vector<std::string> achievements;
    int stores = 0;
    std::vector<std::string> shownInOrder;
};

}  // namespace qz::testing
