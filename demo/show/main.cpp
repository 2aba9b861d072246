// The demo reads no command line of its own; the backend takes its options (the window's) and
// answers --help and --version.
#include "platform/platform.h"
#include "show/sequence.h"

int main(int argc, char** argv) {
    PlatformReadCommandLine(argc, argv);
    DemoMain();
}
