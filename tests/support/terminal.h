#pragma once

// Runs the built setup in a real terminal: a private tmux server with one 80 x 25 pane, in a
// fresh show folder of its own. The screen is read back cell by cell with the PC colour that
// each cell shows.

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <string>

struct ScreenCell {
    std::string glyph = " ";  // UTF-8
    int fg = -1;              // PC colour 0-15; -1 the terminal's default
    int bg = -1;
};

// Made with `Screen screen;`: clang 14 crashes on the value-initialisation `Screen screen{}` of
// this many strings.
struct Screen {
    ScreenCell cell[25][80];
    int rows = 25;          // the terminal's; the rows below are not there
    int cursor_column = 1;  // 1-based
    int cursor_row = 1;
    bool cursor_shown = false;
    bool alternate = false;  // the full-screen buffer that vanishes at exit
    bool keypad = false;     // the application cursor keys mode
};

// Columns first..last (1-based) of row as UTF-8.
std::string RowText(const Screen& screen, int row, int first = 1, int last = 80);

struct SessionOptions {
    std::string term = "tmux-256color";
    int columns = 80;
    int rows = 25;
    // The stand-in player's script; empty: no kelbra.prg at all.
    std::string player =
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > player_args\ncp config.kbo player_config.kbo\n";
    // A shell command run after setup has ended, in the same terminal.
    std::string after;
    // setup as installed: a copy in prefix/bin with the player beside it (and a stand-in
    // morkanth.prg), stand-in data in prefix/share/morkanth, started by its path from the
    // folder show() (a home folder, say), with run() as its TMPDIR.
    bool installed = false;
    // The show folder of another session to run in, which then keeps its own setup and player.
    std::string shared_show;
};

class SetupSession {
  public:
    explicit SetupSession(const SessionOptions& options = {});
    ~SetupSession();
    SetupSession(const SetupSession&) = delete;
    SetupSession& operator=(const SetupSession&) = delete;

    // The show folder that setup runs in.
    const std::string& show() const { return show_; }
    std::string Path(const std::string& name) const { return show_ + "/" + name; }
    // The installed copy's prefix and the folder it is given for its run folders.
    std::string prefix() const { return dir_ + "/prefix"; }
    std::string run() const { return dir_ + "/run"; }
    bool Exists(const std::string& name) const;
    std::string Read(const std::string& name) const;

    void Start();
    // tmux key names: "Down", "Enter", "Escape", "C-c", "P".
    void Keys(std::initializer_list<std::string> keys);
    Screen Capture();
    // Polls the screen until ready holds; fails the test with what after a generous deadline.
    Screen WaitFor(const std::function<bool(const Screen&)>& ready, const std::string& what);
    // Waits for a file of the show folder (or, named from the root, any file).
    void WaitForFile(const std::string& name);
    // Waits until setup has ended and the shell after it has recorded the exit status.
    int WaitForExit();
    // True when the terminal modes after setup are those from before it.
    bool TerminalModesKept() const;
    pid_t SetupPid();
    void Resize(int columns, int rows);

  private:
    std::string Tmux(std::initializer_list<std::string> arguments);
    void TmuxQuietly(std::initializer_list<std::string> arguments);

    SessionOptions options_;
    std::string dir_;
    std::string show_;
    std::string socket_;
    bool gave_up_ = false;
};
