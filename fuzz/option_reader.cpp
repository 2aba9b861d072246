// The player's option-file reader on arbitrary bytes: it either accepts the file with values in
// their ranges, or names a line of the file and a reason; it never reads outside the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PlayerOptions options;
    OptionError error;
    if (ParsePlayerOptions(text, options, error)) {
        const bool silent = options.driver == SoundDriver::kSilence;
        if (!silent && (options.rate < 4000 || options.rate > 48000)) std::abort();
        if (silent && options.rate != 0 && (options.rate < 4000 || options.rate > 48000))
            std::abort();
        if (options.volume > 100 || options.module.empty() || options.program.empty()) std::abort();
    } else {
        if (error.line < 0 || error.line > 9 || error.reason.empty()) std::abort();
        if (DescribeOptionError("config.kbo", error).empty()) std::abort();
    }
    return 0;
}
