/*
 * Joins the words of an environment variable and the command line into one argument list, parses
 * it in a single pass and leaves the result in window_options. Each option only switches a setting
 * away from its default, so neither source can undo what the other asked for.
 */
#include "platform/sdl/window_options.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "common/command_line.h"
#include "platform/platform.h"

WindowOptions window_options;

namespace {

const char kWindowUsage[] =
    "usage: morkanth.prg [--fullscreen] [--vsync] [--integer]\n"
    "the show; kelbra.prg starts it while it plays the music, as setup arranges\n"
    "  --fullscreen  start in full screen (F11 or Alt+Enter switch; F12 takes a screenshot)\n"
    "  --vsync       wait for the monitor's refresh (with a graphics card)\n"
    "  --integer     whole multiples of each pixel only, black borders around\n"
    "  --help, --version\n"
    "MORKANTH_OPTIONS in the environment takes the same options.\n";

}  // namespace

void PlatformReadCommandLine(int argc, char** argv) {
    // The environment's options first, since the player starts the demo without any.
    std::vector<std::string> words;
    if (const char* env = std::getenv("MORKANTH_OPTIONS")) {
        std::istringstream in(env);
        // Splits at whitespace alone, so quotes do not group words; a blank variable adds none.
        for (std::string word; in >> word;) words.push_back(word);
    }
    std::vector<char*> args = {argc > 0 ? argv[0] : const_cast<char*>("morkanth.prg")};
    // args points into the strings of words, so words must not grow from here until the parse is
    // done: growth could move them.
    for (std::string& word : words) args.push_back(word.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    // A null ends the list, as in argv, and is left out of the count passed below: --vsync from
    // the environment and --integer from the command line make 4 entries, count 3.
    args.push_back(nullptr);
    const ProgramUsage program = {"morkanth.prg", kWindowUsage};
    std::vector<std::string> operands =
        ReadCommandLine(static_cast<int>(args.size()) - 1, args.data(), program,
                        {{"fullscreen", false}, {"vsync", false}, {"integer", false}},
                        [](std::string_view name, const char*) -> std::string {
                            if (name == "fullscreen") window_options.fullscreen = true;
                            if (name == "vsync") window_options.vsync = true;
                            if (name == "integer") window_options.scale = ScaleMode::kInteger;
                            return {};
                        });
    // The operand named may come from either source.
    if (!operands.empty()) UsageError(program, "takes options only, not " + operands[0]);
}
