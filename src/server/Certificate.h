// The service's TLS identity: the operator's certificate and key, or a self-signed pair made at the
// first start and kept in the data folder, the key readable by its owner only.
#pragma once

#include <filesystem>
#include <string>

namespace qz::server {

struct CertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// The pair in `folder`, made first when it is not there. Throws std::runtime_error when it cannot.
CertificateFiles EnsureSelfSigned(const std::filesystem::path& folder);

std::string ReadTextFile(const std::filesystem::path& file);

}  // namespace qz::server
