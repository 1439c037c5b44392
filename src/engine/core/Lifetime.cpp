/*
 * Turns the use of a vanished reference into an exception, and a handler's exception into a log
 * line.
 */
#include "engine/core/Lifetime.h"

#include <exception>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Log.h"

namespace qz::engine {

void ThrowMissingReference(const char* typeName) {
    throw MissingReferenceError(std::string("a reference to a ") + typeName +
                                " was used after it was destroyed");
}

void detail::LogHandlerFailure() {
    try {
        // A bare throw raises the exception now being handled, so this must be called from inside
        // a catch block; with none in flight it ends the program.
        throw;
    } catch (const std::exception& e) {
        Log::Error("an event handler failed: {}", e.what());
    } catch (...) {
        Log::Error("an event handler failed with an unknown exception");
    }
}

}  // namespace qz::engine
