// What the match asks of the application around it: the match's pause and frame time, the pause of the
// shared time manager, the pointer and its press, sound effects, the tuning table and the no-burn
// setting. Each call goes to the manager that owns the service; where that manager does not exist in
// this process, the call answers as a table without it would (the device pointer, silence, no row).
#pragma once

#include <functional>
#include <optional>

#include "engine/core/Math.h"

namespace qz {

// The sound effects the match plays, numbered as the application's sound table numbers them.
enum class MatchSound {
    Veggy = 0,
    Eat1 = 1,
    Eat2 = 2,
    Eat3 = 3,
    Eat4 = 4,
    Fireup = 5,
    Sizzling = 6,
    StartSizzling = 7,
    Click = 8,
};

// A looping sound that the match keeps and stops itself.
class LoopingSound {
public:
    virtual ~LoopingSound() = default;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsPlaying() const = 0;
};

class MatchServices {
public:
    // The match's own pause switch and the frame time that stops with it.
    static bool IsPause();
    static void SetPause(bool pause);
    static float DeltaTime();
    // The application-wide time manager's pause (separate from the match's).
    static bool IsTimeManagerPaused();

    // The on-screen pointer in screen pixels (bottom left), and whether the play button is held.
    static engine::Vec3 PointerPosition();
    static bool IsPressHeld();
    static bool EscapeDown();
    static bool PlusOrMinusDown();

    // Fire and forget; the eat sounds follow the player's eat-sound setting.
    static void PlaySE(MatchSound sound, float pitch = 1.0f, float pan = 0.0f);
    static void PlayEatSE(MatchSound sound, float pitch = 1.0f, float pan = 0.0f);
    // A looping effect, or none when nothing can play it.
    static std::shared_ptr<LoopingSound> PlayLoop(MatchSound sound, float pitch = 1.0f, float pan = 0.0f);

    // The free table's no-burn setting as it applies now (off at shared tables and without settings).
    static bool FreeModeNoBurn();

    // A row of the numeric tuning table, or nothing when the table is not loaded.
    static std::optional<float> CommonData(int id);

    // The providers, installed by the application (and by tests).
    struct Providers {
        std::function<void(MatchSound, float, float, bool eat)> playSE;
        std::function<std::shared_ptr<LoopingSound>(MatchSound, float, float)> playLoop;
        std::function<std::optional<float>(int)> commonData;
        std::function<bool()> freeModeNoBurn;
    };
    static Providers& Install();
    static void ResetProviders();
};

}  // namespace qz
