// SHA-256 digests of frames, per scene and for the whole show. Each frame is hashed once, into its
// part's digest (start-up, scenes 1..11, the wait for Esc); the show's digest is the SHA-256 of the
// thirteen parts' digests, 32 bytes each in that order.
#pragma once

#include <cstdint>
#include <string>

struct ShowHashes;

// A digest over each frame's 64000 palette indices followed by its 768 DAC components, which
// together fix what the screen showed.
ShowHashes* NewShowHashes();
void HashFrame(ShowHashes* hashes, int scene, const uint8_t* memory, const uint8_t* dac);
// "scene N frames F sha256 H" for scenes 1..11, then "show frames F sha256 H".
std::string FinishShowHashes(ShowHashes* hashes);
