/*
 * Builds the messages and exceptions for the online library's failures; ResultName supplies the
 * text that WithResult puts into a message.
 */
#include "net/NetworkException.h"

namespace qz::network {

std::string ResultName(OnlineResult result) {
    std::string_view name = services::protocol::OnlineResultName(result);
    if (name == "Unknown") return std::to_string(int32_t(result));
    return std::string(name);
}

std::string WithResult(std::string text, OnlineResult result) {
    // Text without the marker comes back unchanged; 3 is the length of "{0}".
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, ResultName(result));
    return text;
}

NetworkException::NetworkException(NetworkErrorCode code, const std::string& message)
    : std::runtime_error(message), code(code) {}

NetworkException::NetworkException(NetworkErrorCode code, const std::string& message, OnlineResult eosResult)
    : std::runtime_error(message), code(code), resultCode(int32_t(eosResult)) {}

}  // namespace qz::network
