// setup: the launcher. The viewer picks the sound device on a few option pages; the launcher
// writes the music player's option file, runs the player, which runs the show, and when it
// returns deletes the file and shows the closing screen.

#include <cstring>
#include <string>

#include "console.h"
#include "player_launch.h"
#include "setup_menu.h"

int main() {
    InitConsole();
    DrawOpeningScreen();
    ChooseSoundSetup();

    SetCursorShape(0, 31);
    SetBackground(kBlack);
    SetTextColour(kLightGrey);
    ClearScreen();
    SetTextMode();
    SetBreakCheck(false);
    WritePlayerOptions();
    int error = LaunchPlayer();
    SetBreakCheck(true);
    DrawEndScreen();
    if (error != 0) {
        // A player that never ran must not look like a show that did.
        SetTextColour(kLightGrey);
        WriteLine(std::string("kelbra.prg could not be started: ") + std::strerror(error));
        EndProgram(1);
    }
    EndProgram(0);
}
