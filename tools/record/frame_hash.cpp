#include "record/frame_hash.h"

#include <cstdio>

#include "record/sha256.h"

namespace {
constexpr int kScenes = 13;  // 0 start-up, 1..11, 12 the wait for Esc
}

struct ShowHashes {
    Sha256* scene[kScenes];
    uint64_t scene_frames[kScenes];
    Sha256* show;
    uint64_t show_frames;
};

ShowHashes* NewShowHashes() {
    auto* h = new ShowHashes{};
    for (auto& sha : h->scene) sha = Sha256Begin();
    h->show = Sha256Begin();
    return h;
}

void HashFrame(ShowHashes* h, int scene, const uint8_t* memory, const uint8_t* dac) {
    if (scene < 0 || scene >= kScenes) scene = 0;
    for (Sha256* sha : {h->scene[scene], h->show}) {
        Sha256Update(sha, memory, 64000);
        Sha256Update(sha, dac, 768);
    }
    ++h->scene_frames[scene];
    ++h->show_frames;
}

static std::string Hex(Sha256* sha) {
    uint8_t digest[32];
    Sha256Finish(sha, digest);
    std::string text;
    char byte[3];
    for (uint8_t b : digest) {
        std::snprintf(byte, sizeof byte, "%02x", b);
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
