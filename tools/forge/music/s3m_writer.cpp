/*
 * Serialises a song into one growing byte buffer. WriteS3m lays down the fixed header and zeroed
 * pointer tables, then appends each block and goes back to patch its position in, so the Put
 * helpers write only into bytes that already exist. Positions are kept as offsets because growth
 * can move the buffer. File pointers count 16-byte paragraphs, so a block's start is aligned
 * before its pointer is taken.
 */
#include "forge/music/s3m_writer.h"

#include <algorithm>

namespace {

// Little-endian; bits above the sixteenth are dropped.
void Put16(Bytes& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& out, size_t at, uint32_t v) {
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}

// Adds no terminator: short text ends in the zeros already there, and a width of 27 keeps the last
// byte of a 28-byte field zero.
void PutText(Bytes& out, size_t at, const std::string& text, size_t width) {
    for (size_t i = 0; i < width && i < text.size(); ++i)
        out[at + i] = static_cast<uint8_t>(text[i]);
}

void PadToParagraph(Bytes& out) {
    while (out.size() % 16 != 0) out.push_back(0);
}

// Each cell starts with a byte holding the channel in its low five bits and flags for what
// follows: note 0x40 with instrument 3 on channel 2 packs as 0x22, 0x40, 0x03.
Bytes PackPattern(const S3mPattern& pattern) {
    Bytes packed = {0, 0};  // length, filled in below
    for (const auto& row : pattern.rows) {
        for (int c = 0; c < kS3mChannels; ++c) {
            const S3mCell& cell = row[c];
            uint8_t what = static_cast<uint8_t>(c);
            if (cell.note != kNoNote || cell.instrument != 0) what |= 32;
            if (cell.volume != kNoVolume) what |= 64;
            if (cell.command != kCmdNone) what |= 128;
            // An empty cell on channel 0 would otherwise write 0, which ends the row.
            if ((what & 0xE0) == 0) continue;
            packed.push_back(what);
            if (what & 32) {
                packed.push_back(cell.note);
                packed.push_back(cell.instrument);
            }
            if (what & 64) packed.push_back(std::min<uint8_t>(cell.volume, 64));
            if (what & 128) {
                packed.push_back(cell.command);
                packed.push_back(cell.info);
            }
        }
        packed.push_back(0);
    }
    // The length counts its own two bytes, so an empty pattern gives 2 + 64 = 66.
    Put16(packed, 0, static_cast<uint32_t>(packed.size()));
    return packed;
}

// The 80-byte instrument header of a PCM sample whose data sits at paragraph `data_para`.
void PutInstrument(Bytes& out, size_t at, const SynthSample& s, uint32_t data_para) {
    out[at] = 1;  // PCM sample
    // Eight characters plus the extension fill the 12-byte file name: "closed hat" becomes
    // "closed_h.smp".
    std::string file = s.name.substr(0, 8);
    for (char& ch : file) {
        if (ch == ' ') ch = '_';
    }
    PutText(out, at + 1, file + ".smp", 12);
    // The 24-bit paragraph number is stored high byte first, then its low word in little-endian
    // order.
    out[at + 0x0D] = static_cast<uint8_t>(data_para >> 16);
    Put16(out, at + 0x0E, data_para & 0xFFFF);
    Put32(out, at + 0x10, static_cast<uint32_t>(s.pcm.size()));
    bool looped = s.loop_end > s.loop_begin;
    Put32(out, at + 0x14, looped ? s.loop_begin : 0);
    Put32(out, at + 0x18, looped ? s.loop_end : 0);
    out[at + 0x1C] = std::min<uint8_t>(s.volume, 64);
    out[at + 0x1E] = 0;               // not packed
    out[at + 0x1F] = looped ? 1 : 0;  // flags: loop; 8-bit mono
    Put32(out, at + 0x20, s.c4_rate);
    PutText(out, at + 0x30, s.name, 27);
    PutText(out, at + 0x4C, "SCRS", 4);
}

}  // namespace

