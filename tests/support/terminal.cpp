#include "support/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The colours that setup gives the PC's sixteen on a 256-colour terminal, and the PC's order of
// the eight basic colours (the PC's red is 4, a terminal's 1).
constexpr int kPcTo256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                              240, 63, 83, 87, 203, 207, 227, 231};
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A terminal colour number as the PC colour it stands for; -1 default, 99 none of them.
int PcColour(int terminal, bool bold) {
    if (terminal < 0) return -1;
    if (terminal < 16) return kAnsiToPc[terminal & 7] + ((terminal & 8) != 0 || bold ? 8 : 0);
    for (int pc = 0; pc < 16; ++pc) {
        if (kPcTo256[pc] == terminal) return pc;
    }
    return 99;
}

// Runs a program and returns what it writes on stdout. The tmux server that a first command
// starts lives on after it, so only a command whose output is wanted gets a pipe, and reading
// gives up after a while rather than hang.
std::string Run(const std::vector<std::string>& arguments, bool want_output = true) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (want_output) {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    pollfd ready = {out[0], POLLIN, 0};
    while (poll(&ready, 1, 10000) > 0) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, n);
    }
    close(out[0]);
    if (error == 0) waitpid(pid, nullptr, 0);
    return text;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Dump(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += RowText(screen, row) + "|\n";
    return text;
}

}  // namespace

std::string RowText(const Screen& screen, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column)
        text += screen.cell[row - 1][column - 1].glyph;
    return text;
}

SetupSession::SetupSession(const SessionOptions& options) : options_(options) {
    char pattern[] = "/tmp/setup-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    socket_ = dir_ + "/tmux";
    show_ = dir_ + "/show";
    if (!options_.shared_show.empty()) {
        show_ = options_.shared_show;
        return;
    }
    std::filesystem::create_directory(show_);
    std::string programs = show_;
    if (options_.installed) {
        programs = prefix() + "/bin";
        std::filesystem::create_directories(programs);
        std::filesystem::create_directories(prefix() + "/share/morkanth");
        std::filesystem::create_directory(run());
        // A copy, not a link: setup finds its show from where its program file really is.
        std::filesystem::copy_file(std::string(SHOW_DIR) + "/setup", programs + "/setup");
        std::ofstream(programs + "/morkanth.prg") << "#!/bin/sh\n";
        chmod((programs + "/morkanth.prg").c_str(), 0755);
        for (const char* name : {"morkanth.vol", "virtual.vol", "morkanth.s3m"}) {
            std::ofstream(prefix() + "/share/morkanth/" + name) << name;
        }
    } else {
        std::filesystem::create_symlink(std::string(SHOW_DIR) + "/setup", Path("setup"));
    }
    if (!options_.player.empty()) {
        std::ofstream(programs + "/kelbra.prg") << options_.player;
        chmod((programs + "/kelbra.prg").c_str(), 0755);
    }
}

