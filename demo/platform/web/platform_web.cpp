// The platform in a web page: the page's canvas, its keyboard and the music it plays. The page
// (page.js) hands us its side as Module.web; every operation here is one call to it.
//
// The demo's loops block, as they did on the PC. Each wait (a retrace, a pass of a busy wait, a
// call to the player) suspends the program and hands the thread back to the browser until the
// wait is over (Asyncify), so the page stays alive and the music's messages come in.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_root.h"
#include "platform/platform.h"
#include "platform/vga.h"

namespace {

VirtualVga vga;
int64_t start_ns = -1;
int64_t next_present_ns;

// A copy of the whole screen took about a millisecond over the old bus.
constexpr int64_t kPresentNs = 1000000;

// clang-format off
EM_JS(double, WebNowMs, (), { return performance.now(); });
EM_ASYNC_JS(void, WebSleepUntilMs, (double ms), { await Module.web.sleepUntil(ms); });
EM_ASYNC_JS(void, WebWaitRetrace, (double ms), { await Module.web.waitRetrace(ms); });
EM_JS(void, WebGraphicsMode, (const uint8_t* memory, const uint8_t* dac),
      { Module.web.graphicsMode(memory, dac); });
EM_JS(void, WebTextMode, (), { Module.web.textMode(); });
// A new frame in video memory, or (frame false) a palette load; changed says whether the screen
// now differs from what it showed, so that the page draws only what is new.
EM_JS(void, WebScreenChanged, (bool frame, bool changed),
      { Module.web.screenChanged(frame, changed); });
EM_JS(bool, WebEscDown, (), { return Module.web.escDown(); });
EM_ASYNC_JS(void, WebPlayerCall, (int code), { await Module.web.playerCall(code); });
EM_JS(uint32_t, WebReadCounter, (), { return Module.web.readCounter() >>> 0; });
EM_JS(void, WebWriteCounter, (uint32_t value), { Module.web.writeCounter(value >>> 0); });
EM_JS(void, WebPrintLine, (const char* text), { Module.web.printLine(UTF8ToString(text)); });
// The page shows how the program ended; the program is never resumed.
EM_ASYNC_JS(void, WebExit, (int status), {
    Module.web.exit(status);
    await new Promise(() => {});
});
EM_JS(void, WebSceneBegins, (int scene), { Module.web.sceneBegins(scene); });
// clang-format on

int64_t NowNs() {
    return static_cast<int64_t>(WebNowMs() * 1e6);
}

void SleepUntilNs(int64_t t) {
    WebSleepUntilMs(static_cast<double>(t) / 1e6);
}

// Retrace k begins k x 800 x 449 dots of 1/25.175 MHz after the start: k x 14368000000/1007 ns.
int64_t NextRetraceNs(int64_t now) {
    if (start_ns < 0) start_ns = now;
    int64_t k = (now - start_ns) * 1007 / 14368000000 + 1;
    return start_ns + k * 14368000000 / 1007;
}

}  // namespace

// The page hands over the show's files by bare name (page_files.cpp), not a file system.
std::string PlatformFilePath(const char* name) {
    return name;
}

void PlatformSetGraphicsMode() {
    NextRetraceNs(NowNs());
    std::memset(&vga, 0, sizeof vga);
    WebGraphicsMode(vga.memory, vga.dac);
}

void PlatformSetTextMode() {
    WebTextMode();
}

// The page draws the screen at the browser's own frames; a retrace here only paces the demo.
void PlatformWaitRetrace() {
    WebWaitRetrace(static_cast<double>(NextRetraceNs(NowNs())) / 1e6);
}

void PlatformLoadDac(uint8_t first, int count, const uint8_t* rgb) {
    uint8_t before[sizeof vga.dac];
    std::memcpy(before, vga.dac, sizeof before);
    VgaLoadDac(vga, first, count, rgb);
    WebScreenChanged(false, std::memcmp(before, vga.dac, sizeof before) != 0);
}

void PlatformPresent(const uint8_t* frame) {
    // Passes that present without waiting for a retrace run at the pace of the old copy, and
    // give the browser its turn between two of them.
    int64_t now = NowNs();
    if (now < next_present_ns) {
        SleepUntilNs(next_present_ns);
        now = next_present_ns;
    }
    next_present_ns = now + kPresentNs;
    // Many presents repeat the picture before (a held picture, a pass that only waits): the
    // canvas is drawn again only for a new one.
    const bool changed = std::memcmp(vga.memory, frame, sizeof vga.memory) != 0;
    if (changed) std::memcpy(vga.memory, frame, sizeof vga.memory);
    WebScreenChanged(true, changed);
}

bool PlatformEscDown() {
    return WebEscDown();
}

void PlatformYield() {
    SleepUntilNs(NowNs() + 1000000);
}

// A page is left by closing it, which ends everything in it at once.
bool PlatformQuitRequested() {
    return false;
}

// The page is the player: it answers the installation check and carries out the three
// functions, and its counter follows the music it has played out loud.
bool PlatformDetectPlayer() {
    return true;
}

void PlatformPlayerCall(uint16_t code) {
    WebPlayerCall(code);
}

uint32_t PlatformReadCounter() {
    return WebReadCounter();
}

void PlatformWriteCounter(uint32_t value) {
    WebWriteCounter(value);
}

void PlatformPrintLine(const char* text) {
    WebPrintLine(text);
}

void PlatformExit(int status) {
    WebExit(status);
    std::abort();  // not reached
}

// No options of its own.
void PlatformReadCommandLine(int, char**) {}

void PlatformSceneBegins(int scene) {
    WebSceneBegins(scene);
}
