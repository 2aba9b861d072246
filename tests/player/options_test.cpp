// The option file that setup writes for the player: what each good file means, and the line
// and reason given for each kind of bad one.
#include "options.h"

#include <gtest/gtest.h>

namespace {

// One option file and the values it must parse to. The module and program names are not fields,
// because the cases all name the same two and the test checks them itself.
struct GoodFile {
    const char* name;
    std::string text;
    SoundDriver driver;
    // Sampling rate in Hz; 0 is expected of the silent driver, whose second line is blank.
    uint32_t rate;
    uint32_t volume;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of GoodFile;
// without it a failure would print the struct's raw bytes.
void PrintTo(const GoodFile& c, std::ostream* os) {
    *os << c.name;
}

class GoodOptionFile : public ::testing::TestWithParam<GoodFile> {};

TEST_P(GoodOptionFile, Reads) {
    const GoodFile& c = GetParam();
    PlayerOptions options;
    OptionError error;
    // Stops at a failed parse, since the fields compared below would then mean nothing, and prints
    // the line and reason.
    ASSERT_TRUE(ParsePlayerOptions(c.text, options, error)) << error.line << ": " << error.reason;
    EXPECT_EQ(options.driver, c.driver);
    EXPECT_EQ(options.rate, c.rate);
    EXPECT_EQ(options.volume, c.volume);
    // In hand_edited three blanks and an upper-case /SH: surround these names, so the case also
    // shows that neither reaches the result.
    EXPECT_EQ(options.module, "morkanth.s3m");
    EXPECT_EQ(options.program, "morkanth.prg");
}

const char kTail[] = "/nobf\r\n/v:80\r\nmorkanth.s3m /sh:morkanth.prg\r\n";

// The accepted limits are covered here: rates 4000 and 48000, volumes 0 and 100. Each name becomes
// part of a test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodOptionFile,
    ::testing::Values(
        // What setup writes for each card.
        GoodFile{"no_sound", std::string("/d:SILENCE\r\n\r\n/port:$2f8\r\n/irq:3\r\n\r\n") + kTail,
                 SoundDriver::kSilence, 0, 80},
        GoodFile{"gus",
                 std::string("/d:GUS\r\n/f:44000\r\n/port:$240\r\n/irq:11\r\n/dma:3\r\n") + kTail,
                 SoundDriver::kGus, 44000, 80},
        GoodFile{"sb_pro_four_digit_rate",
                 std::string("/d:DMA-SB-STEREO\r\n/f:6000\r\n/port:$220\r\n/irq:5\r\n/dma:1\r\n") +
                     kTail,
                 SoundDriver::kSbStereo, 6000, 80},
        GoodFile{"sb_mono_rate_limits_lf_only",
                 "/d:DMA-SB-MONO\n/f:48000\n/port:$220\n/irq:7\n/dma:1\n/nobf\n/v:100\n"
                 "morkanth.s3m /sh:morkanth.prg\n",
                 SoundDriver::kSbMono, 48000, 100},
        // Hand-edited files: no end on the last line, other letter case, trailing blanks.
        GoodFile{"hand_edited",
                 "/D:dma-sb-mono \r\n/F:4000\r\n/PORT:$2F8\r\n/IRQ:3\r\n/DMA:0\r\n/NOBF\r\n/V:0\r\n"
                 "morkanth.s3m   /SH:morkanth.prg",
                 SoundDriver::kSbMono, 4000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadFile {
    const char* name;
    std::string text;
    // Counted from 1; 0 means the error belongs to the file as a whole.
    int line;
    const char* reason;  // a part of the reason
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadOptionFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadOptionFile, NamesLineAndReason) {
    const BadFile& c = GetParam();
    PlayerOptions options;
    OptionError error;
    // The error is looked at only once the parse has failed.
    ASSERT_FALSE(ParsePlayerOptions(c.text, options, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
}

// The good SoundBlaster Pro file with line n (1-based) replaced.
std::string SbProWith(int n, const std::string& replacement) {
    // In file order; n indexes this array directly, so it must be 1 to 8.
    std::string lines[8] = {
        "/d:DMA-SB-STEREO", "/f:44000", "/port:$220", "/irq:5",
        "/dma:1",           "/nobf",    "/v:80",      "morkanth.s3m /sh:morkanth.prg"};
    lines[n - 1] = replacement;
    std::string text;
    // The last line gets its end too. A replacement ending in \r, as in stray_carriage_return,
    // gives \r\r\n, so one \r is left over within the line.
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// The numeric limits are tried one step outside: 3999 and 48001, volume 101. The rate 0044000
// would be in range by value, yet must be refused as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptionFile,
    ::testing::Values(
        BadFile{"empty", "", 0, "empty"},
        BadFile{"seven_lines", "/d:SILENCE\r\n\r\n/port:$2f8\r\n/irq:3\r\n\r\n/nobf\r\n/v:80\r\n",
                7, "eight lines were expected"},
        BadFile{"nine_lines", SbProWith(8, "morkanth.s3m /sh:morkanth.prg\r\nmore"), 9,
                "more than eight lines"},
        BadFile{"no_driver_switch", SbProWith(1, "DMA-SB-STEREO"), 1, "expected /d:DRIVER"},
        BadFile{"unknown_driver", SbProWith(1, "/d:ADLIB"), 1, "unknown driver \"ADLIB\""},
        BadFile{"sound_without_rate", SbProWith(2, ""), 2, "no sampling rate"},
        BadFile{"rate_not_a_number", SbProWith(2, "/f:44k"), 2, "is not a number"},
        BadFile{"rate_below_4000", SbProWith(2, "/f:3999"), 2, "rate 3999 is outside 4000..48000"},
        BadFile{"rate_above_48000", SbProWith(2, "/f:48001"), 2, "rate 48001 is outside"},
        BadFile{"rate_too_long", SbProWith(2, "/f:0044000"), 2, "is not a number"},
        BadFile{"port_not_hex", SbProWith(3, "/port:$2g0"), 3, "expected /port:$HEX"},
        BadFile{"irq_too_big", SbProWith(4, "/irq:16"), 4, "expected /irq:N"},
        BadFile{"dma_too_big", SbProWith(5, "/dma:8"), 5, "expected /dma:N"},
        BadFile{"no_nobf", SbProWith(6, "/bf"), 6, "expected /nobf"},
        BadFile{"volume_above_100", SbProWith(7, "/v:101"), 7, "volume 101 is above 100"},
        BadFile{"volume_missing", SbProWith(7, "/v:"), 7, "expected /v:PERCENT"},
        BadFile{"no_program", SbProWith(8, "morkanth.s3m"), 8, "expected MODULE /sh:PROGRAM"},
        BadFile{"empty_program", SbProWith(8, "morkanth.s3m /sh:"), 8, "no program named"},
        BadFile{"no_sh_switch", SbProWith(8, "morkanth.s3m morkanth.prg"), 8,
                "expected /sh:PROGRAM"},
        BadFile{"stray_carriage_return", SbProWith(4, "/irq:5\r"), 4, "stray control character"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionErrorText, NamesFileAndLine) {
    EXPECT_EQ(DescribeOptionError("config.kbo", {2, "rate 3 is outside 4000..48000"}),
              "config.kbo:2: rate 3 is outside 4000..48000");
    EXPECT_EQ(DescribeOptionError("config.kbo", {0, "the file is empty"}),
              "config.kbo: the file is empty");
}

}  // namespace
