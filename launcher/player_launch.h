#pragma once

// The player's option file, the player's run and the closing screen.

#include <string>

// Writes "config.kbo" from SoundSetup; a file that cannot be written ends the launcher. The file
// is new, its owner's alone, and stays locked until DeletePlayerOptions.
void WritePlayerOptions();
// Deletes the file that WritePlayerOptions wrote, unless something else has taken its place.
void DeletePlayerOptions();

struct PlayerRun {
    int start_error = 0;  // the system's error number when the player could not be started
    int status = 0;       // the player's exit status; 0 also when a signal ended it
    std::string message;  // the end of what the player wrote on its error output
};

// Starts "kelbra.prg" from the current directory with "@config.kbo", waits for it and deletes
// the option file (DeletePlayerOptions). What the player writes on its error output reaches ours as
// it comes.
PlayerRun LaunchPlayer();
void DrawEndScreen();
// The player's message under the closing screen: its last lines, as many as fit below it.
void DrawPlayerMessage(const std::string& message);
