// The base of every game mode: the counters all modes share, the meat-point formula, a count of whole
// ten-second periods of play, and the defaults of the optional operations. The game manager initialises
// it, asks each frame whether the game is over and otherwise lets it advance, passes it every eaten
// piece, and at the end asks for the result. The virtual operations keep this order; modes rely on it.
#pragma once

#include <array>
#include <string>

#include "engine/scene/Component.h"
#include "match/meat/Meat.h"

namespace qz {

// Where a floating score label is shown.
enum class ScorePos : int32_t {
    Solo = 0,
    Friend1 = 1,
    Friend2 = 2,
    Friend3 = 3,
    NetP2_1 = 4,
    NetP2_2 = 5,
    NetP3_1 = 6,
    NetP3_2 = 7,
    NetP3_3 = 8,
    NetP4_1 = 9,
    NetP4_2 = 10,
    NetP4_3 = 11,
    NetP4_4 = 12,
};

// How a floating score label is coloured.
enum class ScoreType : int32_t { Perfect = 0, Common = 1, Negative = 2 };

class GameControllerBase : public engine::Component {
public:
    virtual void Initialize();
    virtual bool IsEnableCountdown() { return true; }
    virtual int OnResult() { return GetResult(); }
    virtual int GetMeatPoint() { return meat_point; }
    virtual std::string GetLeaderBoardId() = 0;
    // One eaten piece: its meat type, grade, own score, the eat area's id and the sum of its levels.
    virtual void AddScore(int type, Meat::Grade grade, int add, int eat_pos_id, int input_level) = 0;
    virtual void OnMeatDropped(Meat* /*meat*/) {}
    // Every mode's step ends with this one: the ten-second counter.
    virtual void UpdateGame();
    virtual bool IsGameOver() = 0;
    virtual int GetResult() { return score; }
    // True when the result is a time in milliseconds.
    virtual bool IsResultTime() { return false; }

    // The meat points of one piece, from the tuning table's rows by cut and grade.
    void AddMeatPoint(int type, Meat::Grade grade);
    // eat_count, perfect_count, time_check, done_count.
    std::array<int, 4> GenerateRankingDetail() const {
        return {eat_count, perfect_count, time_check, done_count};
    }

    int score = 0;
    int perfect_count = 0;
    int time_check = 0;
    int done_count = 0;
    int eat_count = 0;
    int meat_point = 0;
    float time_checker = 0.0f;

    // A counter raised by one, staying at 0 or above should it ever overflow.
    static int Increment(int value) { return value == INT32_MAX ? 0 : value + 1; }
};

}  // namespace qz
