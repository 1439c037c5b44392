// The grilling table as the game builds it, on a stepped clock, with a mouse that tests move and press:
// what a player would see at 1280 x 720, with no window.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "match/GameManager.h"
#include "match/meat/Meat.h"
#include "match/modes/GameControllerBase.h"

namespace qz::testing {

// A mode that never ends and writes down every eaten piece.
class RecordingMode : public GameControllerBase {
public:
    struct Bite {
        int type;
        Meat::Grade grade;
        int add, eatPos, level;
    };
    std::vector<Bite> bites;
    bool countdown = false;
    std::string board = "test";  // empty: the free table, whose pieces cook endlessly

    bool IsEnableCountdown() override { return countdown; }
    std::string GetLeaderBoardId() override { return board; }
    void AddScore(int type, Meat::Grade grade, int add, int eatPos, int level) override {
        bites.push_back({type, grade, add, eatPos, level});
    }
    bool IsGameOver() override { return false; }
};

// A fresh world for a table: no frames, scenes, clock or match services left from before, the render
// assets' loaders in place and a screen of 1280 x 720.
void ResetTableWorld();

class TableTest : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 60;

    void SetUp() override;
    void TearDown() override;

    // Loads a scene and runs until its game manager has started.
    void LoadTable(const char* scene = "GameFree", std::string board = "test",
                   std::function<void(GameManager&)> beforeStart = {});
    void Run(float seconds);
    void Frames(int count);

    // The mouse, in pixels from the bottom left.
    void MoveTo(engine::Vec2 pixel);
    void Press();
    void Release();
    // Presses at `from`, moves to `to` in even steps over `seconds`, and lets go there.
    void Drag(engine::Vec2 from, engine::Vec2 to, float seconds = 0.4f);
    void Click(engine::Vec2 at);

    // Where the fixed camera shows a point of the world.
    engine::Vec2 OnScreen(engine::Vec3 world) const;
    engine::Vec3 WorldOf(const char* path) const;
    std::vector<Meat*> Pieces() const;
    // The look a side shows: the level whose texture its slot holds, or -1.
    int LookOf(const Meat& meat, Meat::Side side) const;

    GameManager* manager = nullptr;
    RecordingMode* mode = nullptr;
    engine::Vec2 mouse{640, 360};
};

}  // namespace qz::testing
