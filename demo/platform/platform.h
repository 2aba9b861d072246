// The machine as the demo sees it: a handful of plain operations. The runtime calls these and
// nothing else of the system; memory and files are shared, each backend (sdl/, virtual/, web/)
// provides the rest.
#pragma once

#include <cstddef>
#include <cstdint>

// Memory: the arena and the low pool are blocks taken once at start.
uint8_t* PlatformTakeMemory(uint32_t size);

// Video: a virtual VGA of 64000 bytes of video memory and a 256-entry DAC of 6-bit components.
void PlatformSetGraphicsMode();
void PlatformSetTextMode();
// Returns at the start of the next vertical retrace that begins after the call.
void PlatformWaitRetrace();
// Loads count DAC entries from first on; the picture on screen changes at once.
void PlatformLoadDac(uint8_t first, int count, const uint8_t* rgb);
// Copies 64000 bytes into video memory.
void PlatformPresent(const uint8_t* frame);

// Keyboard: true while the most recent key event is Esc going down.
bool PlatformEscDown();

// Called on every pass of a busy wait (for the clock, for Esc): gives the processor away
// briefly, or on virtual time moves to the next clock unit or retrace.
void PlatformYield();

// True once the viewer has closed the window or the program has been asked to end (SIGTERM,
// SIGINT). Costs nothing on virtual time.
bool PlatformQuitRequested();

// The resident music player: installation check, far calls, and its position counter. A far
// call returns without its answer once the player has gone or an end is requested.
bool PlatformDetectPlayer();
void PlatformPlayerCall(uint16_t code);
uint32_t PlatformReadCounter();
void PlatformWriteCounter(uint32_t value);

// Files, read-only, opened by bare name in the current directory. A handle below 0 is a failure.
int PlatformOpenFile(const char* name);
bool PlatformCloseFile(int handle);
bool PlatformSeekFile(int handle, uint32_t offset);
// Returns the number of bytes read, 0 at the end of the file or on an error.
uint32_t PlatformReadFile(int handle, uint8_t* destination, uint32_t size);

// Console and process.
void PlatformPrintLine(const char* text);  // text, then CR LF
[[noreturn]] void PlatformExit(int status);

// The program's command line, for the backend's own options (the window's: full screen, vsync,
// integer scaling); answers --help and --version and ends the program on a wrong one.
void PlatformReadCommandLine(int argc, char** argv);

// Tells the backend which scene the sequence enters (1..11, 12 for the wait for Esc after the
// last). The demo does nothing with it; the recorder uses it to name frames by scene.
void PlatformSceneBegins(int scene);
