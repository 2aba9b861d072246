// The volume writer lays entries end to end exactly where a directory puts them, or refuses.
#include "forge/volume_writer.h"

#include <gtest/gtest.h>

namespace {

constexpr VolumeEntry kDirectory[3] = {{0, 2}, {2, 3}, {5, 1}};

TEST(AssembleVolume, PlacesEveryEntryAtItsOffset) {
    std::string error;
    Bytes volume = AssembleVolume(kDirectory, 3, {{1, 2}, {3, 4, 5}, {6}}, error);
    EXPECT_EQ(volume, (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(error.empty());
}

TEST(AssembleVolume, RefusesEntriesThatDoNotFitTheDirectory) {
    constexpr VolumeEntry kGap[2] = {{0, 2}, {3, 1}};  // a byte missing between the entries
    struct Case {
        const VolumeEntry* directory;
        int count;
        std::vector<Bytes> entries;
        const char* says;
    };
    const Case cases[] = {
        {kDirectory, 3, {{1, 2}, {3, 4}, {6}}, "entry 2 is 2 bytes, its directory says 3"},
        {kDirectory, 3, {{1, 2}, {3, 4, 5}}, "expected 3 entries, made 2"},
        {kGap, 2, {{1, 2}, {3}}, "entry 2 would start at 2, its directory says 3"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(AssembleVolume(c.directory, c.count, c.entries, error).empty()) << c.says;
        EXPECT_EQ(error, c.says);
    }
}

}  // namespace
