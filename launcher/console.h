#pragma once

// The launcher's colour text screen: 80 x 25 character cells with 1-based columns and rows, PC
// colours and the PC character set, kept here and shown on the terminal through ncurses. Keys come
// as the PC keyboard gives them: one code a key, an extended key as 0 followed by its scan code.

#include <cstdint>
#include <string_view>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// The terminal needs only the rows the screen uses, and at least this many.
inline constexpr int kLeastTerminalRows = 24;

// PC colour numbers used by the launcher.
inline constexpr int kBlack = 0;
inline constexpr int kRed = 4;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightRed = 12;
inline constexpr int kWhite = 15;

// PC characters used by the launcher.
inline constexpr char kDot = '\xF9';        // small centred dot
inline constexpr char kFullBlock = '\xDB';  // full block
inline constexpr char kLowerHalf = '\xDC';  // lower half block
inline constexpr char kUpperHalf = '\xDF';  // upper half block

// Key codes as ReadKey delivers them.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kScanUp = 72;
inline constexpr int kScanDown = 80;

// Takes the terminal: full-screen mode, keys unbuffered, Ctrl-C, hang-up and termination caught
// so that the terminal is always given back.
void InitConsole();

void ClearScreen();
void MoveCursor(int column, int row);
void SetTextColour(int colour);
void SetBackground(int colour);
// Writes at the cursor and moves it on, wrapping at column 80 and scrolling at row 25; CR and LF
// move the cursor as on the PC.
void WriteText(std::string_view text);
void WriteLine(std::string_view text = {});
// Blocks until a key arrives.
int ReadKey();
// A start line with bit 5 set hides the cursor.
void SetCursorShape(int start, int end);
// The PC's text mode 3: the screen cleared in grey on black, the cursor home and shown.
void SetTextMode();

// Ctrl-C (and Ctrl-\) end the launcher while on; while off they are ignored here and reach only
// the program that the launcher waits for.
void SetBreakCheck(bool on);

// Hands the terminal to another program with the screen as it stands, and takes it back.
void LeaveConsole();
void ReturnToConsole();

// The signal that ended a wait early, 0 when none has arrived.
int PendingSignal();
// If a terminating signal has arrived: gives the terminal back and ends the process by it.
void HonourSignal();

// Runs cleanup on every way out of the launcher below: a signal, an end, a failure.
void SetExitCleanup(void (*cleanup)());

// Gives the terminal back, with the last screen left on it, and exits with code.
[[noreturn]] void EndProgram(int code);
// Gives the terminal back, prints "setup: message" on stderr and exits with code 1.
[[noreturn]] void FailProgram(std::string_view message);
