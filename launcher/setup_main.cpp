// setup: the launcher. The viewer picks the sound device on a few option pages; the launcher
// writes the music player's option file, runs the player, which runs the show, and when it
// returns deletes the file and shows the closing screen.

#include <cstring>
#include <string>

#include "common/command_line.h"
#include "console.h"
#include "player_launch.h"
#include "run_folder.h"
#include "setup_menu.h"

int main(int argc, char** argv) {
    const ProgramUsage program = {
        "setup",
        "usage: setup\n"
        "picks the sound device on a few pages in the terminal, then starts kelbra.prg, which\n"
        "plays the music and the show; Up and Down move, Enter picks, Esc leaves\n"
        "  --help, --version\n"};
    if (!ReadCommandLine(argc, argv, program, {}, nullptr).empty()) {
        UsageError(program, "takes no operands");
    }
    FindShow();
    SetExitCleanup(RemoveRunFolder);
    InitConsole();
    DrawOpeningScreen();
    ChooseSoundSetup();

    SetCursorShape(0, 31);
    SetBackground(kBlack);
    SetTextColour(kLightGrey);
    ClearScreen();
    SetTextMode();
    SetBreakCheck(false);
    EnterRunFolder();
    WritePlayerOptions();
    PlayerRun run = LaunchPlayer();
    RemoveRunFolder();
    SetBreakCheck(true);
    DrawEndScreen();
    if (run.start_error != 0) {
        // A player that never ran must not look like a show that did.
        SetTextColour(kLightGrey);
        WriteLine(std::string("kelbra.prg could not be started: ") +
                  std::strerror(run.start_error));
        EndProgram(1);
    }
    if (run.status != 0) {
        // Nor one that gave up: its message, which the closing screen covered, comes again.
        DrawPlayerMessage(run.message);
        EndProgram(run.status);
    }
    EndProgram(0);
}
