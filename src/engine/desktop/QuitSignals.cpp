/*
 * Routes both signals to one handler that raises a flag, read through Received and lowered through
 * Clear; the object's lifetime decides how long that handler is installed.
 */
#include "engine/desktop/QuitSignals.h"

#include <csignal>

namespace qz::engine::desktop {
namespace {

volatile std::sig_atomic_t received = 0;
struct sigaction previousTerm{}, previousInt{};

extern "C" void OnQuitSignal(int signal) {
    if (received) {
        std::signal(signal, SIG_DFL);
        // The signal stays blocked while its handler runs, so this copy takes effect once the
        // handler returns.
        std::raise(signal);
        return;
    }
    received = 1;
}

}  // namespace

QuitSignals::QuitSignals() {
    struct sigaction action{};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
}

QuitSignals::~QuitSignals() {
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
}

bool QuitSignals::Received() {
    return received != 0;
}

void QuitSignals::Clear() {
    received = 0;
}

}  // namespace qz::engine::desktop
