// morkanth-sheet's options and its run of the show: what a person types and what is kept.
#include "sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The arguments come by value, so putting the program name in front leaves the caller's list
// alone. The name is needed because getopt_long starts reading at index 1. Success is an empty
// error text.
SheetOptions Parse(std::vector<const char*> args, bool& ok, std::string& error) {
    args.insert(args.begin(), "morkanth-sheet");
    SheetOptions options;
    // getopt_long moves the pointers about, never the texts.
    CommandLine line =
        ParseSheetOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), options);
    ok = line.error.empty();
    error = line.error;
    return options;
}

TEST(SheetOptions, RefusesWhatItCannotDoAndNamesTheReason) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // a part of the message
    };
    const Case kCases[] = {
        {{}, "no output file"},
        {{"a.png", "b.png"}, "more than one output file"},
        {{"a.png", "--every"}, "--every needs a value"},
        {{"a.png", "--every", "0"}, "--every wants a whole number from 1"},
        {{"a.png", "--scale", "9"}, "--scale wants a whole number from 1 to 8"},
        {{"a.png", "--from", "-5"}, "--from wants a whole number from 0"},
        {{"a.png", "--to", "12x"}, "--to wants a whole number from 0"},
        {{"a.png", "--from", "500", "--to", "500"}, "is empty"},
        {{"a.png", "--scenes", "7-3"}, "--scenes takes"},
        {{"a.png", "--scenes", "13"}, "--scenes takes"},
        {{"a.png", "--fast"}, "unknown option --fast"},
    };
    for (const Case& c : kCases) {
        // Starts as the opposite of the expected outcome, so the check passes only if Parse has
        // written it.
        bool ok = true;
        std::string error;
        Parse(c.args, ok, error);
        EXPECT_FALSE(ok) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SheetOptions, ReadsRangesAndSizes) {
    bool ok = false;
    std::string error;
    // The output file stands between options here, so its place among them must not matter.
    const SheetOptions o = Parse({"--scenes", "2-5", "out.png", "--from", "100", "--to", "900",
                                  "--every", "35", "--scale", "2", "--columns", "4", "--dir", "x"},
                                 ok, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(o.out, "out.png");
    EXPECT_EQ(o.first_scene, 2);
    EXPECT_EQ(o.last_scene, 5);
    EXPECT_EQ(o.from, 100);
    EXPECT_EQ(o.to, 900);
    EXPECT_EQ(o.every, 35);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.columns, 4);
    EXPECT_EQ(o.dir, "x");
    // A single number sets both ends: "4" means scenes 4 to 4.
    const SheetOptions one = Parse({"out.png", "--scenes", "4"}, ok, error);
    EXPECT_EQ(one.first_scene, 4);
    EXPECT_EQ(one.last_scene, 4);
}

TEST(SheetRun, KeepsOneFrameInEveryNWithinTheRangeAndStopsAfterIt) {
    SheetOptions o;
    o.dir = SHOW_DIR;
    o.from = 100;
    o.to = 400;
    o.every = 10;
    VirtualResult result;
    const std::vector<SheetFrame> frames = CollectSheetFrames(o, result);
    EXPECT_FALSE(result.timed_out);
    // 300 units at 50 a second and 70.086 refreshes a second: 420 or 421 refreshes.
    ASSERT_GE(frames.size(), 42u);
    // 300 / 50 is 6 seconds, about 420.5 refreshes. One kept in 10 gives 42, or 43 when there are
    // 421, at offsets 0, 10, ... 420.
    EXPECT_LE(frames.size(), 43u);
    // The ASSERT above leaves the test when there are too few frames, so front and back have an
    // element to return. The range is half open: clock 100 may be kept, clock 400 may not.
    EXPECT_GE(frames.front().clock, 100);
    EXPECT_LT(frames.back().clock, 400);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].index - frames[i - 1].index, 10u);
    // Esc went down at clock 400, so the show ended within scene 1.
    EXPECT_EQ(result.console, "");
    const SheetImage sheet = ComposeSheet(frames, 1, 8);
    // Each of the 8 columns takes 320 pixels and a gap of 4, and one more gap closes the row: 4 +
    // 8 * 324 = 2596.
    EXPECT_EQ(sheet.width, 4 + 8 * (320 + 4));
    // Three bytes per pixel; the cast makes the whole product size_t instead of int.
    EXPECT_EQ(sheet.rgb.size(), static_cast<size_t>(sheet.width) * sheet.height * 3);
}

}  // namespace
