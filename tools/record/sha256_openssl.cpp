// SHA-256 through libcrypto, which uses the processor's SHA instructions where it has them.
#include <openssl/evp.h>

#include "record/sha256.h"

struct Sha256 {
    EVP_MD_CTX* ctx;
};

Sha256* Sha256Begin() {
    auto* sha = new Sha256{EVP_MD_CTX_new()};
    EVP_DigestInit_ex(sha->ctx, EVP_sha256(), nullptr);
    return sha;
}

void Sha256Update(Sha256* sha, const uint8_t* data, size_t size) {
    EVP_DigestUpdate(sha->ctx, data, size);
}

void Sha256Finish(Sha256* sha, uint8_t digest[32]) {
    unsigned int length = 0;
    EVP_DigestFinal_ex(sha->ctx, digest, &length);
    EVP_MD_CTX_free(sha->ctx);
    delete sha;
}
