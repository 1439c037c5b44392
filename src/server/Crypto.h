// The few digests and random values the service needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qz::server {

std::string Sha256Hex(std::string_view data);  // lower-case hexadecimal
std::string RandomHex(std::size_t bytes);      // from the system's cryptographic generator
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace qz::server
