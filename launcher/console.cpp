#include "console.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Cell {
    char ch;
    uint8_t attr;  // PC attribute byte: background in bits 4-6, text colour in bits 0-3
};

// What the PC's text screen holds; the terminal shows a copy of it.
struct TextScreen {
    Cell cell[kScreenRows][kScreenColumns];
    int column;
    int row;
    uint8_t attr;
    bool cursor_shown;
};

TextScreen Screen;
SCREEN* Terminal = nullptr;
bool InCurses = false;
bool Utf8 = false;
int PendingScanCode = -1;
volatile sig_atomic_t CaughtSignal = 0;
void (*ExitCleanup)() = nullptr;
struct sigaction CursesSuspend;  // curses' own handling of Ctrl-Z, kept while another program runs

// Colour pairs made so far, by PC attribute byte; 0 = none yet.
short PairOf[128];
short NextPair = 1;

// The PC characters the launcher draws that are not ASCII.
struct Glyph {
    char pc;
    wchar_t unicode;
    char ascii;  // for a terminal that is not UTF-8
};
constexpr Glyph kGlyphs[] = {
    {kDot, L'\u2219', '.'},
    {kFullBlock, L'\u2588', '#'},
    {kLowerHalf, L'\u2584', '_'},
    {kUpperHalf, L'\u2580', '"'},
};

wchar_t GlyphOf(char ch) {
    for (const Glyph& g : kGlyphs) {
        if (g.pc == ch) return Utf8 ? g.unicode : static_cast<wchar_t>(g.ascii);
    }
    auto code = static_cast<unsigned char>(ch);
    return code >= 32 && code < 127 ? static_cast<wchar_t>(code) : L'?';
}

// The PC's sixteen colours. On a 256-colour terminal they come from its fixed colour cube and
// grey ramp, nearest to the PC's own shades; otherwise from the terminal's sixteen or eight, in
// the PC's order (the PC numbers blue 1 and red 4, a terminal red 1 and blue 4).
constexpr uint8_t kPcTo256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                  240, 63, 83, 87, 203, 207, 227, 231};
constexpr uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct TerminalColours {
    int fg;  // -1: the terminal has no colours
    int bg;
    bool bold;
    bool reverse;
};

TerminalColours ColoursOf(uint8_t attr) {
    int fg = attr & 15;
    int bg = (attr >> 4) & 7;
    if (!has_colors()) return {-1, -1, fg > kDarkGrey, bg != kBlack};
    if (COLORS >= 256) return {kPcTo256[fg], kPcTo256[bg], false, false};
    if (COLORS >= 16) return {kPcToAnsi[fg & 7] + (fg & 8), kPcToAnsi[bg], false, false};
    return {kPcToAnsi[fg & 7], kPcToAnsi[bg], (fg & 8) != 0, false};
}

short PairFor(uint8_t attr, const TerminalColours& colours) {
    if (colours.fg < 0) return 0;
    short& pair = PairOf[attr & 127];
    if (pair == 0 && NextPair < COLOR_PAIRS) {
        init_pair(NextPair, static_cast<short>(colours.fg), static_cast<short>(colours.bg));
        pair = NextPair++;
    }
    return pair;
}

// The rows down to the last one that shows anything: text, a coloured background or the
// cursor. The launcher's screens use rows 1 to 22 (the option pages end at row 20, the help lines
// at 22, the closing screen at 11), so the usual 80 x 24 terminal shows all of them; a screen that
// wrote further down would need those rows too.
int RowsInUse() {
    int rows = Screen.cursor_shown ? Screen.row : 0;
    for (int r = rows; r < kScreenRows; ++r) {
        for (const Cell& cell : Screen.cell[r]) {
            if (cell.ch != ' ' || (cell.attr & 0x70) != 0) {
                rows = r + 1;
                break;
            }
        }
    }
    return rows;
}

int RowsNeeded() {
    return std::max(kLeastTerminalRows, RowsInUse());
}

bool TooSmall() {
    return LINES < RowsNeeded() || COLS < kScreenColumns;
}

void ShowTooSmall() {
    erase();
    attrset(A_NORMAL);
    char line[160];
    std::snprintf(line, sizeof line,
                  "setup needs a terminal of at least %d x %d characters; this one is %d x %d. "
                  "Please make it larger, or press Esc to leave.",
                  kScreenColumns, RowsNeeded(), COLS, LINES);
    mvaddnstr(0, 0, line, -1);
    curs_set(0);
    refresh();
}

// Copies the text screen to the terminal.
void Present() {
    if (TooSmall()) {
        ShowTooSmall();
        return;
    }
    // Rows the terminal lacks are blank: TooSmall has seen to that.
    int rows = std::min(kScreenRows, LINES);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kScreenColumns; ++c) {
            const Cell& cell = Screen.cell[r][c];
            TerminalColours colours = ColoursOf(cell.attr);
            attr_t flags = (colours.bold ? A_BOLD : 0) | (colours.reverse ? A_REVERSE : 0);
            wchar_t text[2] = {GlyphOf(cell.ch), 0};
            cchar_t shown;
            setcchar(&shown, text, flags, PairFor(cell.attr, colours), nullptr);
            // The bottom right cell cannot move the cursor on; curses reports that, and it is
            // harmless.
            mvadd_wch(r, c, &shown);
        }
    }
    curs_set(Screen.cursor_shown ? 1 : 0);
    move(std::min(Screen.row, rows) - 1, Screen.column - 1);
    refresh();
}

