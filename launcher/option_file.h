#pragma once

// The player's option file, made so that nothing already in its folder is written through or
// clobbered: the text goes into a new file of the user's own (mode 0600) beside it, which then
// takes the name. A file of that name that the user owns and no other setup holds (one left by a
// run that was killed) is replaced whole; anything else there is refused and left as it is.
// While the player runs, the file stays locked, so that a second setup in the same folder sees it
// is in use instead of taking it away.

#include <sys/types.h>

#include <string>
#include <string_view>

struct OptionFile {
    int fd = -1;  // holds the lock; not passed to the player
    dev_t device = 0;
    ino_t inode = 0;
};

struct OptionFileError {
    const char* action = "";  // "create", "write", "close" or "delete"
    int error = 0;            // the system's error number; 0 when the reason says it all
    std::string reason;
};

// Writes text as the file path. False, with nothing left behind and whatever was already at path
// untouched, when it cannot.
bool CreateOptionFile(const std::string& path, std::string_view text, OptionFile& file,
                      OptionFileError& error);

// Deletes path if it is still the file that CreateOptionFile made, and lets go of it. A file that
// has been put in its place since is not ours and stays; a file that has gone is an error.
bool RemoveOptionFile(const std::string& path, OptionFile& file, OptionFileError& error);