SetupSession::~SetupSession() {
    TmuxQuietly({"kill-server"});
    if (options_.shared_show.empty()) chmod(show_.c_str(), 0755);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

bool SetupSession::Exists(const std::string& name) const {
    struct stat info;
    return lstat(Path(name).c_str(), &info) == 0;
}

std::string SetupSession::Read(const std::string& name) const {
    std::ifstream file(Path(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string SetupSession::Tmux(std::initializer_list<std::string> arguments) {
    std::vector<std::string> argv = {"tmux", "-S", socket_};
    argv.insert(argv.end(), arguments);
    return Run(argv);
}

void SetupSession::TmuxQuietly(std::initializer_list<std::string> arguments) {
    std::vector<std::string> argv = {"tmux", "-S", socket_};
    argv.insert(argv.end(), arguments);
    Run(argv, false);
}

void SetupSession::Start() {
    // The pane first runs a placeholder, so that the options hold before setup starts.
    Run({"env", "LANG=C.UTF-8", "tmux", "-S", socket_, "-f", "/dev/null", "new-session", "-d", "-x",
         std::to_string(options_.columns), "-y", std::to_string(options_.rows), "-s", "t",
         "sleep 600"},
        false);
    TmuxQuietly({"set-option", "-g", "status", "off"});
    std::string after = options_.after.empty() ? "" : options_.after + "; ";
    std::string setup = options_.installed ? "env -u XDG_RUNTIME_DIR TMPDIR=" + Quote(run()) + " " +
                                                 Quote(prefix() + "/bin/setup")
                                           : std::string("./setup");
    // The shell keeps its records beside the show folder, which a test may make read-only. It
    // runs setup as an interactive shell does, as the terminal's foreground job, so that Ctrl-C
    // reaches setup and what setup starts but not the shell. The trap keeps the shell going when
    // setup ends by Ctrl-C (the shell passes that on to itself); setup starts with the signal in
    // its default state all the same. A setup stopped by Ctrl-Z is resumed at once, as fg does.
    std::string records = Quote(dir_);
    std::string shell =
        "set -m; trap : INT; r=" + records + "; stty -g > $r/stty.before; " + setup +
        "; status=$?; "
        "while [ $status -eq 148 ]; do echo >> $r/resumed; fg > /dev/null; status=$?; done; "
        "echo $status > $r/exit.status.new; "
        "stty -g > $r/stty.after; mv $r/exit.status.new $r/exit.status; " +
        after + "exec sleep 600";
    TmuxQuietly({"respawn-pane", "-k", "-t", "t", "-c", show_,
                 "env LANG=C.UTF-8 TERM=" + options_.term + " sh -c " + Quote(shell)});
}

void SetupSession::Keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) TmuxQuietly({"send-keys", "-t", "t", key});
}

Screen SetupSession::Capture() {
    Screen screen;
    std::string text = Tmux({"capture-pane", "-p", "-e", "-N", "-t", "t"});
    int fg = -1, bg = -1;
    bool bold = false;
    int row = 0, column = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        if (c == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = text.find_first_of("ABCDEFGHJKSTfhlmnsu", i + 2);
            if (end == std::string::npos) break;
            if (text[end] == 'm') {
                std::vector<int> codes;
                std::stringstream parameters(text.substr(i + 2, end - i - 2));
                std::string code;
                while (std::getline(parameters, code, ';'))
                    codes.push_back(code.empty() ? 0 : std::stoi(code));
                if (codes.empty()) codes.push_back(0);
                for (size_t k = 0; k < codes.size(); ++k) {
                    int n = codes[k];
                    if (n == 0) {
                        fg = bg = -1;
                        bold = false;
                    } else if (n == 1) {
                        bold = true;
                    } else if (n == 22) {
                        bold = false;
                    } else if (n >= 30 && n <= 37) {
                        fg = n - 30;
                    } else if (n >= 90 && n <= 97) {
                        fg = n - 90 + 8;
                    } else if (n >= 40 && n <= 47) {
                        bg = n - 40;
                    } else if (n >= 100 && n <= 107) {
                        bg = n - 100 + 8;
                    } else if (n == 39) {
                        fg = -1;
                    } else if (n == 49) {
                        bg = -1;
                    } else if ((n == 38 || n == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
                        (n == 38 ? fg : bg) = codes[k + 2];
                        k += 2;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        if (c == '\n') {
            ++row;
            column = 0;
            ++i;
            continue;
        }
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (row < 25 && column < 80) {
            screen.cell[row][column] = {text.substr(i, length), PcColour(fg, bold),
                                        PcColour(bg, false)};
        }
        ++column;
        i += length;
    }
    std::stringstream state(Tmux({"display-message", "-p", "-t", "t",
                                  "#{cursor_x} #{cursor_y} #{cursor_flag} #{alternate_on} "
                                  "#{keypad_cursor_flag} #{pane_height}"}));
    int x = 0, y = 0, shown = 0, alternate = 0, keypad = 0;
    state >> x >> y >> shown >> alternate >> keypad >> screen.rows;
    screen.cursor_column = x + 1;
    screen.cursor_row = y + 1;
    screen.cursor_shown = shown != 0;
    screen.alternate = alternate != 0;
    screen.keypad = keypad != 0;
    return screen;
}

Screen SetupSession::WaitFor(const std::function<bool(const Screen&)>& ready,
                             const std::string& what) {
    // The deadline only keeps a broken run from hanging the test; nothing here is timed.
    // After one wait has failed, the rest only look once, so the test ends with its message.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(gave_up_ ? 0 : 20);
    Screen screen = Capture();
    while (!ready(screen)) {
        if (std::chrono::steady_clock::now() > deadline) {
            gave_up_ = true;
            ADD_FAILURE() << "the screen never showed " << what << "; it shows:\n" << Dump(screen);
            return screen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        screen = Capture();
    }
    return screen;
}

void SetupSession::WaitForFile(const std::string& name) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(gave_up_ ? 0 : 20);
    // A name from the root is one of the session's own records.
    auto there = [&] { return name.front() == '/' ? std::filesystem::exists(name) : Exists(name); };
    while (!there()) {
        if (std::chrono::steady_clock::now() > deadline) {
            gave_up_ = true;
            ADD_FAILURE() << name << " never appeared; the screen shows:\n" << Dump(Capture());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int SetupSession::WaitForExit() {
    WaitForFile(dir_ + "/exit.status");
    std::ifstream file(dir_ + "/exit.status");
    std::string status((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return status.empty() ? -1 : std::stoi(status);
}

bool SetupSession::TerminalModesKept() const {
    auto read = [&](const char* name) {
        std::ifstream file(dir_ + "/" + name);
        return std::string((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    };
    std::string before = read("stty.before");
    return !before.empty() && before == read("stty.after");
}

pid_t SetupSession::SetupPid() {
    std::string shell =
        std::to_string(std::stoi(Tmux({"display-message", "-p", "-t", "t", "#{pane_pid}"})));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        pid_t child;
        while (children >> child) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name == "setup") return child;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "setup never ran";
    return 0;
}

void SetupSession::Resize(int columns, int rows) {
    TmuxQuietly(
        {"resize-window", "-t", "t", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}
