/*
 * Reads argv in two steps: a getopt_long scan that only records what it meets, then, once the
 * whole line has proved well formed, calls to the program's handler. The outcome travels in a
 * CommandLine, which FinishCommandLine settles in a fixed order: error, help, version, and last
 * the operands; the first three end the process. The scan runs on getopt's global variables, so
 * two scans must not overlap.
 */
#include "command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// getopt_long's codes: 1 and 2 for --help and --version, and from 256 on the program's options
// by their place in its list, clear of the codes that getopt_long returns itself.
constexpr int kHelpCode = 1;
constexpr int kVersionCode = 2;
constexpr int kFirstCode = 256;

std::string Dashed(const char* name) {
    return std::string("--") + name;
}

// The name of the option that getopt_long could not take: argv[optind - 1], the word it has
// just moved past, is "--NAME" or "--NAME=VALUE".
std::string UnknownOption(char** argv, const std::vector<option>& table) {
    // A single-dash word leaves its letter in optopt, and optind moves on only after the word's
    // last letter: at the x of "-xy", argv[optind - 1] is still the word before.
    if (optopt != 0) return "unknown option -" + std::string(1, static_cast<char>(optopt));
    std::string word = argv[optind - 1];
    std::string_view typed = std::string_view(word).substr(2);
    typed = typed.substr(0, typed.find('='));
    // getopt_long answers '?' to unknown and ambiguous names alike, so the prefixes are counted
    // again: beside an option "verbose", "--ver" also fits "version", which makes 2.
    int matches = 0;
    for (const option& o : table) {
        if (o.name != nullptr && std::string_view(o.name).starts_with(typed)) ++matches;
    }
    return (matches > 1 ? "ambiguous option " : "unknown option ") + word;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv, std::initializer_list<ProgramOption> options,
                             const OptionHandler& on_option) {
    std::vector<option> table;
    for (const ProgramOption& o : options) {
        // The size before the push is the option's own index: the third option gets 258, and 258 -
        // kFirstCode leads back to table[2]. So help and version must come after the program's
        // options.
        int code = kFirstCode + static_cast<int>(table.size());
        table.push_back({o.name, o.takes_value ? required_argument : no_argument, nullptr, code});
    }
    table.push_back({"help", no_argument, nullptr, kHelpCode});
    table.push_back({"version", no_argument, nullptr, kVersionCode});
    table.push_back({nullptr, 0, nullptr, 0});
    auto ours = [&](int code) {
        return code >= kFirstCode && code < kFirstCode + static_cast<int>(options.size());
    };

    CommandLine line;
    std::vector<std::pair<std::string_view, const char*>> given;
    opterr = 0;  // the messages are ours
    optind = 0;  // a fresh scan, even after an earlier one
    // The leading colon makes a missing value come back as ':' instead of '?'; no letters follow
    // it, so there are no short options.
    for (int code; line.error.empty() &&
                   (code = getopt_long(argc, argv, ":", table.data(), nullptr)) != -1;) {
        if (code == kHelpCode) {
            line.help = true;
        } else if (code == kVersionCode) {
            line.version = true;
        } else if (code == ':' && ours(optopt)) {
            line.error = Dashed(table[optopt - kFirstCode].name) + " needs a value";
        } else if (code == '?' && ours(optopt)) {
            line.error = Dashed(table[optopt - kFirstCode].name) + " takes no value";
        } else if (code == '?' || code == ':') {
            line.error = UnknownOption(argv, table);
        } else {
            given.emplace_back(table[code - kFirstCode].name, optarg);
        }
    }
    // --help does not stop the scan, so "--help --bogus" is still an error.
    if (!line.error.empty() || line.help || line.version) return line;
    line.operands.assign(argv + optind, argv + argc);
    // When an option is refused, on_option has already run for those before it.
    for (const auto& [name, value] : given) {
        line.error = on_option(name, value);
        if (!line.error.empty()) break;
    }
    return line;
}

std::vector<std::string> FinishCommandLine(const ProgramUsage& program, const CommandLine& line) {
    if (!line.error.empty()) UsageError(program, line.error);
    if (line.help) {
        std::fputs(program.usage, stdout);
        std::exit(0);
    }
    if (line.version) {
        std::printf("%s (morkanth) %s\n", program.name, MORKANTH_VERSION);
        std::exit(0);
    }
    return line.operands;
}

std::vector<std::string> ReadCommandLine(int argc, char** argv, const ProgramUsage& program,
                                         std::initializer_list<ProgramOption> options,
                                         const OptionHandler& on_option) {
    return FinishCommandLine(program, ParseCommandLine(argc, argv, options, on_option));
}

void AnswerHelpOrVersion(int argc, char** argv, const ProgramUsage& program) {
    if (argc != 2) return;
    CommandLine line;
    line.help = std::strcmp(argv[1], "--help") == 0;
    line.version = std::strcmp(argv[1], "--version") == 0;
    if (line.help || line.version) FinishCommandLine(program, line);
}

void UsageError(const ProgramUsage& program, std::string_view message) {
    // A string_view need not end in a NUL, so its length goes along as the precision.
    std::fprintf(stderr, "%s: %.*s\n%s", program.name, static_cast<int>(message.size()),
                 message.data(), program.usage);
    std::exit(2);
}

std::string WholeNumber(std::string_view option, const char* value, long low, long high,
                        int& number) {
    // strtol would take leading blanks and a plus sign too; a number here is digits, after a
    // minus at most.
    const char* digits = value[0] == '-' ? value + 1 : value;
    // strtol reports overflow through errno but never clears it, and its clamped result could pass
    // the range test when high is LONG_MAX.
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(value, &end, 10);
    if (*digits < '0' || *digits > '9' || *end != '\0' || errno != 0 || n < low || n > high) {
        return std::string(option) + " wants a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not \"" + value + "\"";
    }
    // low and high must lie within int for this cast to keep the value; a refusal leaves number
    // untouched.
    number = static_cast<int>(n);
    return {};
}
