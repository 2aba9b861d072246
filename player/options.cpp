/*
 * Checks the text of the player's option file and turns it into a PlayerOptions.
 * ParsePlayerOptions splits the text into lines, insists on exactly eight, and then takes each
 * line apart by cutting off its switch and checking what remains. It stops at the first fault,
 * which Fail records as a line number and a reason, and DescribeOptionError turns that record into
 * a message. The port, IRQ, DMA and /nobf lines are checked but their values are not kept.
 */
#include "options.h"

#include <cctype>
#include <vector>

namespace {

struct DriverName {
    const char* name;
    SoundDriver driver;
};

// The unknown driver message in ParsePlayerOptions spells these names out again, so a new driver
// has to be added there too.
const DriverName kDrivers[] = {
    {"SILENCE", SoundDriver::kSilence},
    {"DMA-SB-MONO", SoundDriver::kSbMono},
    {"DMA-SB-STEREO", SoundDriver::kSbStereo},
    {"GUS", SoundDriver::kGus},
};

// Equal sizes are checked first, which keeps b[i] in range. The casts matter because toupper is
// undefined for negative char values.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Options are DOS-style: the switch names may be written in either case.
bool TakePrefix(std::string_view& line, std::string_view prefix) {
    // On a mismatch the line is left whole, so the caller can still quote it; on a match only the
    // value remains, as "80" from "/v:80".
    if (line.size() < prefix.size() || !SameLetters(line.substr(0, prefix.size()), prefix)) {
        return false;
    }
    line.remove_prefix(prefix.size());
    return true;
}

// A decimal number of at most five digits, nothing else.
bool ReadDecimal(std::string_view text, uint32_t& value) {
    // Five digits reach 99999 at most, so value cannot overflow. Leading zeros count as digits:
    // "000050" is refused.
    if (text.empty() || text.size() > 5) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
}

bool IsHexDigits(std::string_view text) {
    if (text.empty() || text.size() > 4) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// Splits at LF, dropping a CR before it; a last line without its end is a line too.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // The lines are views into text and are valid only as long as it is. A final LF adds no empty
    // line: "a\n" gives one line, "a\n\n" gives two.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only one CR is dropped; a second one stays in the line and is refused later as a stray
        // control character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Without this break npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Returns false so that a caller can record the fault and leave in one statement.
bool Fail(OptionError& error, int line, std::string reason) {
    error.line = line;
    error.reason = std::move(reason);
    return false;
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

// After a failure options may already hold values from the lines before the fault, so use it only
// when the result is true. On success error is not touched.
bool ParsePlayerOptions(std::string_view text, PlayerOptions& options, OptionError& error) {
    options = PlayerOptions{};
    std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty()) return Fail(error, 0, "the file is empty, eight lines were expected");
    for (size_t i = 0; i < lines.size() && i < 8; ++i) {
        for (char c : lines[i]) {
            if (c == '\r' || c == '\0') {
                return Fail(error, static_cast<int>(i + 1), "stray control character");
            }
        }
    }
    // An empty ninth line counts as well.
    if (lines.size() > 8) return Fail(error, 9, "more than eight lines");
    if (lines.size() < 8) {
        return Fail(error, static_cast<int>(lines.size()),
                    "the file ends after line " + std::to_string(lines.size()) +
                        ", eight lines were expected");
    }
    for (auto& line : lines) line = TrimRight(line);

    // Line 1: the driver.
    std::string_view line = lines[0];
    if (!TakePrefix(line, "/d:"))
        return Fail(error, 1, "expected /d:DRIVER, found " + Quoted(line));
    bool known = false;
    for (const DriverName& d : kDrivers) {
        if (SameLetters(line, d.name)) {
            options.driver = d.driver;
            known = true;
        }
    }
    if (!known) {
        return Fail(
            error, 1,
            "unknown driver " + Quoted(line) + " (SILENCE, DMA-SB-MONO, DMA-SB-STEREO or GUS)");
    }

    // Line 2: the sampling rate, which only silence may leave out.
    line = lines[1];
    // Silence without a rate keeps the default from PlayerOptions; a rate that is given is checked
    // for silence too.
    if (line.empty()) {
        if (options.driver != SoundDriver::kSilence) {
            return Fail(error, 2, "no sampling rate (/f:RATE) for a sound driver");
        }
    } else {
        if (!TakePrefix(line, "/f:"))
            return Fail(error, 2, "expected /f:RATE, found " + Quoted(line));
        uint32_t rate = 0;
        if (!ReadDecimal(line, rate))
            return Fail(error, 2, "rate " + Quoted(line) + " is not a number");
        if (rate < 4000 || rate > 48000) {
            return Fail(error, 2, "rate " + std::to_string(rate) + " is outside 4000..48000");
        }
        options.rate = rate;
    }

    // Lines 3 to 6: the card's resources, which a machine of today has no use for.
    line = lines[2];
    // TakePrefix may have shortened line by the time a check fails, so the messages from here on
    // quote the whole entry in lines.
    if (!TakePrefix(line, "/port:$") || !IsHexDigits(line)) {
        return Fail(error, 3, "expected /port:$HEX, found " + Quoted(lines[2]));
    }
    line = lines[3];
    uint32_t irq = 0;
    // The order matters: irq is compared only once ReadDecimal has accepted the number.
    if (!TakePrefix(line, "/irq:") || !ReadDecimal(line, irq) || irq > 15) {
        return Fail(error, 4, "expected /irq:N with N in 0..15, found " + Quoted(lines[3]));
    }
    line = lines[4];
    uint32_t dma = 0;
    // An empty line is accepted here, unlike for the port and the IRQ.
    if (!line.empty() && (!TakePrefix(line, "/dma:") || !ReadDecimal(line, dma) || dma > 7)) {
        return Fail(error, 5, "expected /dma:N with N in 0..7, found " + Quoted(lines[4]));
    }
    if (!SameLetters(lines[5], "/nobf")) {
        return Fail(error, 6, "expected /nobf, found " + Quoted(lines[5]));
    }

    // Line 7: the volume in percent.
    line = lines[6];
    uint32_t volume = 0;
    if (!TakePrefix(line, "/v:") || !ReadDecimal(line, volume)) {
        return Fail(error, 7, "expected /v:PERCENT, found " + Quoted(lines[6]));
    }
    if (volume > 100) return Fail(error, 7, "volume " + std::to_string(volume) + " is above 100");
    // StartSoundMusic divides this by 100 to get the gain, so 100 leaves the samples as rendered.
    options.volume = volume;

    // Line 8: the module, then the program to run while it plays.
    line = TrimLeft(lines[7]);
    // The first blank ends the module's name, so the name cannot contain one. The program takes
    // all the rest: "M /sh:P A" gives module "M" and program "P A".
    size_t gap = line.find_first_of(" \t");
    if (line.empty() || gap == 0)
        return Fail(error, 8, "expected MODULE /sh:PROGRAM, found an empty line");
    // Blanks at the end were cut above, so a module with nothing after it has no gap.
    if (gap == std::string_view::npos) {
        return Fail(error, 8, "expected MODULE /sh:PROGRAM, found " + Quoted(line));
    }
    options.module = std::string(line.substr(0, gap));
    line = TrimLeft(line.substr(gap));
    if (!TakePrefix(line, "/sh:")) {
        return Fail(error, 8, "expected /sh:PROGRAM after the module, found " + Quoted(line));
    }
    line = TrimLeft(line);
    if (line.empty()) return Fail(error, 8, "no program named after /sh:");
    options.program = std::string(line);
    return true;
}

std::string DescribeOptionError(const std::string& file, const OptionError& error) {
    if (error.line == 0) return file + ": " + error.reason;
    return file + ":" + std::to_string(error.line) + ": " + error.reason;
}
