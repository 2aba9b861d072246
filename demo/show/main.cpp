// The demo reads no command line; it only answers a lone --help or --version, and says nothing
// otherwise.
#include "common/command_line.h"
#include "show/sequence.h"

int main(int argc, char** argv) {
    AnswerHelpOrVersion(argc, argv,
                        {"morkanth.prg",
                         "usage: morkanth.prg\n"
                         "the show; kelbra.prg starts it while it plays the music, as setup "
                         "arranges\n"
                         "  --help, --version\n"});
    DemoMain();
}
