#include "player_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "option_file.h"
#include "setup_menu.h"

extern char** environ;

namespace {

constexpr const char* kOptionFile = "config.kbo";

// Ends the launcher with the reason, or the system's error number, and the place where it
// happened.
[[noreturn]] void FailFile(const OptionFileError& error, const char* where) {
    std::string message = std::string("cannot ") + error.action + " \"" + kOptionFile + "\": ";
    if (error.error != 0) {
        message += std::string(std::strerror(error.error)) + " (error " +
                   std::to_string(error.error) + ", in " + where + ")";
    } else {
        message += error.reason + " (in " + where + ")";
    }
    FailProgram(message);
}

std::string PlayerOptionsText() {
    std::string lines[8];
    if (SoundSetup.card == kNoSound) {
        lines[0] = "/d:SILENCE";
        lines[2] = "/port:$2f8";
        lines[3] = "/irq:3";
    } else {
        lines[0] = SoundSetup.card == kSoundBlaster      ? "/d:DMA-SB-MONO"
                   : SoundSetup.card == kSoundBlasterPro ? "/d:DMA-SB-STEREO"
                                                         : "/d:GUS";
        lines[1] = "/f:" + std::to_string(SoundSetup.rate);
        // The port's decimal digits are its hexadecimal I/O base: 220 is port 220h.
        lines[2] = "/port:$" + std::to_string(SoundSetup.port);
        lines[3] = "/irq:" + std::to_string(SoundSetup.irq);
        lines[4] = "/dma:" + std::to_string(SoundSetup.dma);
    }
    lines[5] = "/nobf";
    lines[6] = "/v:80";
    lines[7] = "morkanth.s3m /sh:morkanth.prg";
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

OptionFile option_file;

// The last bytes the player wrote on its error output: enough for its message.
constexpr size_t kMessageTail = 4096;

void KeepTail(std::string& tail, const char* bytes, size_t count) {
    tail.append(bytes, count);
    if (tail.size() > kMessageTail) tail.erase(0, tail.size() - kMessageTail);
}

// Passes what the player writes on its error output on to ours as it comes, and keeps the end
// of it.
enum class Output { kPassed, kNone, kEnded };

Output PassOnOutput(int from, std::string& tail) {
    char buffer[1024];
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN ? Output::kNone : Output::kEnded;
    if (n == 0) return Output::kEnded;
    KeepTail(tail, buffer, static_cast<size_t>(n));
    for (ssize_t done = 0; done < n;) {
        ssize_t written = write(STDERR_FILENO, buffer + done, static_cast<size_t>(n - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += written;
    }
    return Output::kPassed;
}

// Waits for the player, passing its error output on. A request to end the launcher meanwhile is
// passed on to the player, so that the launcher can still clean up after it.
int WaitForPlayer(pid_t player, int output, std::string& tail) {
    bool passed_on = false;
    for (;;) {
        if (output >= 0) {
            pollfd ready = {output, POLLIN, 0};
            if (poll(&ready, 1, 20) > 0 && PassOnOutput(output, tail) == Output::kEnded) {
                close(output);
                output = -1;
            }
        }
        if (PendingSignal() != 0 && !passed_on) {
            kill(player, PendingSignal());
            passed_on = true;
        }
        int status = 0;
        pid_t ended = waitpid(player, &status, output >= 0 ? WNOHANG : 0);
        if (ended == player) {
            // What the player wrote last is in the pipe still; whatever it left running that
            // holds the pipe open is not waited for.
            if (output >= 0) {
                fcntl(output, F_SETFL, O_NONBLOCK);
                while (PassOnOutput(output, tail) == Output::kPassed) {
                }
                close(output);
            }
            return status;
        }
        if (ended < 0 && errno != EINTR) {
            if (output >= 0) close(output);
            return 0;
        }
    }
}

int StartPlayer(pid_t* player, int output) {
    // The player gets the signals as they were before the launcher took them over.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    char name[] = "kelbra.prg";
    char tail[] = "@config.kbo";
    char* arguments[] = {name, tail, nullptr};
    int error = posix_spawn(player, "./kelbra.prg", &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

// The closing screen's lines, 76 characters each.
std::string TitleLine() {
    std::string line(11, ' ');
    for (char letter : std::string_view("MORKANTH")) {
        if (line.size() > 11) line += "  ";
        line += {kDot, kDot, letter, kDot, kDot};
    }
    return line + std::string(11, ' ');
}

// The logo, two pixel rows to a character row: each cell shows its upper and lower pixel as an
// upper half, lower half or full block.
constexpr std::string_view kLogoLetters[] = {
    // M          O           R           K           A           N           T           H
    "##....## .######. #######. ##....## ..####.. ##....## ######## ##....##",
    "###..### ##....## ##....## ##...##. .##..##. ###...## ######## ##....##",
    "######## ##....## ##....## ##..##.. ##....## ####..## ...##... ##....##",
    "##.##.## ##....## ##....## ##.##... ##....## ##.#..## ...##... ##....##",
    "##....## ##....## #######. ####.... ##....## ##.##.## ...##... ########",
    "##....## ##....## ##.##... ####.... ######## ##..#.## ...##... ########",
    "##....## ##....## ##..##.. ##.##... ##....## ##..#### ...##... ##....##",
    "##....## ##....## ##...##. ##..##.. ##....## ##...### ...##... ##....##",
    "##....## ##....## ##....## ##...##. ##....## ##....## ...##... ##....##",
    "##....## .######. ##....## ##....## ##....## ##....## ...##... ##....##",
};
constexpr int kLogoLeft = 2;  // columns before the first letter

bool LogoPixel(int row, int column) {
    int letter_row = row - 1;  // one empty pixel row above and below the letters
    int x = column - kLogoLeft;
    if (letter_row < 0 || letter_row >= 10 || x < 0) return false;
    std::string_view bits = kLogoLetters[letter_row];
    return x < static_cast<int>(bits.size()) && bits[x] == '#';
}

std::string LogoRow(int row) {
    std::string line;
    for (int column = 0; column < 76; ++column) {
        bool upper = LogoPixel(2 * row, column);
        bool lower = LogoPixel(2 * row + 1, column);
        line += upper && lower ? kFullBlock : upper ? kUpperHalf : lower ? kLowerHalf : ' ';
    }
    return line;
}

// A handle with a dot after each letter and a second dot after the last, after two dots.
std::string Handle(std::string_view name) {
    std::string handle = {kDot, kDot};
    for (char letter : name) {
        handle += letter;
        handle += kDot;
    }
    return handle + kDot;
}

std::string HandlesLine() {
    std::string left = " " + Handle("TARNWIX");
    std::string right = Handle("SPROCKLE") + " ";
    return left + std::string(76 - left.size() - right.size(), ' ') + right;
}

}  // namespace

void WritePlayerOptions() {
    OptionFileError error;
    if (!CreateOptionFile(kOptionFile, PlayerOptionsText(), option_file, error))
        FailFile(error, "WritePlayerOptions");
}

void DeletePlayerOptions() {
    OptionFileError error;
    if (!RemoveOptionFile(kOptionFile, option_file, error)) FailFile(error, "LaunchPlayer");
}

PlayerRun LaunchPlayer() {
    // A request to end that came while the file was written ends the launcher before the player
    // starts; the file goes all the same.
    PlayerRun run;
    if (PendingSignal() == 0) {
        LeaveConsole();
        int output[2] = {-1, -1};
        if (pipe2(output, O_CLOEXEC) != 0) output[0] = output[1] = -1;
        pid_t player;
        run.start_error = StartPlayer(&player, output[1]);
        if (output[1] >= 0) close(output[1]);
        if (run.start_error == 0) {
            int status = WaitForPlayer(player, output[0], run.message);
            if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
        } else if (output[0] >= 0) {
            close(output[0]);
        }
    }
    DeletePlayerOptions();
    HonourSignal();
    ReturnToConsole();
    return run;
}

void DrawEndScreen() {
    SetTextColour(kWhite);
    SetBackground(kBlack);
    ClearScreen();
    SetTextColour(kLightRed);
    MoveCursor(3, 3);
    WriteLine(TitleLine());
    SetTextColour(kDarkGrey);
    MoveCursor(3, 4);
    WriteLine(std::string(76, kUpperHalf));
    for (int row = 0; row < 6; ++row) {
        MoveCursor(3, 5 + row);
        WriteLine(LogoRow(row));
    }
    SetTextColour(kLightRed);
    MoveCursor(3, 11);
    WriteLine(HandlesLine());
}

void DrawPlayerMessage(const std::string& message) {
    // Rows 12 to 23 are free under the closing screen, and the cursor ends on the row after, so
    // that an 80 x 24 terminal shows it all. A line longer than a row goes on in the next.
    constexpr size_t kRows = 12;
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        std::string line = message.substr(start, end - start);
        for (char& c : line) {
            if (c == '\t' || c == '\r') c = ' ';
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        for (size_t at = 0; at < line.size(); at += kScreenColumns)
            rows.push_back(line.substr(at, kScreenColumns));
        start = end + 1;
    }
    if (rows.size() > kRows) rows.erase(rows.begin(), rows.end() - kRows);
    SetTextColour(kLightGrey);
    for (const std::string& row : rows) {
        // A full row has moved the cursor on by itself.
        WriteText(row);
        if (row.size() < kScreenColumns) WriteText("\r\n");
    }
}
