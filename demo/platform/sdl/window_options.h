// How the viewer wants the window: from morkanth.prg's command line, or, since the player starts
// it with none, from MORKANTH_OPTIONS in the environment (the same options, separated by spaces).
// Read by PlatformReadCommandLine.
#pragma once

#include "platform/sharp_scale.h"

struct WindowOptions {
    bool fullscreen = false;
    bool vsync = false;  // presents wait for the monitor (renderer on a graphics card only)
    ScaleMode scale = ScaleMode::kSharp;
};

extern WindowOptions window_options;
