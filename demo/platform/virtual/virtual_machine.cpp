#include "platform/virtual/virtual_machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_root.h"
#include "platform/platform.h"
#include "platform/vga.h"

namespace {

// Thrown by PlatformExit and caught by the run that started the demo; the demo's own code holds
// nothing that needs unwinding.
struct VirtualExit {
    int status;
};
struct VirtualTimeLimit {};
struct VirtualStop {};

struct Machine {
    const VirtualConfig* config;
    VirtualResult* result;
    VirtualVga vga;
    bool graphics;
    int64_t now;
    bool esc;
    size_t next_key;
    int scene;
    int64_t esc_at_time;  // from esc_after_show, -1 when not yet scheduled
    // The player: music held at its start until function 3; the counter counts ticks played
    // since the music started, less the tick count at the demo's last write.
    bool playing;
    int64_t music_start;
    int64_t counter_base;
};

Machine m;
VirtualProgram program;

int64_t TicksPlayed(int64_t at) {
    return m.playing ? (at - m.music_start) / kClockUnitTicks : 0;
}

uint32_t CounterAt(int64_t at) {
    return static_cast<uint32_t>(TicksPlayed(at) - m.counter_base);
}

void EmitFrame(int64_t at) {
    VirtualFrame frame{
        m.vga.memory, m.vga.dac, m.result->frames, at, static_cast<int32_t>(CounterAt(at)),
        m.scene};
    if (m.config->stop_at_clock >= 0 && m.scene >= 1 && frame.clock >= m.config->stop_at_clock)
        throw VirtualStop{};
    ++m.result->frames;
    if (m.config->on_frame) m.config->on_frame(frame);
}

// Key events whose time (or clock) has come by the instant at.
void ApplyKeys(int64_t at) {
    const auto& keys = m.config->keys;
    while (m.next_key < keys.size() && keys[m.next_key].time <= at)
        m.esc = keys[m.next_key++].esc_down;
    if (m.config->esc_at_clock >= 0 && m.playing &&
        static_cast<int32_t>(CounterAt(at)) >= m.config->esc_at_clock) {
        m.esc = true;
    }
    if (m.esc_at_time >= 0 && at >= m.esc_at_time) m.esc = true;
}

// Moves time to the instant to, emitting a frame at every retrace start on the way.
void AdvanceTo(int64_t to) {
    int64_t next_retrace = (m.now / kRetraceTicks + 1) * kRetraceTicks;
    while (next_retrace <= to) {
        m.now = next_retrace;
        ApplyKeys(m.now);
        if (m.graphics) EmitFrame(m.now);
        next_retrace += kRetraceTicks;
    }
    m.now = to;
    ApplyKeys(m.now);
    if (m.now >= m.config->time_limit) throw VirtualTimeLimit{};
}

void Advance(int64_t ticks) {
    AdvanceTo(m.now + ticks);
}

void Reset(const VirtualConfig& config, VirtualResult& result) {
    std::memset(&m.vga, 0, sizeof m.vga);
    m.config = &config;
    m.result = &result;
    m.graphics = false;
    m.now = 0;
    m.esc = false;
    m.next_key = 0;
    m.scene = 0;
    m.esc_at_time = -1;
    m.playing = false;
    m.music_start = 0;
    m.counter_base = 0;
    PlatformCloseAllFiles();
    if (program.restore_load_state) program.restore_load_state();
}

}  // namespace

VirtualResult RunOnVirtualMachine(const VirtualConfig& config, const std::function<void()>& body) {
    VirtualResult result;
    Reset(config, result);
    try {
        body();
    } catch (const VirtualExit& e) {
        result.exit_status = e.status;
    } catch (const VirtualTimeLimit&) {
        result.timed_out = true;
    } catch (const VirtualStop&) {
        result.stopped = true;
    }
    result.text_mode = !m.graphics;
    result.end_time = m.now;
    m.config = nullptr;
    return result;
}

void LoadVirtualProgram(const VirtualProgram& loaded) {
    program = loaded;
}

