// The recorder's soundtrack lands every accent on its picture.
#include "recorder_sync.h"

#include <gtest/gtest.h>

TEST(RecorderSync, EveryAccentSoundsWithinARefreshAfterItsPicture) {
    const AccentOffsets offsets = MeasureRecorderSync();
    PrintOffsets(offsets, "recorder");
    EXPECT_EQ(offsets.missing, 0);
    // When the show or its soundtrack fails, the measurement returns early with no offsets and
    // nothing counted missing, so this size check catches that run.
    EXPECT_EQ(offsets.ms.size(), std::size(kShowAccents));
    EXPECT_EQ(offsets.leading, 0) << "a sound comes before its picture";
    EXPECT_EQ(offsets.late, 0) << "a sound comes more than a refresh after its picture";
}
