/*
 * Builds the pin in one pass: parse the PEM text, write its public key as DER, hash that, encode
 * the hash. Any failed step gives nullopt.
 */
#include "services/protocol/CertificatePin.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

namespace qz::services::protocol {

std::optional<std::string> PublicKeyPin(std::string_view certificatePem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(certificatePem.data(), int(certificatePem.size())), BIO_free);
    if (!bio) return std::nullopt;
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), X509_free);
    if (!certificate) return std::nullopt;
    int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate.get()), nullptr);
    if (size <= 0) return std::nullopt;
    std::vector<unsigned char> der(static_cast<size_t>(size));
    // i2d_X509_PUBKEY moves the pointer it is given past the bytes written, so it gets a copy and
    // der still marks the start.
    unsigned char* out = der.data();
    i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate.get()), &out);

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_Digest(der.data(), der.size(), digest, &digestSize, EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    // EVP_EncodeBlock also writes a closing NUL: 32 digest bytes need 4 * 11 + 1 = 45, and resize
    // then keeps 44.
    std::string encoded(4 * ((digestSize + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, int(digestSize));
    encoded.resize(size_t(length));
    return "sha256//" + encoded;
}

}  // namespace qz::services::protocol
