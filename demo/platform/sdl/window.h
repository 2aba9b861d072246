// The window that stands in for the VGA screen.
#pragma once

#include <cstdint>

// Opens the window; says why on stderr and exits non-zero when there is no display.
void WindowOpen();
void WindowClose();
bool WindowIsOpen();
// Draws video memory through the DAC into the window at 4:3, sharp-scaled, letterboxed.
void WindowShow(const uint8_t* memory, const uint8_t* dac);
// Handles the window's events; returns false once the viewer has closed it.
bool WindowPumpEvents();
// True once the viewer has closed the window.
bool WindowClosed();
// The last key event: Esc down (true) or anything else (false). Closing the window holds it true.
bool WindowEscDown();
