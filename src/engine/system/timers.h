// Timer service: six periodic slots on the timer thread and five soft timers
// run on the game thread at poll points.
#pragma once

#include <cstdint>

using TimerCallback = void (*)(int32_t count);

void InitTimers(int periodMs);
void ShutdownTimers();

int AddTimerSlot(TimerCallback callback, int32_t interval);
int FreeTimerSlot(int index);
int StopTimerSlot(int index);
int StartTimerSlot(int index);
void PauseTimers();
void ResumeTimers();
// True while PauseTimers holds the tick (any thread).
bool TimersPaused();

int AddSoftTimer(TimerCallback callback, const int32_t* enableWord, int32_t period);
void FreeSoftTimer(int index);

// Runs the due soft timers when a tick has come; costs one flag test otherwise.
void PollPoint();
void DisablePollPoint();
void EnablePollPoint();

// Every loop that waits (key waits, fades, players, prompts, screen loops)
// calls this once per pass: in the game it sleeps until the next timer tick
// and reaches PollPoint; in tests the installed hook advances the test clock.
void IdleWait();
using IdleHook = void (*)();
IdleHook SetIdleHook(IdleHook hook);
