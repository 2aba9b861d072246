// The whole show on the virtual machine against data and a player that cannot be trusted: a
// main volume cut short, a flight path of nonsense, a counter that the player sets back and jumps
// ahead. Nothing indexes past its table (under the sanitizers a single read outside is a
// failure), a damaged volume ends the demo silently before the show, and a path whose angles only
// go round once more gives the same flight.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "mesh/mesh.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/volume_directory.h"
#include "runtime/volume_entries.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// A show folder of its own: the shipped texture volume and the given main volume.
std::string ShowWith(const Bytes& main_volume) {
    std::string dir = MakeScratchDir("hostile-show");
    fs::copy_file(std::string(SHOW_DIR) + "/virtual.vol", dir + "/virtual.vol");
    WriteFileBytes(dir + "/morkanth.vol", main_volume);
    return dir;
}

Bytes ShippedVolume() {
    return ReadFileBytes(std::string(SHOW_DIR) + "/morkanth.vol");
}

struct ShowRun {
    VirtualResult result;
    bool scenes_seen[13] = {};
    uint64_t scene7_digest = 0;  // of every frame scene 7 showed
};

// Runs the show from start-up to one second after the last scene, as the recorder does.
ShowRun RunShow(const std::string& dir, VirtualConfig config = {}) {
    ShowRun run;
    config.file_dir = dir;
    config.esc_after_show = kTicksPerSecond;
    config.on_scene = [&](int scene, int64_t) { run.scenes_seen[scene] = true; };
    config.on_frame = [&](const VirtualFrame& f) {
        if (f.scene != 7) return;
        // FNV-1a over the picture and the palette.
        uint64_t h = run.scene7_digest ^ 1469598103934665603ull;
        for (int i = 0; i < 64000; ++i) h = (h ^ f.memory[i]) * 1099511628211ull;
        for (int i = 0; i < 768; ++i) h = (h ^ f.dac[i]) * 1099511628211ull;
        run.scene7_digest = h;
    };
    run.result = RunVirtualDemo(config);
    fs::remove_all(dir);
    return run;
}

void ExpectShowRanToItsEnd(const ShowRun& run, const std::string& what) {
    EXPECT_FALSE(run.result.timed_out) << what;
    EXPECT_EQ(run.result.exit_status, 0) << what;
    EXPECT_TRUE(run.scenes_seen[12]) << what << ": the wait for Esc after the show was not reached";
    EXPECT_EQ(run.result.console, "safe exit rulez 4 zawsze!\r\n") << what;
}

// --- A main volume shorter than its directory: the demo's way out, before the first scene. ---

TEST(DamagedVolume, CutShortEndsTheDemoBeforeTheShow) {
    const Bytes shipped = ShippedVolume();
    ASSERT_EQ(shipped.size(), VolumeLength(MainVolumeDirectory, kMainVolumeEntries));
    const VolumeEntry& path = MainVolumeDirectory[kFlightPath - 1];
    const size_t lengths[] = {0, 100, shipped.size() / 2, path.offset + path.size / 2,
                              shipped.size() - 1};
    for (size_t length : lengths) {
        ShowRun run = RunShow(ShowWith(Bytes(shipped.begin(), shipped.begin() + length)));
        EXPECT_EQ(run.result.exit_status, 0) << length;
        EXPECT_TRUE(run.result.text_mode) << length;
        EXPECT_EQ(run.result.console, "") << length;  // silent, as for a missing volume
        EXPECT_FALSE(run.scenes_seen[1]) << length << ": the show began";
    }
}

// --- The flight path of entry 26 comes from the file. ---

void ForEachPose(Bytes& volume, void (*change)(MeshPose&)) {
    const VolumeEntry& entry = MainVolumeDirectory[kFlightPath - 1];
    for (uint32_t at = entry.offset; at + sizeof(MeshPose) <= entry.offset + entry.size;
         at += sizeof(MeshPose)) {
        MeshPose pose;
        std::memcpy(&pose, volume.data() + at, sizeof pose);
        change(pose);
        std::memcpy(volume.data() + at, &pose, sizeof pose);
    }
}

