#include "runtime/volume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixture_volume.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/arena.h"

namespace {

class Volume : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = MakeScratchDir("volume");
        bytes_ = MainVolumeBytes();
        WriteFile(dir_ + "/morkanth.vol", bytes_);
        config_.file_dir = dir_;
    }
    std::string dir_;
    std::vector<uint8_t> bytes_;
    VirtualConfig config_;
};

TEST_F(Volume, EveryEntryCopiesExactlyItsSizeFromItsOffset) {
    RunOnVirtualMachine(config_, [&] {
        InitMemory();
        InitVolumes();
        OpenVolume("morkanth.vol", MainVolumeDirectory);
        std::vector<uint8_t> buffer(70000);
        for (int n = 1; n <= kMainVolumeEntries; ++n) {
            const VolumeEntry& e = MainVolumeDirectory[n - 1];
            std::memset(buffer.data(), 0xEE, buffer.size());
            LoadEntry(n, buffer.data());
            ASSERT_EQ(0, std::memcmp(buffer.data(), bytes_.data() + e.offset, e.size)) << n;
            // Bytes beyond the entry keep what they held.
            for (uint32_t i = e.size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << n;
        }
    });
}

TEST_F(Volume, ShortFileLoadsWithoutReportAndLeavesAnEarlierEntryInTheTail) {
    // The file ends 1000 bytes into entry 32.
    const VolumeEntry& last = MainVolumeDirectory[31];
    bytes_.resize(last.offset + 1000);
    WriteFile(dir_ + "/morkanth.vol", bytes_);
    VirtualResult r = RunOnVirtualMachine(config_, [&] {
        InitMemory();
        InitVolumes();
        OpenVolume("morkanth.vol", MainVolumeDirectory);
        std::vector<uint8_t> earlier(64004), buffer(64004);
        LoadEntry(31, earlier.data());
        LoadEntry(32, buffer.data());
        EXPECT_EQ(0, std::memcmp(buffer.data(), bytes_.data() + last.offset, 1000));
        EXPECT_EQ(0, std::memcmp(buffer.data() + 1000, earlier.data() + 1000, 64004 - 1000));
        // An entry wholly past the end: nothing arrives, the copy still takes its size.
        std::vector<uint8_t> palette(768);
        LoadEntry(33, palette.data());
        EXPECT_EQ(0, std::memcmp(palette.data(), buffer.data(), 768));
    });
    EXPECT_EQ(r.exit_status, -1);  // the body ran to its end: no abort
    EXPECT_EQ(r.console, "");
}

TEST_F(Volume, EveryRunOfTheMachineCanOpenItsVolumes) {
    // A run ends with the main volume open, as the program's end leaves it to the system.
    for (int run = 0; run < 12; ++run) {
        VirtualResult r = RunOnVirtualMachine(config_, [] {
            InitMemory();
            InitVolumes();
            OpenVolume("morkanth.vol", MainVolumeDirectory);
        });
        ASSERT_EQ(r.exit_status, -1) << "run " << run << " could not open the volume";
    }
}

TEST_F(Volume, MissingVolumeEndsTheProgramSilently) {
    VirtualResult r = RunOnVirtualMachine(config_, [&] {
        InitMemory();
        InitVolumes();
        OpenVolume("absent.vol", MainVolumeDirectory);
        ADD_FAILURE() << "OpenVolume returned";
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.console, "");
}

}  // namespace
