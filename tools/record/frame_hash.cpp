#include "record/frame_hash.h"

#include <cstdio>

#include "record/sha256.h"

namespace {
constexpr int kScenes = 13;  // 0 start-up, 1..11, 12 the wait for Esc
}

struct ShowHashes {
    Sha256* scene[kScenes];
    uint64_t scene_frames[kScenes];
};

ShowHashes* NewShowHashes() {
    auto* h = new ShowHashes{};
    for (auto& sha : h->scene) sha = Sha256Begin();
    return h;
}

// Each frame is hashed once, into its part's digest; the show's digest is made from those.
void HashFrame(ShowHashes* h, int scene, const uint8_t* memory, const uint8_t* dac) {
    if (scene < 0 || scene >= kScenes) scene = 0;
    Sha256Update(h->scene[scene], memory, 64000);
    Sha256Update(h->scene[scene], dac, 768);
    ++h->scene_frames[scene];
}

std::string FinishShowHashes(ShowHashes* h) {
    std::string lines;
    char line[160];
    // The show's digest is the SHA-256 of the thirteen parts' digests (start-up, scenes 1..11,
    // the wait for Esc), 32 bytes each in that order.
    Sha256* show = Sha256Begin();
    uint64_t show_frames = 0;
    for (int s = 0; s < kScenes; ++s) {
        uint8_t digest[32];
        Sha256Finish(h->scene[s], digest);
        Sha256Update(show, digest, sizeof digest);
        show_frames += h->scene_frames[s];
        if (s < 1 || s > 11) continue;
        std::snprintf(line, sizeof line, "scene %d frames %llu sha256 %s\n", s,
                      static_cast<unsigned long long>(h->scene_frames[s]),
                      Sha256Hex(digest).c_str());
        lines += line;
    }
    uint8_t digest[32];
    Sha256Finish(show, digest);
    std::snprintf(line, sizeof line, "show frames %llu sha256 %s\n",
                  static_cast<unsigned long long>(show_frames), Sha256Hex(digest).c_str());
    lines += line;
    delete h;
    return lines;
}