void Put(const char* capability) {
    if (capability != nullptr && capability != reinterpret_cast<char*>(-1)) putp(capability);
}

void PutGlyph(wchar_t glyph) {
    char bytes[4];
    int n;
    auto u = static_cast<uint32_t>(glyph);
    if (u < 0x80) {
        bytes[0] = static_cast<char>(u);
        n = 1;
    } else if (u < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (u >> 6));
        bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
        n = 2;
    } else {
        bytes[0] = static_cast<char>(0xE0 | (u >> 12));
        bytes[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (u & 0x3F));
        n = 3;
    }
    std::fwrite(bytes, 1, n, stdout);
}

// Writes the text screen onto the terminal's normal screen, which the shell goes on using, so
// that what the launcher showed last stays in view after it has gone.
// On a terminal with fewer rows than the screen uses, the top rows go, as they would scroll off.
void Reprint(bool cursor_below) {
    int rows = std::min(kScreenRows, LINES);
    int top = std::max(0, RowsInUse() - rows);
    int columns = std::min(kScreenColumns, COLS);
    // InitConsole has seen that the terminal can place the cursor.
    const char* move_to = tigetstr("cup");
    Put(tigetstr("sgr0"));
    Put(tigetstr("clear"));
    for (int r = 0; r < rows; ++r) {
        Put(tiparm(move_to, r, 0));
        int last_attr = -1;
        for (int c = 0; c < columns; ++c) {
            const Cell& cell = Screen.cell[top + r][c];
            if (cell.attr != last_attr) {
                TerminalColours colours = ColoursOf(cell.attr);
                Put(tigetstr("sgr0"));
                if (colours.bold) Put(tigetstr("bold"));
                if (colours.reverse) Put(tigetstr("rev"));
                if (colours.fg >= 0) {
                    Put(tiparm(tigetstr("setaf"), colours.fg));
                    Put(tiparm(tigetstr("setab"), colours.bg));
                }
                last_attr = cell.attr;
            }
            PutGlyph(GlyphOf(cell.ch));
        }
    }
    Put(tigetstr("sgr0"));
    if (cursor_below) {
        Put(tiparm(move_to, rows - 1, 0));
    } else {
        Put(tiparm(move_to, std::clamp(Screen.row - top, 1, rows) - 1,
                   std::min(Screen.column, columns) - 1));
    }
    Put(tigetstr("cnorm"));
    std::fflush(stdout);
}

// Leaves full-screen mode. While the launcher owns the screen it is reprinted on the normal one;
// cursor_below puts the cursor on its last row instead of where the PC has it.
void GiveBackTerminal(bool cursor_below) {
    if (!InCurses) return;
    endwin();
    InCurses = false;
    Reprint(cursor_below);
}

extern "C" void CatchSignal(int sig) {
    CaughtSignal = sig;
}

void SetSignal(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking key read or wait returns, so the signal is honoured at once.
    action.sa_flags = 0;
    sigaction(sig, &action, nullptr);
}

int ScanCodeOf(wint_t key) {
    switch (key) {
        case KEY_UP:
            return kScanUp;
        case KEY_DOWN:
            return kScanDown;
        case KEY_LEFT:
            return 75;
        case KEY_RIGHT:
            return 77;
        case KEY_HOME:
            return 71;
        case KEY_END:
            return 79;
        case KEY_PPAGE:
            return 73;
        case KEY_NPAGE:
            return 81;
        case KEY_IC:
            return 82;
        case KEY_DC:
            return 83;
        case KEY_BTAB:
            return 15;
        case KEY_F(11):
            return 133;
        case KEY_F(12):
            return 134;
    }
    if (key >= KEY_F(1) && key <= KEY_F(10)) return 59 + static_cast<int>(key - KEY_F(1));
    return -1;
}

void Scroll() {
    std::memmove(&Screen.cell[0], &Screen.cell[1], sizeof(Screen.cell[0]) * (kScreenRows - 1));
    for (Cell& cell : Screen.cell[kScreenRows - 1]) cell = {' ', Screen.attr};
}

void NextRow() {
    if (Screen.row == kScreenRows) {
        Scroll();
    } else {
        ++Screen.row;
    }
}

}  // namespace