VirtualResult RunVirtualDemo(const VirtualConfig& config) {
    if (!program.entry) {
        std::fputs("the virtual machine has no program loaded (LoadVirtualProgram)\n", stderr);
        std::abort();
    }
    return RunOnVirtualMachine(config, [] { program.entry(); });
}

const uint8_t* VirtualMemory() {
    return m.vga.memory;
}
const uint8_t* VirtualDac() {
    return m.vga.dac;
}
int64_t VirtualNow() {
    return m.now;
}
int64_t VirtualMusicStart() {
    return m.result != nullptr ? m.result->music_start : -1;
}
void VirtualSetEsc(bool down) {
    m.esc = down;
}

// The platform on virtual time. A present costs a millisecond (a 64000-byte copy over the old
// bus), every other call a microsecond; a call's effect lands when its cost has passed.

std::string PlatformFilePath(const char* name) {
    m.result->files_opened.push_back(name);
    return m.config->file_dir + "/" + name;
}

void PlatformSetGraphicsMode() {
    Advance(kCallTicks);
    std::memset(&m.vga, 0, sizeof m.vga);
    m.graphics = true;
    m.result->graphics_seen = true;
}

void PlatformSetTextMode() {
    Advance(kCallTicks);
    m.graphics = false;
}

void PlatformWaitRetrace() {
    // The retrace in progress, if time stands exactly at one's start, does not count.
    AdvanceTo((m.now / kRetraceTicks + 1) * kRetraceTicks);
}

void PlatformLoadDac(uint8_t first, int count, const uint8_t* rgb) {
    Advance(kCallTicks);
    VgaLoadDac(m.vga, first, count, rgb);
}

void PlatformPresent(const uint8_t* frame) {
    Advance(kPresentTicks);
    std::memcpy(m.vga.memory, frame, sizeof m.vga.memory);
}

bool PlatformEscDown() {
    Advance(kCallTicks);
    return m.esc;
}

void PlatformYield() {
    int64_t next_retrace = (m.now / kRetraceTicks + 1) * kRetraceTicks;
    int64_t next = next_retrace;
    if (m.playing) {
        int64_t next_unit = m.music_start + (TicksPlayed(m.now) + 1) * kClockUnitTicks;
        if (next_unit < next) next = next_unit;
    }
    AdvanceTo(next);
}

bool PlatformQuitRequested() {
    return false;
}

bool PlatformDetectPlayer() {
    Advance(kCallTicks);
    return m.config->player;
}

void PlatformPlayerCall(uint16_t code) {
    Advance(kCallTicks);
    if (code < 4) ++m.result->player_calls[code];
    if (code == 0) {  // rewind: the music is held at its start
        m.playing = false;
        m.counter_base = 0;
    } else if (code == 3 && !m.playing) {
        m.playing = true;
        m.music_start = m.now;
        m.counter_base = 0;
        m.result->music_start = m.now;
    }
}

uint32_t PlatformReadCounter() {
    Advance(kCallTicks);
    uint32_t counter = CounterAt(m.now);
    return m.config->counter_seen ? m.config->counter_seen(m.now, counter) : counter;
}

void PlatformWriteCounter(uint32_t value) {
    Advance(kCallTicks);
    m.counter_base = TicksPlayed(m.now) - static_cast<int64_t>(value);
    if (m.playing) m.result->counter_zero = m.music_start + m.counter_base * kClockUnitTicks;
}

void PlatformPrintLine(const char* text) {
    Advance(kCallTicks);
    m.result->console += text;
    m.result->console += "\r\n";
}

void PlatformExit(int status) {
    throw VirtualExit{status};
}

// No options of its own.
void PlatformReadCommandLine(int, char**) {}

void PlatformSceneBegins(int scene) {
    m.scene = scene;
    if (m.config->on_scene) m.config->on_scene(scene, m.now);
    if (scene == 12 && m.config->esc_after_show >= 0)
        m.esc_at_time = m.now + m.config->esc_after_show;
}
