#pragma once

// The player's option file, the player's run and the closing screen.

// Writes "config.kbo" from SoundSetup; a file that cannot be written ends the launcher.
void WritePlayerOptions();
// Starts "kelbra.prg" from the current directory with "@config.kbo", waits for it and deletes
// the option file. Returns 0, or the system's error number when the player could not be started.
int LaunchPlayer();
void DrawEndScreen();
