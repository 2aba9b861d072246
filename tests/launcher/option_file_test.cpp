// The option file is made new, its owner's alone, and never through what is already in the
// folder: a link, a folder, a pipe or another user's file stays as it was, a file of the user's
// own that no setup holds is replaced whole, and one that another setup holds is refused. It is
// deleted afterwards only while it is still the one that was made.
#include "option_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;

const char kText[] = "/d:SILENCE\r\n\r\n/port:$2f8\r\n/irq:3\r\n\r\n/nobf\r\n/v:80\r\nx /sh:y\r\n";

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class OptionFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeScratchDir("option-file");
        ASSERT_FALSE(dir.empty());
        path = dir + "/config.kbo";
    }
    void TearDown() override {
        if (file.fd >= 0) close(file.fd);
    }
    // Nothing but what the test made itself: no half-made file beside the option file.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir, path;
    OptionFile file;
};

TEST_F(OptionFileTest, NewFileIsTheOwnersAloneAndGoesAgain) {
    mode_t umask_before = umask(0);  // a lax umask does not open the file to others
    OptionFileError error;
    bool made = CreateOptionFile(path, kText, file, error);
    umask(umask_before);
    ASSERT_TRUE(made) << error.reason;
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(Read(path), kText);
    EXPECT_EQ(Names(), std::vector<std::string>{"config.kbo"});
    ASSERT_TRUE(RemoveOptionFile(path, file, error));
    EXPECT_TRUE(Names().empty());
}

// What is already there when setup starts.
struct InTheWay {
    const char* name;
    void (*make)(const std::string& dir, const std::string& path);
    const char* reason;  // part of the message; empty: the system's error number says it
    int error;
    bool needs_root;
};

void PrintTo(const InTheWay& c, std::ostream* os) {
    *os << c.name;
}

class OptionFileInTheWay : public OptionFileTest, public ::testing::WithParamInterface<InTheWay> {};

TEST_P(OptionFileInTheWay, IsRefusedAndLeftAsItWas) {
    const InTheWay& c = GetParam();
    if (c.needs_root && geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
    Write(dir + "/victim", "the victim's own\n");
    c.make(dir, path);
    struct stat before;
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    std::vector<std::string> names = Names();

    OptionFileError error;
    EXPECT_FALSE(CreateOptionFile(path, kText, file, error));
    EXPECT_STREQ(error.action, "create");
    EXPECT_EQ(error.error, c.error);
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Read(dir + "/victim"), "the victim's own\n");
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(file.fd, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionFileInTheWay,
    ::testing::Values(
        // Made by another user in a folder both can write to: the victim's file is not written.
        InTheWay{"link_to_a_file",
                 [](const std::string& dir, const std::string& path) {
                     fs::create_symlink(dir + "/victim", path);
                 },
                 "a symbolic link", 0, false},
        // A stale link of the user's own: no file appears where it points.
        InTheWay{"dangling_link",
                 [](const std::string& dir, const std::string& path) {
                     fs::create_symlink(dir + "/nowhere", path);
                 },
                 "a symbolic link", 0, false},
        InTheWay{"folder",
                 [](const std::string&, const std::string& path) { fs::create_directory(path); },
                 "", EISDIR, false},
        // Looked at without waiting for a writer.
        InTheWay{"pipe",
                 [](const std::string&, const std::string& path) { mkfifo(path.c_str(), 0600); },
                 "not a file", 0, false},
        InTheWay{"file_of_another_user",
                 [](const std::string&, const std::string& path) {
                     Write(path, "someone else's\n");
                     if (chown(path.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
                 },
                 "belongs to", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A second setup in the same folder while the first one's player runs.
TEST_F(OptionFileTest, FileHeldByAnotherSetupIsRefused) {
    OptionFileError error;
    ASSERT_TRUE(CreateOptionFile(path, kText, file, error));
    OptionFile second;
    EXPECT_FALSE(CreateOptionFile(path, "other\r\n", second, error));
    EXPECT_NE(error.reason.find("another setup"), std::string::npos) << error.reason;
    EXPECT_EQ(Read(path), kText);
    EXPECT_EQ(Names(), std::vector<std::string>{"config.kbo"});
    EXPECT_TRUE(RemoveOptionFile(path, file, error));
}

// Left behind by a setup that was killed: the user's own, held by nobody.
TEST_F(OptionFileTest, StaleFileOfTheUsersOwnIsReplacedWhole) {
    Write(path, std::string(500, 'x'));
    chmod(path.c_str(), 0644);
    OptionFileError error;
    ASSERT_TRUE(CreateOptionFile(path, kText, file, error)) << error.reason;
    EXPECT_EQ(Read(path), kText);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Names(), std::vector<std::string>{"config.kbo"});
}

TEST_F(OptionFileTest, OnlyTheFileThatWasMadeIsDeleted) {
    OptionFileError error;
    ASSERT_TRUE(CreateOptionFile(path, kText, file, error));
    // Put in its place while the player ran: not ours to delete.
    ASSERT_EQ(rename((dir + "/config.kbo").c_str(), (dir + "/moved").c_str()), 0);
    Write(path, "someone else's\n");
    EXPECT_TRUE(RemoveOptionFile(path, file, error));
    EXPECT_EQ(Read(path), "someone else's\n");

    // Gone altogether: that is reported.
    ASSERT_TRUE(fs::remove(path));
    ASSERT_TRUE(CreateOptionFile(path, kText, file, error));
    ASSERT_TRUE(fs::remove(path));
    EXPECT_FALSE(RemoveOptionFile(path, file, error));
    EXPECT_STREQ(error.action, "delete");
    EXPECT_EQ(error.error, ENOENT);
}

}  // namespace
