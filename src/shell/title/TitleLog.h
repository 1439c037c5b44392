// A failure's type as the title's warnings name it: "CloudScriptFailedException".
#pragma once

#include <exception>
#include <string>

#include "engine/replication/NetworkBehaviour.h"

namespace qz {

inline std::string ErrorTypeName(const std::exception& error) {
    std::string name = engine::net::ReadableTypeName(typeid(error));
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace qz
