// The show as the program of the virtual machine: what the main of every program that runs the
// show on virtual time (the recorder, the viewers, the tests) does before its first run.
#pragma once

#include "platform/virtual/virtual_machine.h"
#include "show/program_state.h"
#include "show/sequence.h"

inline void LoadShowOnVirtualMachine() {
    LoadVirtualProgram({RestoreLoadState, DemoMain});
}
