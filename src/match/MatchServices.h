// What the match asks of the application around it, in one place: the match's pause and frame time, the
// shared time manager's pause, the on-screen pointer and the play button, sound effects, tuning rows and
// the free table's no-burn setting. Each goes to the manager that owns it; a table that runs without the
// application (a scene on its own) gets the device pointer, silence and no tuning rows.
#pragma once

#include <functional>
#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "shell/sound/SoundManager.h"

namespace qz {

// The match's name for the application's sound effects.
using MatchSound = SE_ID;

// A looping effect that the match keeps and stops itself.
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

    // Fire and forget; the eat sounds follow the player's eat-sound setting. Both give the source that
    // plays, or none.
    static engine::AudioSource* PlaySE(SE_ID sound, float pitch = 1.0f, float pan = 0.0f, bool loop = false);
    static engine::AudioSource* PlayEatSE(SE_ID sound, float pitch = 1.0f, float pan = 0.0f);
    static void StopSE(engine::AudioSource* source);
    // A looping effect, or none when nothing can play it.
    static std::shared_ptr<LoopingSound> PlayLoop(SE_ID sound, float pitch = 1.0f, float pan = 0.0f);

    // The free table's no-burn setting as it applies now (off at shared tables and without settings).
    static bool FreeModeNoBurn();
    // A row of the numeric tuning table, or nothing when the table is not loaded.
    static std::optional<float> CommonData(int id);

    // Stand-ins that tests install in place of the application's tables and settings.
    struct Providers {
        std::function<std::optional<float>(int)> commonData;
        std::function<bool()> freeModeNoBurn;
    };
    static Providers& Install();
    static void ResetProviders();
};

}  // namespace qz
