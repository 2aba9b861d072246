#include "player_launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "console.h"
#include "setup_menu.h"

extern char** environ;

namespace {

constexpr const char* kOptionFile = "config.kbo";

// Ends the launcher with the system's error number and the place where it happened.
[[noreturn]] void FailFile(const char* action, int error, const char* where) {
    std::string message = std::string("cannot ") + action + " \"" + kOptionFile +
                          "\": " + std::strerror(error) + " (error " + std::to_string(error) +
                          ", in " + where + ")";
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

// A file that was made but could not be filled is of no use to anyone: it goes again.
[[noreturn]] void FailWrite(const char* action, int error) {
    unlink(kOptionFile);
    FailFile(action, error, "WritePlayerOptions");
}

// Waits for the player. A request to end the launcher meanwhile is passed on to the player, so
// that the launcher can still clean up after it.
void WaitForPlayer(pid_t player) {
    bool passed_on = false;
    for (;;) {
        int status;
        pid_t ended = waitpid(player, &status, 0);
        if (ended == player || (ended < 0 && errno != EINTR)) return;
        if (PendingSignal() != 0 && !passed_on) {
            kill(player, PendingSignal());
            passed_on = true;
        }
    }
}

int StartPlayer(pid_t* player) {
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
    char name[] = "kelbra.prg";
    char tail[] = "@config.kbo";
    char* arguments[] = {name, tail, nullptr};
    int error = posix_spawn(player, "./kelbra.prg", nullptr, &attributes, arguments, environ);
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
    int file = open(kOptionFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) FailFile("create", errno, "WritePlayerOptions");
    std::string text = PlayerOptionsText();
    std::string_view rest = text;
    while (!rest.empty()) {
        ssize_t written = write(file, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            int error = written < 0 ? errno : ENOSPC;
            close(file);
            FailWrite("write", error);
        }
        rest.remove_prefix(static_cast<size_t>(written));
    }
    if (close(file) != 0) FailWrite("close", errno);
}

int LaunchPlayer() {
    // A request to end that came while the file was written ends the launcher before the player
    // starts; the file goes all the same.
    int error = 0;
    if (PendingSignal() == 0) {
        LeaveConsole();
        pid_t player;
        error = StartPlayer(&player);
        if (error == 0) WaitForPlayer(player);
    }
    if (unlink(kOptionFile) != 0) FailFile("delete", errno, "LaunchPlayer");
    HonourSignal();
    ReturnToConsole();
    return error;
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
