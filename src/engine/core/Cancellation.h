// Cancellation of waits and tasks. A source cancels its tokens once; a token can follow several sources
// (linked), a deadline, or the destruction of an object. Callbacks run on the thread that cancels, which
// for everything the game does is the main thread.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qz::engine {

class OperationCancelled : public std::runtime_error {
public:
    OperationCancelled() : std::runtime_error("the operation was cancelled") {}
};

class CancellationToken;

class CancellationSource {
public:
    CancellationSource();

    CancellationToken Token() const;
    void Cancel();
    bool IsCancelled() const;

    // A source that cancels when any of the given tokens does (and when cancelled itself).
    static CancellationSource Linked(const std::vector<CancellationToken>& tokens);

private:
    friend class CancellationToken;
    struct State;
    std::shared_ptr<State> state;
};

// Cheap to copy. The default token never cancels.
class CancellationToken {
public:
    CancellationToken() = default;

    bool IsCancelled() const;
    bool CanBeCancelled() const { return state != nullptr; }
    void ThrowIfCancelled() const {
        if (IsCancelled()) throw OperationCancelled();
    }

    // Runs at once when already cancelled. The returned registration unregisters when destroyed.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&&) noexcept = default;
        Registration& operator=(Registration&& other) noexcept;
        ~Registration();
        void Dispose();

    private:
        friend class CancellationToken;
        std::weak_ptr<CancellationSource::State> state;
        int id = 0;
    };
    [[nodiscard]] Registration Register(std::function<void()> callback) const;

    static CancellationToken None() { return {}; }
    // A token that is already cancelled.
    static CancellationToken Cancelled();

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<CancellationSource::State> state) : state(std::move(state)) {}
    std::shared_ptr<CancellationSource::State> state;
};

}  // namespace qz::engine
