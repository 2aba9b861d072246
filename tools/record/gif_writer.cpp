/*
 * Turns a run of screens into an animated GIF, holding one frame back so that repeats can lengthen
 * it before it goes out. OpenGif writes the header, AddGifFrame counts repeats or has WritePending
 * store the held frame, and CloseGif stores the last one and ends the file. WritePending cuts the
 * frame to what differs from the last one written and passes its pixels through Compress and
 * CodePacker. A failed write sets failed, which stops later frames and is reported by CloseGif.
 */
#include "record/gif_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/vga.h"

namespace {

// Codes of growing width, least significant bit first, in sub-blocks of at most 255 bytes.
struct CodePacker {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    void Put(int code, int width) {
        // Fewer than 8 bits wait here between calls, so a code of at most 12 bits fits the 32 with
        // room to spare. Put(256, 9) gives the byte 0 and leaves one bit, a 1, for the next code.
        bits |= static_cast<uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    void Flush() {
        if (count > 0) out.push_back(static_cast<uint8_t>(bits));
        bits = 0;
        count = 0;
    }
};

// LZW of 8-bit pixels as GIF has it: clear code 256, end 257, codes up to 12 bits wide.
void Compress(GifWriter& gif, const std::vector<uint8_t>& pixels, CodePacker& packer) {
    constexpr int kClear = 256, kEnd = 257;
    // Entry prefix x 256 + pixel holds the code of that longer string; 0 can mean none, as new
    // codes start at 258.
    gif.codes.assign(4096 * 256, 0);
    int width = 9, last_code = kEnd;
    packer.Put(kClear, width);
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        int p = pixels[i];
        uint16_t& child = gif.codes[static_cast<size_t>(prefix) * 256 + static_cast<size_t>(p)];
        if (child != 0) {
            prefix = child;
            continue;
        }
        packer.Put(prefix, width);
        child = static_cast<uint16_t>(++last_code);
        // A reader adds each string one code later than this loop, so the width grows when code
        // 512 is made, not 511; the same holds at 1024 and 2048.
        if (last_code >= (1 << width)) ++width;
        // Codes end at 12 bits: the clear code goes out at the old width, and only then do both
        // sides start again at 9.
        if (last_code == 4095) {
            packer.Put(kClear, width);
            std::fill(gif.codes.begin(), gif.codes.end(), 0);
            width = 9;
            last_code = kEnd;
        }
        prefix = p;
    }
    packer.Put(prefix, width);
    packer.Put(kEnd, width);
    packer.Flush();
}

void PutWord(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void WritePending(GifWriter& gif) {
    if (gif.pending_frames == 0 || gif.failed) return;
    const std::vector<uint8_t>& memory = gif.pending_memory;
    // With the palette unchanged, only the rows and columns that changed.
    int x0 = 0, y0 = 0, x1 = 319, y1 = 199;
    // Under a new palette an unchanged index can show another colour, so the whole screen is
    // stored.
    if (gif.have_written && gif.pending_dac == gif.written_dac) {
        // An inside-out rectangle, which the first changed pixel makes 1 x 1; x1 stays -1 if there
        // is none.
        x0 = 320, y0 = 200, x1 = -1, y1 = -1;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                size_t i = static_cast<size_t>(y) * 320 + static_cast<size_t>(x);
                if (memory[i] == gif.written_memory[i]) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
        if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // nothing changed: one pixel carries the delay
    }
    std::vector<uint8_t> out = {0x21, 0xF9, 4, 0x04};  // graphic control: keep what lies under
    PutWord(out, 2 * gif.pending_frames);              // hundredths of a second
    out.insert(out.end(), {0, 0, 0x2C});
    PutWord(out, x0);
    PutWord(out, y0);
    PutWord(out, x1 - x0 + 1);
    PutWord(out, y1 - y0 + 1);
    out.push_back(0x87);  // a local colour table of 256 entries
    for (int i = 0; i < 768; ++i) out.push_back(WidenComponent(gif.pending_dac[size_t(i)]));
    std::vector<uint8_t> pixels;
    pixels.reserve(64000);
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = memory.data() + y * 320;
        pixels.insert(pixels.end(), row + x0, row + x1 + 1);
    }
    CodePacker packer;
    Compress(gif, pixels, packer);
    out.push_back(8);
    // Each block is led by its length: 600 bytes go out as 255, 255 and 90, and the 0 below ends
    // them.
    for (size_t at = 0; at < packer.out.size(); at += 255) {
        size_t n = std::min<size_t>(255, packer.out.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), packer.out.begin() + static_cast<long>(at),
                   packer.out.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    if (std::fwrite(out.data(), 1, out.size(), gif.file) != out.size()) gif.failed = true;
    gif.written_memory = gif.pending_memory;
    gif.written_dac = gif.pending_dac;
    gif.have_written = true;
    gif.pending_frames = 0;
}

}  // namespace

bool OpenGif(GifWriter& gif, const std::string& path, std::string& error) {
    gif = GifWriter{};
    gif.path = path;
    gif.file = std::fopen(path.c_str(), "wb");
    if (gif.file == nullptr) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> head = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(head, 320);
    PutWord(head, 200);
    head.insert(head.end(), {0, 0, 0});  // no global colour table
    // Played again and again.
    const uint8_t loop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                            'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    head.insert(head.end(), loop, loop + sizeof loop);
    if (std::fwrite(head.data(), 1, head.size(), gif.file) != head.size()) gif.failed = true;
    return true;
}

void AddGifFrame(GifWriter& gif, const uint8_t* memory, const uint8_t* dac) {
    // At 30000 repeats the frame is written and a new one begun: its delay, 2 x 30000 = 60000,
    // must fit 16 bits.
    bool same = gif.pending_frames > 0 && gif.pending_frames < 30000 &&
                std::memcmp(gif.pending_memory.data(), memory, 64000) == 0 &&
                std::memcmp(gif.pending_dac.data(), dac, 768) == 0;
    if (same) {
        ++gif.pending_frames;
        return;
    }
    WritePending(gif);
    gif.pending_memory.assign(memory, memory + 64000);
    gif.pending_dac.assign(dac, dac + 768);
    gif.pending_frames = 1;
}

bool CloseGif(GifWriter& gif, std::string& error) {
    if (gif.file == nullptr) return true;
    WritePending(gif);
    if (std::fputc(0x3B, gif.file) == EOF) gif.failed = true;
    // Buffered bytes may reach the disk only here, so closing can fail too.
    if (std::fclose(gif.file) != 0) gif.failed = true;
    gif.file = nullptr;
    if (gif.failed) {
        error = "cannot write " + gif.path + ": " + std::strerror(errno);
        std::remove(gif.path.c_str());
        return false;
    }
    return true;
}
