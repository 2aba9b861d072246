#include "runtime/volume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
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

// A file shorter than its directory is damaged: opening it ends the program as a missing file
// does, silently and with status 0, before any entry is read.
TEST_F(Volume, ShortFileEndsTheProgramAtOnce) {
    const uint32_t full = static_cast<uint32_t>(bytes_.size());
    const uint32_t lengths[] = {MainVolumeDirectory[31].offset + 1000, full - 1, 0};
    for (uint32_t length : lengths) {
        WriteFile(dir_ + "/morkanth.vol", bytes_);
        std::filesystem::resize_file(dir_ + "/morkanth.vol", length);
        bool opened = false;
        VirtualResult r = RunOnVirtualMachine(config_, [&] {
            InitMemory();
            InitVolumes();
            OpenVolume("morkanth.vol", MainVolumeDirectory);
            opened = true;
        });
        EXPECT_FALSE(opened) << length;
        EXPECT_EQ(r.exit_status, 0) << length;
        EXPECT_EQ(r.console, "") << length;
    }
}

// Cut short after it was opened: the entries it still holds load, the first it cuts ends the
// program rather than arrive with an earlier entry's bytes in its tail.
TEST_F(Volume, FileCutShortWhileOpenEndsTheProgramAtTheEntryItCuts) {
    const VolumeEntry& last = MainVolumeDirectory[31];
    int loaded = 0;
    VirtualResult r = RunOnVirtualMachine(config_, [&] {
        InitMemory();
        InitVolumes();
        OpenVolume("morkanth.vol", MainVolumeDirectory);
        std::filesystem::resize_file(dir_ + "/morkanth.vol", last.offset + 1000);
        std::vector<uint8_t> buffer(64004);
        for (int n = 30; n <= 33; ++n) {
            LoadEntry(n, buffer.data());
            loaded = n;
        }
    });
    EXPECT_EQ(loaded, 31);
    EXPECT_EQ(r.exit_status, 0);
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
