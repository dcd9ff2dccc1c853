// The engine's small system services: the millisecond clock, the message
// box, critical sections, and the engine's start and stop.
#pragma once

#include "engine/system/system_state.h"

#include <cstdint>

// Milliseconds of the system clock (the hand-fired clock on the headless
// backend).
uint32_t GetTimeMs();

// A modal box with an OK button owned by the main window. Both texts are in
// the program's code page (866); each is cut to 255 bytes.
void ShowMessageBox(const char* caption, const char* text);

// A critical section: one thread at a time, re-entrant for its holder.
// Enter and leave do nothing for null.
struct SystemLock;
SystemLock* CreateLock();
void DeleteLock(SystemLock* lock);
void EnterLock(SystemLock* lock);
void LeaveLock(SystemLock* lock);

// InitSystem flags.
enum InitSystemFlags : uint32_t {
    kInitInput = 1,     // the input layer
    kInitTimers = 2,    // the timer service and what runs on it
    kInitMouseKeys = 4, // the mouse's emulated keys
};

// Starts the engine's services in their order; the first argument is not
// used. Returns 1.
int InitSystem(int unused, int timerPeriodMs, uint32_t flags);
// Stops what InitSystem started, in reverse order. Returns 1. Safe to call
// again: what is stopped is not stopped twice.
int ShutdownSystem();

SystemState& System();
