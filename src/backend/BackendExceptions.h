// The two failures of the server-function calls that change or read the player's server data.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace qz {

class CloudScriptFailedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Only the meat-point grant raises it: its answer did not pass the strict check.
class MeatPointSyncException : public std::runtime_error {
public:
    explicit MeatPointSyncException(const std::string& message, std::exception_ptr inner = nullptr)
        : std::runtime_error(message), inner(std::move(inner)) {}
    std::exception_ptr inner;
};

}  // namespace qz
