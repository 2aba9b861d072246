// A file that the recorder writes. It is made under a temporary name beside its target and takes
// the target's name only once it is complete, so that a run that fails or is stopped leaves what
// was there before. A target that is not a regular file (a device, a pipe) is written straight
// into; nothing that the recorder did not make is ever removed.
#pragma once

#include <cstdio>
#include <string>

struct OutputFile {
    FILE* file = nullptr;
    std::string target;     // the file the name leads to, links followed
    std::string temporary;  // empty when written straight into the target
};

// Names the file and the reason in error when it cannot be opened.
bool OpenOutputFile(const std::string& path, OutputFile& out, std::string& error);
// Closes the file and gives it its name; false when the last writes failed.
bool CommitOutputFile(OutputFile& out, std::string& error);
// Closes the file and removes it if it was the recorder's own temporary one.
void AbandonOutputFile(OutputFile& out);
