// The forge program: what it writes, that it writes the same every time, and how it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the built forge and contact sheet programs through the shell and judges them from outside,
// by exit status, error text and the files they leave. Each run comes back as an Outcome, and the
// tests read the folders afterwards. The fixture gives each test fresh folders "a" and "b", which
// the refusal cases count on being empty at the start.
struct Outcome {
    int status;
    std::string err;
};

// The shell splits the arguments, unquoted, so one string can carry several operands, and a path
// in it must hold no blanks or shell characters. The error file is named by process id alone:
// calls within one process must follow one another.
Outcome RunProgram(const char* program, const std::string& arguments) {
    fs::path err = fs::temp_directory_path() / ("forge-err-" + std::to_string(::getpid()));
    std::string command =
        std::string(program) + " " + arguments + " 2>" + err.string() + " >/dev/null";
    int raw = std::system(command.c_str());
    std::ifstream in(err);
    // -1 lies outside the exit statuses 0..255, so a shell that did not end normally cannot pass
    // for a status a case names.
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
              std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    fs::remove(err);
    return r;
}

Outcome RunForge(const std::string& arguments) {
    return RunProgram(FORGE_BIN, arguments);
}

// A file that cannot be opened yields an empty string, not an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ForgeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart; clearing first removes
        // what an earlier process with the same id left.
        dir_ = fs::temp_directory_path() / ("forge-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "a");
        fs::create_directories(dir_ / "b");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ForgeProgram, TwoRunsWriteIdenticalFiles) {
    // The second folder is not there yet: the forge makes it, and the one above it.
    ASSERT_EQ(RunForge((dir_ / "a").string()).status, 0);
    ASSERT_EQ(RunForge((dir_ / "new" / "b").string()).status, 0);
    for (const char* name : {"morkanth.vol", "virtual.vol"}) {
        std::string a = Slurp(dir_ / "a" / name), b = Slurp(dir_ / "new" / "b" / name);
        // Two missing files would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(a.empty()) << name;
        // Comparing inside EXPECT_TRUE keeps the volumes' bytes out of a failure message.
        EXPECT_TRUE(a == b) << name << " differs between two runs";
    }
    EXPECT_EQ(fs::file_size(dir_ / "a" / "morkanth.vol"), 978913u);
    EXPECT_EQ(fs::file_size(dir_ / "a" / "virtual.vol"), 409632u);
    for (const auto& e : fs::directory_iterator(dir_ / "a")) {
        EXPECT_NE(e.path().extension(), ".part") << "left behind: " << e.path();
    }
}

TEST_F(ForgeProgram, BadOptionsAndFoldersAreRefusedAndLeaveNothingBehind) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // forge runs.
    std::ofstream(dir_ / "plain-file") << "not a folder";
    struct Case {
        std::string arguments;
        // 2 for a faulty command line, 1 for a folder that cannot be used.
        int status;
        std::string says;
    };
    // /proc/self takes no new files, whoever runs the test.
    const Case cases[] = {
        {"--bogus " + (dir_ / "a").string(), 2, "unknown option --bogus"},
        {(dir_ / "a").string() + " -x", 2, "unknown option -x"},
        {"", 2, "forge: wants one output folder\nusage: forge OUTDIR"},
        {(dir_ / "a").string() + " " + (dir_ / "b").string(), 2, "usage: forge OUTDIR"},
        {(dir_ / "plain-file" / "below").string(), 1,
         "cannot make folder " + (dir_ / "plain-file" / "below").string() + ": Not a directory"},
        {(dir_ / "plain-file").string(), 1, "is not a folder"},
        {"/proc/self", 1, "cannot create /proc/self/morkanth.vol.part"},
    };
    for (const Case& c : cases) {
        Outcome r = RunForge(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << " said: " << r.err;
    }
    // Both folders were named in refused command lines, so a file here would mean the forge wrote
    // before it had checked all its arguments.
    EXPECT_TRUE(fs::is_empty(dir_ / "a"));
    EXPECT_TRUE(fs::is_empty(dir_ / "b"));
    EXPECT_FALSE(fs::exists("/proc/self/morkanth.vol.part"));
}

TEST_F(ForgeProgram, ContactSheetDrawsTheVolumeAndRefusesOthers) {
    ASSERT_EQ(RunForge((dir_ / "a").string()).status, 0);
    fs::path vol = dir_ / "a" / "morkanth.vol", sheet = dir_ / "b" / "sheet.png";
    ASSERT_EQ(RunProgram(CONTACT_BIN, vol.string() + " " + sheet.string()).status, 0);
    // If no sheet was written, substr of the empty string is empty and the comparison fails
    // without throwing.
    EXPECT_EQ(Slurp(sheet).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The good sheet must go, or the check after each refused run would find it.
    fs::remove(sheet);
    // A volume of the wrong length, an entry that does not exist, an option it does not know.
    std::ofstream(dir_ / "a" / "short.vol") << "too short";
    struct Case {
        std::string arguments;
        const char* says;
    };
    // "too short" is nine characters, hence "is 9 bytes"; 34 is one past 33, the highest entry the
    // main volume tests name.
    const Case cases[] = {
        {(dir_ / "a" / "short.vol").string() + " " + sheet.string(),
         "is 9 bytes, the main volume is 978913"},
        {"--entries 34 " + vol.string() + " " + sheet.string(), "no entry 34"},
        {"--bogus " + vol.string() + " " + sheet.string(), "unknown option --bogus"},
        {(dir_ / "missing.vol").string() + " " + sheet.string(), "cannot open"},
    };
    for (const Case& c : cases) {
        Outcome r = RunProgram(CONTACT_BIN, c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << " said: " << r.err;
        EXPECT_FALSE(fs::exists(sheet)) << c.arguments;
    }
}

}  // namespace
