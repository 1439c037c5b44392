/*
 * Gives the service a TLS key and certificate when the folder holds none. EnsureSelfSigned returns
 * the pair it finds, or has Make build one: a P-256 key and a certificate signed with that same
 * key. ToPem turns each into text in memory, and WritePrivate puts the text on disk under its
 * final name only once it is complete.
 */
#include "server/Certificate.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"

namespace qz::server {
namespace {

// The deleter is a lambda without state, so this is as small as a raw pointer, and a null one
// frees nothing.
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* p) { Free(p); })>;

// `write` must return 1 on success, as the PEM_write_bio functions do.
std::string ToPem(auto write) {
    Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) throw std::runtime_error("cannot write PEM");
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied out before `bio` is
    // freed.
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(size));
}

// Writes the file so that it is never readable by others, not even for a moment.
void WritePrivate(const std::filesystem::path& file, const std::string& text, mode_t mode) {
    std::filesystem::path temporary = file;
    temporary += ".new";
    ::unlink(temporary.c_str());
    // O_EXCL insists on a new file, so `mode` holds from its creation. An existing file would keep
    // its old mode, which is why a leftover is removed first.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw std::runtime_error(fmt::format("cannot write {}", temporary.string()));
    // A short write counts as a failure. The fsync comes before the rename so that the final name
    // does not point at content that has not reached the disk.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
        throw std::runtime_error(fmt::format("cannot write {}", file.string()));
    }
}

void Make(const CertificateFiles& files) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    if (!key) throw std::runtime_error("cannot make a key pair");
    Owned<X509, X509_free> certificate(X509_new());
    // The field counts from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), long(::time(nullptr)));
    // Valid from yesterday, so a client whose clock runs a little behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24 * 3600);
    // 7300 days are 630,720,000 seconds, which fits even a 32-bit long.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 20L * 365 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Korvamel service"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    // TLS clients compare the host they called with these names, so the certificate matches local
    // connections.
    Owned<X509_EXTENSION, X509_EXTENSION_free> names(X509V3_EXT_conf_nid(
        nullptr, &context, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:0:0:0:0:0:0:0:1"));
    if (names) X509_add_ext(certificate.get(), names.get(), -1);
    // The signature covers the fields and extensions, so nothing may be changed after it.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0) throw std::runtime_error("cannot sign");

    std::string keyPem = ToPem([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    std::string certificatePem = ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    WritePrivate(files.key, keyPem, 0600);
    WritePrivate(files.certificate, certificatePem, 0644);
}

}  // namespace

std::string ReadTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(fmt::format("cannot read {}", file.string()));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

CertificateFiles EnsureSelfSigned(const std::filesystem::path& folder) {
    CertificateFiles files{folder / "service-certificate.pem", folder / "service-key.pem"};
    // If either file is missing both are made anew, since a certificate is of use only with its
    // own key.
    if (std::filesystem::exists(files.certificate) && std::filesystem::exists(files.key)) return files;
    std::filesystem::create_directories(folder);
    Make(files);
    engine::Log::Info("[Service] made a self-signed certificate in {}", folder.string());
    return files;
}

}  // namespace qz::server
