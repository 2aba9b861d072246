// Every program answers its command line the same way: --help on stdout with status 0,
// --version likewise, a wrong option or a value that is not a number named on stderr with the
// usage after it and status 2. The demo answers --help and --version and nothing else.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program with arguments (passed to the shell as they stand), stdin from /dev/null.
Outcome RunProgram(const std::string& path, const std::string& arguments) {
    std::filesystem::path out = std::filesystem::temp_directory_path() /
                                ("command-line-" + std::to_string(::getpid()) + ".out");
    std::filesystem::path err = out;
    err.replace_extension(".err");
    std::string command = "'" + path + "' " + arguments + " < /dev/null > '" + out.string() +
                          "' 2> '" + err.string() + "'";
    int raw = std::system(command.c_str());
    Outcome run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

// The programs by the names they give themselves.
std::map<std::string, std::string> Programs() {
    std::map<std::string, std::string> programs;
    std::stringstream files(PROGRAM_FILES);
    std::string file;
    while (std::getline(files, file, ':')) {
        programs[std::filesystem::path(file).filename().string()] = file;
    }
    return programs;
}

struct Program {
    const char* name;
    const char* not_a_number;  // arguments with a value that is no number, or nullptr
    const char* option;        // the option that the message names
};

const Program kPrograms[] = {
    {"setup", nullptr, nullptr},
    {"kelbra.prg", nullptr, nullptr},
    {"morkanth-record", "--scale 2x", "--scale"},
    {"morkanth-sheet", "out.png --every=ten", "--every"},
    {"morkanth-flights", "strip out.png --scale ''", "--scale"},
    {"forge", nullptr, nullptr},
    {"fontgen", nullptr, nullptr},
    {"fontsheet", nullptr, nullptr},
    {"contact-volume", "--scale 2x out.png", "--scale"},
    {"modelgen", nullptr, nullptr},
    {"module-wav", "--rate 44.1k in.s3m", "--rate"},
    {"make-zoom-quad-path", nullptr, nullptr},
    {"morkanth-icon", nullptr, nullptr},
};

void PrintTo(const Program& p, std::ostream* out) {
    *out << p.name;
}

class EveryProgram : public ::testing::TestWithParam<Program> {};

TEST_P(EveryProgram, HelpVersionWrongOptionAndNotANumber) {
    const Program& p = GetParam();
    const std::string path = Programs()[p.name];
    ASSERT_FALSE(path.empty()) << p.name << " is not among " << PROGRAM_FILES;
    const std::string usage = std::string("usage: ") + p.name;

    Outcome help = RunProgram(path, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    Outcome version = RunProgram(path, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(p.name) + " (morkanth) " VERSION "\n");
    EXPECT_EQ(version.err, "");

    // Wherever the wrong option stands, nothing is done: no file written, no terminal taken.
    Outcome wrong = RunProgram(path, "out.png --no-such-option");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, std::string(p.name) + ": unknown option --no-such-option\n" + help.out);

    if (p.not_a_number != nullptr) {
        Outcome number = RunProgram(path, p.not_a_number);
        EXPECT_EQ(number.status, 2);
        EXPECT_EQ(
            number.err.rfind(std::string(p.name) + ": " + p.option + " wants a whole number", 0),
            0u)
            << number.err;
        EXPECT_NE(number.err.find(usage), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The demo answers the two questions; anything else it leaves alone, silently, as it reads no
// command line at all.
TEST(Demo, AnswersHelpAndVersionOnly) {
    const std::string path = Programs()["morkanth.prg"];
    Outcome help = RunProgram(path, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: morkanth.prg", 0), 0u) << help.out;
    Outcome version = RunProgram(path, "--version");
    EXPECT_EQ(version.out, "morkanth.prg (morkanth) " VERSION "\n");
    EXPECT_EQ(version.status, 0);
}

}  // namespace
