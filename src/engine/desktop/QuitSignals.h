// SIGTERM and SIGINT ask the game to end: the frame loop finishes its frame and shuts down in order,
// saving what it saves on a normal exit. A second signal while that is under way ends the process at
// once, so a hung shutdown can still be interrupted.
#pragma once

namespace qz::engine::desktop {

class QuitSignals {
public:
    QuitSignals();   // installs the handlers
    ~QuitSignals();  // puts back the ones that were there before
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    static bool Received();
    static void Clear();
};

}  // namespace qz::engine::desktop
