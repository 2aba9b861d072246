// The main volume as the forge writes it: its layout, the form of every entry, and the palette
// rules the scenes rely on (which colour indices fade, decay or are overwritten by captions).
#include "forge/art/main_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/volume_directory.h"

namespace fs = std::filesystem;

namespace {

using Used = std::bitset<256>;

class MainVolume : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fs::path dir = fs::temp_directory_path() / ("forge-volume-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::string command = std::string(FORGE_BIN) + " " + dir.string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(dir / "morkanth.vol", std::ios::binary);
        volume_ =
            new std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        fs::remove_all(dir);
    }
    static void TearDownTestSuite() { delete volume_; }

    static const uint8_t* Entry(int n) {
        return reinterpret_cast<const uint8_t*>(volume_->data()) +
               MainVolumeDirectory[n - 1].offset;
    }
    static int Width(int n) { return Entry(n)[0] | Entry(n)[1] << 8; }
    static int Height(int n) { return Entry(n)[2] | Entry(n)[3] << 8; }
    static Used Colours(int n) {
        Used used;
        for (int i = 0; i < Width(n) * Height(n); ++i) used.set(Entry(n)[4 + i]);
        return used;
    }
    static int Luma(const uint8_t* palette, int i) {
        return 2 * palette[3 * i] + 4 * palette[3 * i + 1] + palette[3 * i + 2];
    }
    static std::string* volume_;
};
std::string* MainVolume::volume_ = nullptr;

const int kPictures[] = {1,  3,  5,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                         17, 18, 19, 20, 22, 23, 25, 27, 28, 29, 31, 32};
const int kPalettes[] = {2, 4, 6, 7, 21, 24, 30, 33};
const int kFullScreen[] = {5, 8, 9, 10, 11, 12, 25, 27, 28, 29, 31, 32};

TEST_F(MainVolume, EveryEntryLiesAtItsDirectoryOffset) {
    ASSERT_EQ(volume_->size(), 978913u);
    for (int n = 1; n <= kMainVolumeEntries; ++n) {
        Bytes made = MakeMainEntry(n);
        ASSERT_EQ(made.size(), MainVolumeDirectory[n - 1].size) << "entry " << n;
        EXPECT_TRUE(std::equal(made.begin(), made.end(), Entry(n))) << "entry " << n;
    }
}

TEST_F(MainVolume, PicturesAreSizedToTheirEntries) {
    for (int n : kPictures) {
        EXPECT_EQ(uint32_t(Width(n)) * Height(n) + 4, MainVolumeDirectory[n - 1].size)
            << "entry " << n;
    }
    // The spinning picture is a texture of its own shape; the sprites take any shape that fits
    // the scenes' slots (at most 256 x 256 for a texture page).
    EXPECT_EQ(Width(1), 256);
    EXPECT_EQ(Height(1), 200);
    for (int n : kFullScreen) {
        EXPECT_EQ(Width(n), 320) << "entry " << n;
        EXPECT_EQ(Height(n), 200) << "entry " << n;
    }
}

TEST_F(MainVolume, PaletteComponentsAreSixBit) {
    for (int n : kPalettes) {
        for (int i = 0; i < 768; ++i) ASSERT_LE(Entry(n)[i], 63) << "entry " << n << " byte " << i;
    }
}

TEST_F(MainVolume, FullScreenPicturesUseAtLeast64Colours) {
    for (int n : kFullScreen) EXPECT_GE(Colours(n).count(), 64u) << "entry " << n;
    EXPECT_GE(Colours(1).count(), 64u);
}

TEST_F(MainVolume, CaptionColoursAreLeftFreeByThePicturesUnderThem) {
    struct Rule {
        int index;
        std::vector<int> pictures;
    };
    // The scenes overwrite these indices with the colours of their captions.
    const Rule rules[] = {
        {255, {5}},                                   // palette 6
        {255, {8, 9, 10, 11}},                        // palette 7
        {255, {13, 14, 15, 16, 17, 18, 19, 20, 22}},  // palette 21
        {255, {27, 28, 12, 29}},                      // palette 30
        {250, {1, 3}},                                // palette 2, grey over the lone eye
        {250, {31, 32}},                              // palette 33
        {252, {1, 3}},                                // palette 2, the warning's colour
    };
    for (const Rule& r : rules) {
        for (int n : r.pictures)
            EXPECT_FALSE(Colours(n)[r.index]) << "entry " << n << " uses " << r.index;
    }
}

