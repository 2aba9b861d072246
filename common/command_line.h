#pragma once

// The command line that every program of the show follows, read with getopt_long:
//   --help      the usage on stdout, status 0
//   --version   "NAME (morkanth) VERSION" on stdout, status 0
//   a wrong option, a missing or unwanted value, a value that is not a number where one is
//   wanted: "NAME: what is wrong" and the usage on stderr, status 2.
// Options are long only; they may come before, between or after the operands, as "--NAME VALUE"
// or "--NAME=VALUE", and "--" ends them.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct ProgramUsage {
    const char* name;   // what the messages begin with
    const char* usage;  // the whole text that --help prints, from "usage: NAME ..." on
};

// An option that a program takes besides --help and --version; its name without the dashes.
struct ProgramOption {
    const char* name;
    bool takes_value;
};

// Takes one option and its value (nullptr for an option without one); returns what is wrong
// with it, or nothing.
using OptionHandler = std::function<std::string(std::string_view name, const char* value)>;

// What a command line asks for, read without acting on it.
struct CommandLine {
    bool help = false;
    bool version = false;
    std::string error;  // what is wrong with it, empty when nothing is
    std::vector<std::string> operands;
};

// Reads the whole command line first; only when every option is known and has what it needs,
// and neither --help nor --version was given, hands the options to on_option in their order
// until one is refused.
CommandLine ParseCommandLine(int argc, char** argv, std::initializer_list<ProgramOption> options,
                             const OptionHandler& on_option);

// Answers --help and --version, ends the program on an error, and otherwise returns the
// operands.
std::vector<std::string> FinishCommandLine(const ProgramUsage& program, const CommandLine& line);

// ParseCommandLine, then FinishCommandLine.
std::vector<std::string> ReadCommandLine(int argc, char** argv, const ProgramUsage& program,
                                         std::initializer_list<ProgramOption> options,
                                         const OptionHandler& on_option);

// Answers a lone --help or --version and ends the program; any other command line is left to
// the program, which may take none at all.
void AnswerHelpOrVersion(int argc, char** argv, const ProgramUsage& program);

// "NAME: message", then the usage, on stderr; status 2.
[[noreturn]] void UsageError(const ProgramUsage& program, std::string_view message);

// Reads value into number when it is a whole decimal number from low to high and returns
// nothing; otherwise (empty, "2x", " 3", out of range) returns the reason, naming the option.
std::string WholeNumber(std::string_view option, const char* value, long low, long high,
                        int& number);
