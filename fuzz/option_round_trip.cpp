// setup's option file for an arbitrary SoundSetup, read back by the player's reader. What the
// pages can choose reads back as chosen; anything else is either read back the same way or
// refused on the line that holds the value out of the player's range, never misread.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "options.h"
#include "player_launch.h"
#include "setup_menu.h"

namespace {

bool Choosable(const SoundSetupRecord& s) {
    if (s.card == kNoSound) return true;
    if (s.card < kSoundBlaster || s.card > kGravisUltraSound) return false;
    const bool port = s.port >= 210 && s.port <= 250 && s.port % 10 == 0;
    const bool irq =
        s.irq == 5 || s.irq == 7 || s.irq == 8 || s.irq == 10 || s.irq == 11 || s.irq == 12;
    return port && irq && s.dma <= 3 && s.rate >= 4000 && s.rate <= 48000;
}

// The first line the player must refuse, 0 when it must take the file.
int RefusedLine(const SoundSetupRecord& s) {
    if (s.card == kNoSound) return 0;
    if (s.rate < 4000 || s.rate > 48000) return 2;
    if (s.irq > 15) return 4;
    if (s.dma > 7) return 5;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    // setup writes its file in the current folder; the fuzzer's own paths are relative to the
    // folder it was started in, so the writer is visited in a folder of its own and left again.
    static std::string dir;
    static int home = -1;
    if (dir.empty()) {
        char name[] = "/tmp/setup-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        dir = name;
        std::atexit([] {
            std::remove((dir + "/config.kbo").c_str());
            rmdir(dir.c_str());
        });
        home = open(".", O_RDONLY | O_DIRECTORY);
        if (home < 0) std::abort();
    }
    SoundSetup = {data[0], data[1], data[2], data[3],
                  static_cast<uint16_t>(data[4] | data[5] << 8)};
    if (chdir(dir.c_str()) != 0) std::abort();
    WritePlayerOptions();
    if (fchdir(home) != 0) std::abort();
    std::ifstream in(dir + "/config.kbo", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (chdir(dir.c_str()) != 0) std::abort();
    DeletePlayerOptions();
    if (fchdir(home) != 0) std::abort();
    PlayerOptions options;
    OptionError error;
    const bool taken = ParsePlayerOptions(text.str(), options, error);
    const int refused = RefusedLine(SoundSetup);
    if (Choosable(SoundSetup) && (!taken || refused != 0)) std::abort();
    if (!taken) {
        if (error.line != refused) std::abort();
        return 0;
    }
    if (refused != 0) std::abort();
    const SoundDriver expected = SoundSetup.card == kNoSound           ? SoundDriver::kSilence
                                 : SoundSetup.card == kSoundBlaster    ? SoundDriver::kSbMono
                                 : SoundSetup.card == kSoundBlasterPro ? SoundDriver::kSbStereo
                                                                       : SoundDriver::kGus;
    if (options.driver != expected) std::abort();
    if (options.rate != (SoundSetup.card == kNoSound ? 0u : SoundSetup.rate)) std::abort();
    if (options.volume != 80 || options.module != "morkanth.s3m" ||
        options.program != "morkanth.prg")
        std::abort();
    return 0;
}
