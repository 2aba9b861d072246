// SHA-256 over a stream of bytes. Two implementations give the same digests: one over the
// system's libcrypto (fast, for the programs of the show folder) and a plain one of our own, for
// builds that have no libcrypto (the web page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct Sha256;

Sha256* Sha256Begin();
void Sha256Update(Sha256* sha, const uint8_t* data, size_t size);
// Writes the 32-byte digest and frees sha.
void Sha256Finish(Sha256* sha, uint8_t digest[32]);

// The digest as 64 lower-case hex digits.
inline std::string Sha256Hex(const uint8_t (&digest)[32]) {
    std::string text;
    char byte[3];
    for (uint8_t b : digest) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        text += byte;
    }
    return text;
}
