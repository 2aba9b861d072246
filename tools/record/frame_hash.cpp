#include "record/frame_hash.h"

#include <openssl/evp.h>

#include <cstdio>

namespace {
constexpr int kScenes = 13;  // 0 start-up, 1..11, 12 the wait for Esc
}

struct ShowHashes {
    EVP_MD_CTX* scene[kScenes];
    uint64_t scene_frames[kScenes];
    EVP_MD_CTX* show;
    uint64_t show_frames;
};

ShowHashes* NewShowHashes() {
    auto* h = new ShowHashes{};
    for (auto& ctx : h->scene) {
        ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    }
    h->show = EVP_MD_CTX_new();
    EVP_DigestInit_ex(h->show, EVP_sha256(), nullptr);
    return h;
}

void HashFrame(ShowHashes* h, int scene, const uint8_t* memory, const uint8_t* dac) {
    if (scene < 0 || scene >= kScenes) scene = 0;
    for (EVP_MD_CTX* ctx : {h->scene[scene], h->show}) {
        EVP_DigestUpdate(ctx, memory, 64000);
        EVP_DigestUpdate(ctx, dac, 768);
    }
    ++h->scene_frames[scene];
    ++h->show_frames;
}

static std::string Hex(EVP_MD_CTX* ctx) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    std::string text;
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        text += byte;
    }
    return text;
}

std::string FinishShowHashes(ShowHashes* h) {
    std::string lines;
    char line[160];
    for (int s = 0; s < kScenes; ++s) {
        std::string digest = Hex(h->scene[s]);
        if (s < 1 || s > 11) continue;
        std::snprintf(line, sizeof line, "scene %d frames %llu sha256 %s\n", s,
                      static_cast<unsigned long long>(h->scene_frames[s]), digest.c_str());
        lines += line;
    }
    std::snprintf(line, sizeof line, "show frames %llu sha256 %s\n",
                  static_cast<unsigned long long>(h->show_frames), Hex(h->show).c_str());
    lines += line;
    delete h;
    return lines;
}
