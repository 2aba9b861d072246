// Runs the show on the virtual machine and writes what the options ask for.
#pragma once

#include "record/options.h"

// Returns the exit status of morkanth-record: 0 when the show ran to its end and everything
// asked for was written.
int RunRecorder(const RecordOptions& options);
