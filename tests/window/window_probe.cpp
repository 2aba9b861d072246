// A window that shows one still picture: stripes of white source rows or columns (argv[1]
// "rows" or "columns", argv[2] the parity of the white ones), until it is closed or 30 s pass.
#include <time.h>

#include <cstring>
#include <string>

#include "light_measure.h"
#include "platform/sdl/window.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::vector<uint8_t> memory =
        StripePattern(std::strcmp(argv[1], "columns") == 0, std::atoi(argv[2]));
    uint8_t dac[768] = {};
    dac[3] = dac[4] = dac[5] = 63;
    WindowOpen();
    WindowShow(memory.data(), dac);
    for (int i = 0; i < 3000 && WindowPumpEvents(); ++i) {
        timespec ts{0, 10000000};
        nanosleep(&ts, nullptr);
    }
    WindowClose();
}
