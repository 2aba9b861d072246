// What the recorder leaves tidy when SIGTERM, SIGINT or SIGHUP ends it: its half-written files
// are removed and the encoders it feeds are stopped; then it ends by that signal as before.
#pragma once

#include <string>

void InstallSignalCleanup();
// Files to remove should a signal end the recorder, and files that no longer need it.
void RemoveOnSignal(const std::string& path);
void KeepOnSignal(const std::string& path);
// A child to stop should a signal end the recorder (two at most); 0 forgets them all.
void StopOnSignal(int pid);
