// Source files that a generator writes into the tree (the caption font, the built-in model, the
// spin's corner path): written whole, or checked against what the generator makes now.
#pragma once

#include <string>

#include "common/command_line.h"

// The command line of such a generator: [--check] FILE. Anything else ends the program with the
// usage and status 2. Returns FILE; check says whether --check was given.
std::string ReadGeneratorCommandLine(int argc, char** argv, const ProgramUsage& program,
                                     bool& check);

// With check false, writes source to path and prints "PROGRAM: wrote PATH". With check true,
// writes nothing and fails when path does not hold exactly source; the message says how to
// remake it. Errors name the program, the file and the reason. Returns the exit status.
int WriteOrCheckSource(const char* program, const std::string& path, const std::string& source,
                       bool check);
