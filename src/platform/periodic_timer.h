// A periodic callback on a thread of its own, without drift. Under the
// headless backend no thread runs: the test fires the ticks by hand.
#pragma once

namespace platform {

using TickFunction = void (*)();

// Starts the one periodic timer (a second start replaces the first). The
// first tick comes one period after the start; tick n comes n periods after
// it, however long the ticks before took. After a stall of many periods the
// missed ticks are not caught up in a burst.
void StartPeriodicTimer(int periodMs, TickFunction tick);
// Stops it and waits until no tick is running. Threads waiting in
// WaitForTick are released.
void StopPeriodicTimer();

// Blocks the caller until the running timer has ticked once more; when no
// timer runs it only naps for a millisecond. Under the headless backend it
// fires one tick itself.
void WaitForTick();

// True when the process runs on the headless backend (VORN_HEADLESS=1 in the
// environment, or set by a test).
bool IsHeadless();
void SetHeadless(bool headless);

// Headless backend: runs n ticks of the started timer on the calling thread.
void FireTimerTicks(int n);
// Headless backend: called with the clock's milliseconds after every fired
// tick (the scripted input); nullptr removes it.
using HeadlessClockHook = void (*)(void* context, unsigned ms);
void SetHeadlessClockHook(HeadlessClockHook hook, void* context);

// Milliseconds of a steady clock; under the headless backend, the hand-fired
// clock (ticks fired x period).
unsigned GetSystemTimeMs();

} // namespace platform
