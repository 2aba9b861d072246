#pragma once

// Where the show's files are for a program started from any folder. A build keeps programs and
// data side by side in its show folder; an installation keeps the programs in bin and the data
// in share/morkanth, found from the program's own place, so that a copy installed under any
// prefix finds its own data.

#include <string>

// The folder that holds the running program.
std::string ProgramFolder();

// The folder that holds morkanth.vol, virtual.vol and morkanth.s3m beside the program or in its
// installation's share folder; empty when neither does.
std::string ShowFileFolder();

// Whether folder holds the show's data files.
bool HoldsShowFiles(const std::string& folder);

// Why the show cannot use the volume at path (morkanth.vol or virtual.vol by its name): it is
// missing, unreadable, not a regular file, or shorter than its directory, with the first entry
// it cuts. Empty when it can.
std::string VolumeFileProblem(const std::string& path);
