// Timer service: six periodic slots on the timer thread and five soft timers
// run on the game thread at poll points.
#pragma once

#include <cstdint>

using TimerCallback = void (*)(int32_t count);

// Starts the tick (slot 0 counts ticks and arms the poll point) at periodMs.
void InitTimers(int periodMs);
// Stops the tick; no tick runs once it returns.
void ShutdownTimers();

// Periodic slots, called on the timer thread with 1 every interval ticks.
// AddTimerSlot returns the slot (first call at the next tick) or -1.
int AddTimerSlot(TimerCallback callback, int32_t interval);
// Indices 1 to 5 only: 1 done, 0 refused.
int FreeTimerSlot(int index);
int StopTimerSlot(int index);
int StartTimerSlot(int index);
// While paused, the tick does nothing at all.
void PauseTimers();
void ResumeTimers();
bool TimersPaused();

// Soft timers, called on the game thread at a poll point with the ticks
// accumulated since their last due point, when *enableWord is 1. Returns the
// slot or -1. A timer added while the soft timers run waits for the next run.
int AddSoftTimer(TimerCallback callback, const int32_t* enableWord, int32_t period);
// -1 is ignored.
void FreeSoftTimer(int index);

// Runs the due soft timers when a tick has come; costs one flag test
// otherwise. Calls made while the soft timers run, or while the poll point is
// held, return at once.
void PollPoint();
// Hold and release the poll point (a switch, not a count). The end of a run
// always releases it.
void DisablePollPoint();
void EnablePollPoint();

// Every loop that waits (key waits, fades, players, prompts, screen loops)
// calls this once per pass: in the game it sleeps until the next timer tick
// and reaches PollPoint; in tests the installed hook advances the test clock.
void IdleWait();
// The same wait without reaching the poll point, for loops that must run no
// soft timer while they wait (palette fades).
void IdleWaitWithoutPoll();
using IdleHook = void (*)();
IdleHook SetIdleHook(IdleHook hook);
