// The recorder's virtual time in a web page (its worker): the whole show on the virtual machine,
// with the same frames as morkanth-record, told to the page as it runs. With --hash the page also
// gets the lines that `morkanth-record --hash` prints.
#include <emscripten.h>

#include <cstring>
#include <string>

#include "platform/virtual/virtual_machine.h"
#include "record/frame_hash.h"
#include "show/virtual_show.h"

namespace {

// The page sees the screen at most once per refresh of real time; the show runs faster.
constexpr double kFrameMs = 1000.0 * 359200 * 40 / 1007000000;

// clang-format off
EM_JS(void, TellFrame, (const uint8_t* memory, const uint8_t* dac, int clock, int scene), {
    const m = HEAPU8.slice(memory, memory + 64000);
    const d = HEAPU8.slice(dac, dac + 768);
    Module.tell({frame: true, memory: m, dac: d, clock, scene}, [m.buffer, d.buffer]);
});
EM_JS(void, TellPrinted, (const char* text), { Module.tell({printed: UTF8ToString(text)}); });
EM_JS(void, TellHashes, (const char* text), { Module.tell({hashes: UTF8ToString(text)}); });
EM_JS(void, TellExit, (int status, const char* reason),
      { Module.tell({exit: status, reason: UTF8ToString(reason)}); });
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    LoadShowOnVirtualMachine();
    bool hash = argc == 2 && std::strcmp(argv[1], "--hash") == 0;
    ShowHashes* hashes = hash ? NewShowHashes() : nullptr;
    double told = -kFrameMs;
    VirtualConfig config;
    config.file_dir = ".";
    // Esc one second after the last scene, as the recorder presses it.
    config.esc_after_show = kTicksPerSecond;
    config.on_frame = [&](const VirtualFrame& f) {
        if (hashes != nullptr) HashFrame(hashes, f.scene, f.memory, f.dac);
        double now = emscripten_get_now();
        if (now - told < kFrameMs) return;
        told = now;
        TellFrame(f.memory, f.dac, f.clock, f.scene);
    };
    VirtualResult result = RunVirtualDemo(config);
    TellPrinted(result.console.c_str());
    bool ran = !result.timed_out && result.exit_status == 0;
    if (hashes != nullptr && ran) TellHashes(FinishShowHashes(hashes).c_str());
    TellExit(ran ? 0 : 1, result.timed_out ? "it was still running after its time limit"
                                           : "the program ended with an error");
    return ran ? 0 : 1;
}