TEST_F(MainVolume, CaptionsStandOutFromThePicturesUnderThem) {
    struct Under {
        int picture, palette;
        uint8_t caption[3];
        int x0, y0, x1, y1;  // where the caption's letters fall, in picture pixels
    };
    const Under cases[] = {
        {3, 2, {60, 60, 60}, 0, 0, 138, 132},      // the grey captions over the lone eyes
        {5, 6, {20, 40, 40}, 40, 28, 160, 170},    // the four words of the question
        {8, 7, {60, 60, 60}, 260, 158, 320, 190},  // the four appetites' words
        {9, 7, {60, 60, 60}, 235, 158, 320, 190},
        {10, 7, {60, 60, 60}, 230, 158, 320, 190},
        {11, 7, {60, 60, 60}, 163, 158, 320, 190},
        {27, 30, {60, 10, 10}, 160, 158, 300, 190},  // dark red over the night pictures
        {28, 30, {60, 10, 10}, 100, 123, 320, 190},
        {12, 30, {60, 10, 10}, 160, 158, 300, 190},
        {29, 30, {60, 10, 10}, 270, 158, 320, 190},
        {31, 33, {60, 60, 60}, 23, 78, 300, 110},  // the messages over the dawn
        {32, 33, {60, 60, 60}, 30, 28, 200, 60},   // the greetings over the planet
    };
    for (const Under& u : cases) {
        const uint8_t* palette = Entry(u.palette);
        int w = Width(u.picture), near = 0, total = 0;
        for (int y = u.y0; y < u.y1; ++y) {
            for (int x = u.x0; x < u.x1; ++x) {
                int i = Entry(u.picture)[4 + y * w + x];
                if (i == 0 && u.picture == 3) continue;  // transparent
                int apart = 0;
                for (int k = 0; k < 3; ++k)
                    apart = std::max(apart, std::abs(palette[3 * i + k] - u.caption[k]));
                near += apart < 14;
                ++total;
            }
        }
        EXPECT_LT(near * 100, total * 3) << "entry " << u.picture << ": " << near << " of " << total
                                         << " pixels look like the caption";
    }
}

TEST_F(MainVolume, OpeningPaletteFadesToTheEyeAlone) {
    const uint8_t* shown = Entry(2);
    const uint8_t* faded = Entry(4);
    Used land = Colours(1), eye = Colours(3);
    eye.reset(0);  // transparent
    EXPECT_TRUE((land & eye).none()) << "the land and the eye share colour indices";
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 3; ++k) {
            if (land[i]) {
                EXPECT_EQ(faded[3 * i + k], 0) << "land colour " << i << " survives the fade";
            }
            if (eye[i]) {
                EXPECT_EQ(faded[3 * i + k], shown[3 * i + k]) << "eye colour " << i << " changes";
            }
        }
    }
    // Colour 0 is the black around the spinning picture and under the eye.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(shown[k], 0);
        EXPECT_EQ(faded[k], 0);
    }
    // The warning's amber stands out against every colour of the land where its letters fall:
    // screen columns 20..205 and rows 18..60, the texture stretched from 256 to 320 columns.
    for (int y = 18; y <= 60; ++y) {
        for (int sx = 20; sx <= 205; ++sx) {
            int i = Entry(1)[4 + y * 256 + sx * 256 / 320];
            int apart = 0;
            for (int k = 0; k < 3; ++k)
                apart = std::max(apart, std::abs(shown[3 * 252 + k] - shown[3 * i + k]));
            ASSERT_GE(apart, 24) << "land colour " << i << " at screen " << sx << ", " << y;
        }
    }
}

TEST_F(MainVolume, CollageRampDarkensTowardsBlackAndTheRestStays) {
    const uint8_t* p = Entry(21);
    EXPECT_EQ(Luma(p, 0), 0);
    EXPECT_LE(Luma(p, 1), 12) << "the ramp does not end near black";
    EXPECT_GE(Luma(p, 127), 300) << "the ramp does not start bright";
    for (int i = 2; i <= 127; ++i) EXPECT_GE(Luma(p, i), Luma(p, i - 1)) << "index " << i;
    // The stamps decay, all of them, and each reaches high enough up the ramp to glow for a
    // while before it sinks; the jumping capsule never decays.
    for (int n = 13; n <= 20; ++n) {
        Used c = Colours(n);
        for (int i = 128; i < 256; ++i) EXPECT_FALSE(c[i]) << "stamp " << n << " uses " << i;
        int highest = 0;
        for (int i = 0; i < 128; ++i) highest = c[i] ? i : highest;
        EXPECT_GE(highest, 100) << "stamp " << n;
    }
    Used capsule = Colours(22);
    for (int i = 1; i < 128; ++i) EXPECT_FALSE(capsule[i]) << "the capsule uses " << i;
}

TEST_F(MainVolume, ShowsOnBlackKeepColourZeroBlack) {
    // Scenes 5, 6, 9 and 11 draw on colour 0 of these palettes.
    for (int n : {2, 21, 33}) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Entry(n)[k], 0) << "palette " << n;
    }
}

}  // namespace
