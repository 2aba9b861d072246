/*
 * Ends the program, restoring text mode first because PlatformExit never returns.
 */
#include "runtime/abort_demo.h"

#include "platform/platform.h"
#include "runtime/video.h"

void AbortDemo() {
    SetTextMode();
    PlatformExit(0);
}

void AbortIfQuitRequested() {
    if (PlatformQuitRequested()) AbortDemo();
}
