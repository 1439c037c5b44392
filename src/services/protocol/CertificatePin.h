// The fingerprint by which a client recognises a service it has met before: the SHA-256 of the
// certificate's public key, in the "sha256//BASE64" form that TLS pinning uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qz::services::protocol {

// Nothing when the text holds no readable PEM certificate.
std::optional<std::string> PublicKeyPin(std::string_view certificatePem);

}  // namespace qz::services::protocol
