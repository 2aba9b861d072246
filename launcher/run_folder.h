#pragma once

// The folder that setup runs the player in. The programs read and write their files in the
// current directory, as on the PC: started in a show folder (one that holds kelbra.prg, as a
// build's show folder does) setup works right there. Started anywhere else, setup runs the show
// that lives beside it or was installed with it: it makes a folder of the user's own, new for
// this run, links the programs and the data into it, works there, and removes it afterwards.

// Finds the show to run before the terminal is taken; a show that is nowhere ends setup with a
// message saying where it looked.
void FindShow();

// Makes the run folder, if setup needs one, and moves into it.
void EnterRunFolder();

// Moves out of the run folder and removes it with what is left in it; nothing when setup works
// in a show folder.
void RemoveRunFolder();
