#include <openssl/evp.h>

#include <stdexcept>

#include "backup/sha256.h"

namespace backup {

struct Sha256::State {
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> ctx;
};

Sha256::Sha256() : s_(std::make_unique<State>()) {
    s_->ctx.reset(EVP_MD_CTX_new());
    if (!s_->ctx || EVP_DigestInit_ex(s_->ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 недоступен (libcrypto)");
}

Sha256::~Sha256() = default;

void Sha256::Update(const void* data, size_t size) {
    if (EVP_DigestUpdate(s_->ctx.get(), data, size) != 1)
        throw std::runtime_error("ошибка вычисления SHA-256");
}

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(s_->ctx.get(), digest, &size) != 1)
        throw std::runtime_error("ошибка вычисления SHA-256");
    return ToHex(digest, size);
}

}  // namespace backup