// Angles a whole turn or more away name the same angles: the flight is the same, frame for frame.
TEST(FlightPathFromTheFile, AnglesAWholeTurnAwayGiveTheSameFlight) {
    const ShowRun shipped = RunShow(ShowWith(ShippedVolume()));
    ExpectShowRanToItsEnd(shipped, "shipped");
    struct Turn {
        const char* name;
        void (*change)(MeshPose&);
    } const turns[] = {
        {"plus_one_turn",
         [](MeshPose& p) {
             p.angle1 = static_cast<int16_t>(p.angle1 + 360);
             p.angle2 = static_cast<int16_t>(p.angle2 + 360);
             p.angle3 = static_cast<int16_t>(p.angle3 + 360);
         }},
        {"minus_two_turns",
         [](MeshPose& p) {
             p.angle1 = static_cast<int16_t>(p.angle1 - 720);
             p.angle2 = static_cast<int16_t>(p.angle2 - 720);
             p.angle3 = static_cast<int16_t>(p.angle3 - 720);
         }},
        {"ninety_turns", [](MeshPose& p) { p.angle2 = static_cast<int16_t>(p.angle2 + 90 * 360); }},
    };
    for (const Turn& t : turns) {
        Bytes volume = ShippedVolume();
        ForEachPose(volume, t.change);
        const ShowRun run = RunShow(ShowWith(volume));
        ExpectShowRanToItsEnd(run, t.name);
        EXPECT_EQ(run.scene7_digest, shipped.scene7_digest) << t.name;
    }
}

// Nonsense in every byte of the path (0xFF: every value -1) flies as the same values with their
// angles taken round to 0..359 would, and the show goes on.
TEST(FlightPathFromTheFile, AnyBytesFlyAsTheirAnglesTakenRound) {
    const VolumeEntry& entry = MainVolumeDirectory[kFlightPath - 1];
    for (uint8_t fill : {0xFF, 0x7F, 0x80}) {
        Bytes nonsense = ShippedVolume();
        std::memset(nonsense.data() + entry.offset, fill, entry.size);
        Bytes taken_round = nonsense;
        ForEachPose(taken_round, [](MeshPose& p) {
            for (int16_t* a : {&p.angle1, &p.angle2, &p.angle3}) {
                int r = *a % 360;
                *a = static_cast<int16_t>(r < 0 ? r + 360 : r);
            }
        });
        const std::string what = "entry 26 of " + std::to_string(fill);
        const ShowRun run = RunShow(ShowWith(nonsense));
        const ShowRun expected = RunShow(ShowWith(taken_round));
        ExpectShowRanToItsEnd(run, what);
        EXPECT_EQ(run.scene7_digest, expected.scene7_digest) << what;
    }
}

// --- A player that sets its counter back, jumps it ahead, or holds it at 0 for a while. ---

struct Counter {
    const char* name;
    uint32_t (*seen)(uint32_t counter);
};

// For ten units in every 300 the player shows its own idea of the counter.
constexpr uint32_t kPeriod = 300;
constexpr uint32_t kWindow = 10;

TEST(HostileCounter, EveryTableRowStaysInsideItsTable) {
    const Counter counters[] = {
        {"set_back", [](uint32_t c) { return c - 1000; }},
        {"jumped_ahead", [](uint32_t c) { return c + 0x80000000u; }},
        {"just_below_the_wrap", [](uint32_t) { return 0x7FFFFFF0u; }},
        {"held_at_zero", [](uint32_t) { return 0u; }},
    };
    for (const Counter& c : counters) {
        VirtualConfig config;
        config.counter_seen = [&c](int64_t, uint32_t counter) {
            return counter % kPeriod < kWindow ? c.seen(counter) : counter;
        };
        ExpectShowRanToItsEnd(RunShow(ShowWith(ShippedVolume()), config), c.name);
    }
}

}  // namespace