void InitConsole() {
    std::setlocale(LC_ALL, "");
    Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("setup: needs a terminal: start it from a terminal window\n", stderr);
        std::exit(1);
    }
    // Set before curses starts, so that curses keeps its hands off these signals.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) SetSignal(sig, CatchSignal);
    Terminal = newterm(nullptr, stdout, stdin);
    // A terminal that cannot place the cursor (TERM=dumb) would show an empty screen.
    const char* move_to = Terminal != nullptr ? tigetstr("cup") : nullptr;
    if (move_to == nullptr || move_to == reinterpret_cast<char*>(-1)) {
        if (Terminal != nullptr) {
            endwin();
            delscreen(Terminal);
            Terminal = nullptr;
        }
        const char* name = std::getenv("TERM");
        std::fprintf(stderr, "setup: cannot drive this terminal (TERM=%s)\n",
                     name != nullptr ? name : "");
        std::exit(1);
    }
    InCurses = true;
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    // Esc is a key of its own here: no long wait for the rest of an escape sequence.
    set_escdelay(25);
    if (has_colors()) start_color();
    Screen.attr = 0x07;
    ClearScreen();
}

void ClearScreen() {
    for (auto& row : Screen.cell) {
        for (Cell& cell : row) cell = {' ', Screen.attr};
    }
    Screen.column = 1;
    Screen.row = 1;
}

void MoveCursor(int column, int row) {
    if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
    Screen.column = column;
    Screen.row = row;
}

void SetTextColour(int colour) {
    Screen.attr = static_cast<uint8_t>((Screen.attr & 0x70) | (colour & 15));
}

void SetBackground(int colour) {
    Screen.attr = static_cast<uint8_t>((Screen.attr & 0x0F) | ((colour & 7) << 4));
}

void WriteText(std::string_view text) {
    for (char ch : text) {
        if (ch == '\r') {
            Screen.column = 1;
        } else if (ch == '\n') {
            NextRow();
        } else {
            Screen.cell[Screen.row - 1][Screen.column - 1] = {ch, Screen.attr};
            if (++Screen.column > kScreenColumns) {
                Screen.column = 1;
                NextRow();
            }
        }
    }
}

void WriteLine(std::string_view text) {
    WriteText(text);
    WriteText("\r\n");
}

int ReadKey() {
    if (PendingScanCode >= 0) {
        int code = PendingScanCode;
        PendingScanCode = -1;
        return code;
    }
    int failures = 0;
    for (;;) {
        HonourSignal();
        Present();
        wint_t key;
        int kind = wget_wch(stdscr, &key);
        if (kind == ERR) {
            // A signal interrupts the read; endless failures mean the terminal has gone.
            if (CaughtSignal == 0 && ++failures > 100) FailProgram("lost the terminal");
            continue;
        }
        failures = 0;
        int code;
        if (kind == KEY_CODE_YES) {
            if (key == KEY_ENTER) {
                code = kKeyEnter;
            } else if (key == KEY_BACKSPACE) {
                code = 8;
            } else {
                int scan = ScanCodeOf(key);
                if (scan < 0 || TooSmall()) continue;
                PendingScanCode = scan;
                return 0;
            }
        } else if (key == 127) {
            code = 8;  // the PC's Backspace
        } else if (key == '\n') {
            code = kKeyEnter;  // a terminal that sends line feed for Enter
        } else if (key < 128) {
            code = static_cast<int>(key);
        } else {
            continue;  // no such key on the PC keyboard
        }
        // While the screen cannot be shown, only Esc gets through.
        if (TooSmall() && code != kKeyEsc) continue;
        return code;
    }
}

void SetCursorShape(int start, int /*end*/) {
    // The terminal draws its own cursor shape; what carries over is whether it is shown.
    Screen.cursor_shown = (start & 0x20) == 0;
}

void SetTextMode() {
    uint8_t attr = Screen.attr;
    Screen.attr = 0x07;
    ClearScreen();
    Screen.attr = attr;
    Screen.cursor_shown = true;
}

void SetBreakCheck(bool on) {
    for (int sig : {SIGINT, SIGQUIT}) SetSignal(sig, on ? CatchSignal : SIG_IGN);
}

void LeaveConsole() {
    if (!InCurses) return;
    Present();
    endwin();
    InCurses = false;
    Reprint(false);
    // Curses would take the screen back on a resume after Ctrl-Z while another program has it.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGTSTP, &plain, &CursesSuspend);
}

void ReturnToConsole() {
    if (InCurses || Terminal == nullptr) return;
    sigaction(SIGTSTP, &CursesSuspend, nullptr);
    InCurses = true;
    clearok(curscr, TRUE);
    Present();
}

int PendingSignal() {
    return CaughtSignal;
}

void SetExitCleanup(void (*cleanup)()) {
    ExitCleanup = cleanup;
}

void HonourSignal() {
    int sig = CaughtSignal;
    if (sig == 0) return;
    GiveBackTerminal(true);
    if (ExitCleanup != nullptr) ExitCleanup();
    SetSignal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void EndProgram(int code) {
    GiveBackTerminal(false);
    if (ExitCleanup != nullptr) ExitCleanup();
    std::exit(code);
}

void FailProgram(std::string_view message) {
    GiveBackTerminal(false);
    if (ExitCleanup != nullptr) ExitCleanup();
    std::fprintf(stderr, "setup: %.*s\n", static_cast<int>(message.size()), message.data());
    std::exit(1);
}
