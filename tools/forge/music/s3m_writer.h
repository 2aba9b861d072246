// Scream Tracker 3 module files: the records of a song and their packed file form.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "forge/music/synth.h"
#include "forge/volume_writer.h"

constexpr int kS3mRows = 64;       // rows in every pattern
constexpr int kS3mChannels = 32;   // channel slots of the header
constexpr uint8_t kNoNote = 255;   // cell without a note
constexpr uint8_t kNoteOff = 254;  // cuts the channel's note
constexpr uint8_t kNoVolume = 255;
constexpr uint8_t kOrderEnd = 255;

// Effect letters as the file numbers them (A = 1 ...).
enum S3mCommand : uint8_t {
    kCmdNone = 0,
    kCmdSpeed = 1,        // Axx
    kCmdJump = 2,         // Bxx
    kCmdBreak = 3,        // Cxx
    kCmdVolumeSlide = 4,  // Dxy
    kCmdPortaDown = 5,    // Exx
    kCmdPortaUp = 6,      // Fxx
    kCmdTonePorta = 7,    // Gxx
    kCmdVibrato = 8,      // Hxy
    kCmdArpeggio = 10,    // Jxy
    kCmdOffset = 15,      // Oxx
    kCmdRetrigger = 17,   // Qxy
    kCmdSpecial = 19,     // Sxy: SCx note cut, SDx note delay
    kCmdTempo = 20,       // Txx
};

struct S3mCell {
    uint8_t note = kNoNote;  // octave in the high nibble, semitone 0..11 in the low one
    uint8_t instrument = 0;  // 1-based; 0 = none
    uint8_t volume = kNoVolume;
    uint8_t command = kCmdNone;
    uint8_t info = 0;
};

struct S3mPattern {
    std::array<std::array<S3mCell, kS3mChannels>, kS3mRows> rows{};
};

struct S3mSong {
    std::string title;
    uint8_t global_volume = 64;
    uint8_t initial_speed = 6;
    uint8_t initial_tempo = 125;
    uint8_t master_volume = 48;  // stereo flag added by the writer
    // Per channel slot: 0..7 left, 8..15 right, 255 unused.
    std::array<uint8_t, kS3mChannels> channel_settings{};
    // Per channel slot: 0 (left) .. 15 (right).
    std::array<uint8_t, kS3mChannels> panning{};
    std::vector<uint8_t> orders;
    std::vector<S3mPattern> patterns;
    std::vector<SynthSample> samples;
};

// Note number for a MIDI key (60 = middle C = C-4); keys 12..107 fit the file's eight octaves.
uint8_t S3mNote(int midi);

// The whole file: header, orders, parapointers, channel panning, instrument headers, packed
// patterns, then the 8-bit unsigned sample data, each block on a 16-byte paragraph.
Bytes WriteS3m(const S3mSong& song);
