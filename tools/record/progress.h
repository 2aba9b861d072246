// Progress of a long run on stderr: percent done and time left. On a terminal one line that is
// rewritten twice a second; otherwise (a pipe, a log) a line every five percent.
#pragma once

#include <cstdint>

struct Progress {
    bool on_terminal = false;
    int32_t from = 0, to = 1;  // the clock range the run goes through
    int64_t started_ns = 0;
    int64_t shown_ns = 0;
    int shown_step = 0;  // five-percent steps reported so far
    bool shown = false;
};

// Starts a report over the clock range [from, to).
void StartProgress(Progress& p, int32_t from, int32_t to);
// Reports, when it is time to, that the run has reached clock in scene.
void UpdateProgress(Progress& p, int scene, int32_t clock);
// Ends the report (clears the terminal's line, or writes the last step).
void FinishProgress(Progress& p);
