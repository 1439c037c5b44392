// What the match's screens (pause menu, result, settings) ask of the grilling scene's conductor, which
// lives in a higher layer: leave for the title, play the scene again, the meat points earned so far and
// its stack of close buttons. The conductor installs itself while its scene runs.
#pragma once

#include <cstdint>
#include <functional>

namespace qz::engine {
class Button;
}

namespace qz {

class IMatch {
public:
    virtual ~IMatch() = default;

    // The one of the running grilling scene, or null outside one.
    static IMatch* Current() { return current; }
    static void SetCurrent(IMatch* match) { current = match; }

    virtual void ExitToTitle() = 0;
    // Loads the running scene again, through the scene-change hook when one is set: here alone in a
    // standalone session, for every connection on an online host, and not at all on another peer.
    virtual void Replay() = 0;
    virtual int32_t GetMeatPoint() const = 0;
    virtual void PushMenu(engine::Button& close) = 0;
    // Removes the newest entry of `close`, whichever way its panel closed; nothing when it has none.
    virtual void PopMenu(engine::Button& close) = 0;
    // Pauses or resumes play; `withControllEffect` also pauses the sizzle and the smoke.
    virtual void OnPause(bool isPause, bool withControllEffect) = 0;

private:
    static inline IMatch* current = nullptr;
};

}  // namespace qz
