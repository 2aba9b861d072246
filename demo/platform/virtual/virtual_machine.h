// The virtual machine: the demo's platform on virtual time, for the recorder and the tests.
// Time moves only through platform calls; every retrace start that time crosses in graphics
// mode yields one frame (video memory through the DAC at that instant).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Virtual time in ticks of 1/1007000000 s, so that the dot clock (25.175 MHz), microseconds,
// milliseconds and clock units are all whole numbers of ticks.
constexpr int64_t kTicksPerSecond = 1007000000;
constexpr int64_t kRetraceTicks = 359200 * 40;  // 800 x 449 dots: 70.086 refreshes a second
constexpr int64_t kClockUnitTicks = kTicksPerSecond / 50;
constexpr int64_t kPresentTicks = kTicksPerSecond / 1000;
constexpr int64_t kCallTicks = kTicksPerSecond / 1000000;

struct VirtualFrame {
    const uint8_t* memory;  // 64000 palette indices
    const uint8_t* dac;     // 768 6-bit components
    uint64_t index;         // frames counted from 0
    int64_t time;           // the retrace start, in ticks
    int32_t clock;          // the player's counter at that instant (0 before the player plays)
    int scene;              // 0 during start-up, 1..11, 12 in the wait for Esc after the show
};

struct VirtualKeyEvent {
    int64_t time;  // ticks
    bool esc_down;
};

struct VirtualConfig {
    bool player = true;
    std::string file_dir = ".";
    // Esc goes down when the clock reaches this (and stays down); negative for never.
    int32_t esc_at_clock = -1;
    // Esc goes down this many ticks after the sequence enters its wait for Esc; negative: never.
    int64_t esc_after_show = -1;
    std::vector<VirtualKeyEvent> keys;  // in order of time
    // A run that is still going at this time is abandoned (the wait for Esc never ends alone).
    int64_t time_limit = 400 * kTicksPerSecond;
    // Once the show is under way (a scene has begun), the run stops at the first retrace whose
    // clock has reached this, without emitting that frame; negative for never. The clock only
    // moves forward from then on, so no later frame would lie before it.
    int32_t stop_at_clock = -1;
    // A player that sets its counter where it likes: given the instant and the counter that a
    // well-behaved player shows then, returns what the demo reads. Empty: the counter as it is.
    std::function<uint32_t(int64_t time, uint32_t counter)> counter_seen;
    std::function<void(const VirtualFrame&)> on_frame;
    std::function<void(int scene, int64_t time)> on_scene;
};

struct VirtualResult {
    int exit_status = -1;
    bool timed_out = false;
    bool stopped = false;        // ended by stop_at_clock
    bool text_mode = false;      // the screen was back in text mode at the end
    bool graphics_seen = false;  // the graphics mode was set at some point
    std::string console;         // everything printed, CR LF included
    uint64_t frames = 0;
    int64_t end_time = 0;
    int64_t music_start = -1;   // when function 3 started the music, in ticks; -1 if never
    int64_t counter_zero = -1;  // when the counter last read exactly 0 as the demo set it
    int player_calls[4] = {};   // how often each function was called
    std::vector<std::string> files_opened;
};

// The program that the machine runs. A real run loads the program once; the machine runs it
// several times in one process and puts its program-wide state back as at load before each run.
// A program's main loads it once, before the first run; the machine itself knows nothing of it.
struct VirtualProgram {
    void (*restore_load_state)() = nullptr;
    void (*entry)() = nullptr;  // from the program's start to its exit; never returns
};
void LoadVirtualProgram(const VirtualProgram& program);

// Runs the loaded program from its start to its exit (or the time limit).
VirtualResult RunVirtualDemo(const VirtualConfig& config);

// Runs any piece of demo code on a fresh virtual machine; for tests of a single operation.
// The loaded program's state is put back as at load first; body usually begins with StartUp().
VirtualResult RunOnVirtualMachine(const VirtualConfig& config, const std::function<void()>& body);

// The machine of the run in progress, for tests and the recorder's callbacks.
const uint8_t* VirtualMemory();
const uint8_t* VirtualDac();
int64_t VirtualNow();
// When function 3 started the music in the run in progress, in ticks; -1 while it has not.
int64_t VirtualMusicStart();
void VirtualSetEsc(bool down);
