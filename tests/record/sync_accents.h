// The show's accents, and how to find each one in a run's pictures and in its sound, for the
// benches that measure how the sound meets the picture.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Clock 0 of the show is this many player ticks into the music.
constexpr int64_t kClockZeroTicks = 25;

enum class AccentLook {
    kFlash,    // the screen turns white
    kNewText,  // a word or a line appears: many pixels change at once
};

struct ShowAccent {
    int32_t clock;
    AccentLook look;
    const char* what;
    int caption = -1;  // the palette index the words are drawn in
};

inline const ShowAccent kShowAccents[] = {
    {700, AccentLook::kFlash, "scene 1 flash"},
    {800, AccentLook::kFlash, "scene 1 flash"},
    {1400, AccentLook::kNewText, "question word 1", 255},
    {1440, AccentLook::kNewText, "question word 2", 255},
    {1480, AccentLook::kNewText, "question word 3", 255},
    {1490, AccentLook::kNewText, "question word 4", 255},
    {2020, AccentLook::kFlash, "scene 4 flash"},
    {3075, AccentLook::kFlash, "scene 4 flash"},
    {7420, AccentLook::kFlash, "scene 8 flash"},
    {7670, AccentLook::kFlash, "scene 8 flash"},
    {7920, AccentLook::kFlash, "scene 8 flash"},
    {8190, AccentLook::kFlash, "scene 8 flash"},
    {9300, AccentLook::kNewText, "greeting 1", 250},
    {9370, AccentLook::kNewText, "greeting 2", 250},
    {9440, AccentLook::kNewText, "greeting 3", 250},
    {9510, AccentLook::kNewText, "greeting 4", 250},
    {9580, AccentLook::kNewText, "greeting 5", 250},
    {9650, AccentLook::kNewText, "greeting 6", 250},
    {9720, AccentLook::kNewText, "greeting 7", 250},
    {9790, AccentLook::kNewText, "greeting 8", 250},
    {9860, AccentLook::kNewText, "greeting 9", 250},
};

constexpr double kRefreshSeconds = 1796.0 / 125875.0;

struct FrameSeen {
    double seconds;     // when it was on screen
    double brightness;  // mean of red, green and blue, 0..255
    int changed;        // pixels of the accent's words that differ from the picture before
    int extent;         // columns from the first pixel of the words to the last
};

// The first picture that shows the accent at `at` seconds: the first in the pictures from one
// refresh before to eight after that turns white, or whose words change many more pixels than
// the ones before it did. count when none does.
template <typename Get>
size_t FirstFrameIndexShowing(const ShowAccent& a, double at, size_t count, Get get) {
    for (size_t i = 1; i < count; ++i) {
        FrameSeen f = get(i);
        if (f.seconds < at - kRefreshSeconds) continue;
        if (f.seconds > at + 8 * kRefreshSeconds) break;
        if (a.look == AccentLook::kFlash) {
            if (f.brightness > 200 && get(i - 1).brightness <= 200) return i;
        } else {
            std::vector<int> before;
            for (size_t k = i >= 8 ? i - 8 : 0; k < i; ++k) before.push_back(get(k).changed);
            std::sort(before.begin(), before.end());
            int usual = before.empty() ? 0 : before[before.size() / 2];
            // Words that dance change pixels all the time; new words of another length also
            // change how far they reach.
            if (f.changed >= std::max(100, 2 * usual + 100)) return i;
            if (std::abs(f.extent - get(i - 1).extent) > 2) return i;
        }
    }
    return count;
}

// When that picture came, -1 when none shows the accent.
template <typename Get>
double FirstFrameShowing(const ShowAccent& a, double at, size_t count, Get get) {
    size_t i = FirstFrameIndexShowing(a, at, count, get);
    return i < count ? get(i).seconds : -1;
}

// A picture's pixels as 0xRRGGBB, hashed (FNV-1a): the same in the recorder's frames and in a
// window read back at the centres of the source pixels.
struct PictureHash {
    uint64_t value = 14695981039346656037u;
    void Add(uint32_t rgb) {
        for (int k = 0; k < 3; ++k) {
            value ^= (rgb >> (8 * k)) & 0xFF;
            value *= 1099511628211u;
        }
    }
};

// The onset of the sound near `around` seconds of interleaved samples: the first millisecond
// within 80 ms of it whose level is 2.5 times that of the 10 ms before and above a floor.
inline double SoundOnset(const std::vector<int16_t>& sound, int channels, int rate, double around) {
    const int64_t ms = rate / 1000;
    auto level = [&](int64_t from, int64_t frames) {
        double sum = 0;
        for (int64_t f = std::max<int64_t>(0, from); f < from + frames; ++f) {
            for (int c = 0; c < channels; ++c) {
                size_t i = static_cast<size_t>(f * channels + c);
                if (i < sound.size()) sum += double(sound[i]) * sound[i];
            }
        }
        return std::sqrt(sum / static_cast<double>(frames * channels));
    };
    int64_t centre = static_cast<int64_t>(around * rate);
    for (int64_t at = centre - 80 * ms; at < centre + 80 * ms; at += ms / 4) {
        double now = level(at, ms), before = level(at - 10 * ms, 10 * ms);
        if (now > 300 && now > 2.5 * before) {
            // The first sample of that millisecond that stands out.
            for (int64_t f = at; f < at + ms; ++f) {
                for (int c = 0; c < channels; ++c) {
                    size_t i = static_cast<size_t>(f * channels + c);
                    if (i < sound.size() && std::abs(int(sound[i])) > 4 * before + 100)
                        return static_cast<double>(f) / rate;
                }
            }
            return static_cast<double>(at) / rate;
        }
    }
    return -1;
}

struct AccentOffsets {
    std::vector<double> ms;  // sound onset less first picture, per accent found
    int leading = 0, late = 0;
    int missing = 0;  // accents whose picture or sound was not found
};

inline void AddOffset(AccentOffsets& o, const char* who, const ShowAccent& a, double picture,
                      double sound) {
    double offset = (sound - picture) * 1000;
    o.ms.push_back(offset);
    if (offset < -0.5) ++o.leading;
    if (offset > kRefreshSeconds * 1000 + 0.5) ++o.late;
    std::printf("%s: clock %5d %-16s picture %8.3f s  sound %8.3f s  sound %+6.1f ms\n", who,
                a.clock, a.what, picture, sound, offset);
}

inline void PrintOffsets(const AccentOffsets& o, const char* who) {
    if (o.ms.empty()) {
        std::printf("%s: no accent found\n", who);
        return;
    }
    auto [low, high] = std::minmax_element(o.ms.begin(), o.ms.end());
    std::printf(
        "%s: %zu accents, sound after its picture by %+.1f to %+.1f ms (one refresh "
        "%.1f ms): %d leading, %d more than a refresh late%s\n",
        who, o.ms.size(), *low, *high, kRefreshSeconds * 1000, o.leading, o.late,
        o.leading == 0 && o.late == 0 ? ", all on the frame" : "");
}