// Key 69 gives octave 4, semitone 9: 0x49. Outside the eight octaves the semitone survives and the
// octave is clamped, so 108 gives 0x70, like 96.
uint8_t S3mNote(int midi) {
    int octave = std::clamp(midi / 12 - 1, 0, 7);
    return static_cast<uint8_t>((octave << 4) | (midi % 12));
}

Bytes WriteS3m(const S3mSong& song) {
    std::vector<uint8_t> orders = song.orders;
    orders.push_back(kOrderEnd);
    // The order count is kept even: four orders and the end mark make five, padded to six.
    if (orders.size() % 2 != 0) orders.push_back(kOrderEnd);

    const size_t instruments = song.samples.size();
    const size_t patterns = song.patterns.size();
    Bytes out(0x60, 0);
    PutText(out, 0, song.title, 27);
    out[0x1C] = 0x1A;
    out[0x1D] = 16;  // module type
    Put16(out, 0x20, static_cast<uint32_t>(orders.size()));
    Put16(out, 0x22, static_cast<uint32_t>(instruments));
    Put16(out, 0x24, static_cast<uint32_t>(patterns));
    Put16(out, 0x26, 0);       // flags
    Put16(out, 0x28, 0x1320);  // made by Scream Tracker 3.20's conventions
    Put16(out, 0x2A, 2);       // unsigned sample data
    PutText(out, 0x2C, "SCRM", 4);
    out[0x30] = song.global_volume;
    out[0x31] = song.initial_speed;
    out[0x32] = song.initial_tempo;
    // The clamp keeps the volume within seven bits, clear of the stereo flag in the top one.
    out[0x33] = static_cast<uint8_t>(0x80 | std::clamp<int>(song.master_volume, 16, 127));
    out[0x34] = 16;   // click removal channels, as the tracker itself saves them
    out[0x35] = 252;  // the channel panning table follows the parapointers
    for (int c = 0; c < kS3mChannels; ++c) out[0x40 + c] = song.channel_settings[c];

    out.insert(out.end(), orders.begin(), orders.end());
    const size_t instrument_pointers = out.size();
    out.resize(out.size() + 2 * instruments, 0);
    const size_t pattern_pointers = out.size();
    out.resize(out.size() + 2 * patterns, 0);
    for (int c = 0; c < kS3mChannels; ++c) {
        bool used = song.channel_settings[c] < 16;
        // Bit 0x20 marks the panning value as present.
        out.push_back(used ? static_cast<uint8_t>(0x20 | (song.panning[c] & 15)) : 0);
    }
    PadToParagraph(out);

    // Instrument headers first, their data pointers filled in once the samples are placed.
    std::vector<size_t> header_at(instruments);
    for (size_t i = 0; i < instruments; ++i) {
        header_at[i] = out.size();
        Put16(out, instrument_pointers + 2 * i, static_cast<uint32_t>(out.size() / 16));
        // A header is exactly five paragraphs, so the next one is aligned without padding.
        out.resize(out.size() + 0x50, 0);
    }
    for (size_t p = 0; p < patterns; ++p) {
        PadToParagraph(out);
        // These pointers have 16 bits, so patterns must start below 1 MiB; the bulkier samples,
        // with 24-bit pointers, come last.
        Put16(out, pattern_pointers + 2 * p, static_cast<uint32_t>(out.size() / 16));
        Bytes packed = PackPattern(song.patterns[p]);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (size_t i = 0; i < instruments; ++i) {
        PadToParagraph(out);
        const SynthSample& s = song.samples[i];
        PutInstrument(out, header_at[i], s, static_cast<uint32_t>(out.size() / 16));
        // Signed to unsigned: -127 becomes 1, silence 128, and 127 becomes 255.
        for (int8_t v : s.pcm) out.push_back(static_cast<uint8_t>(v + 128));
    }
    PadToParagraph(out);
    return out;
}
