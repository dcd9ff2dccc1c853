// Placeholder until the timer service lands.
#include "engine/system/timers.h"

void InitTimers(int) {}
void ShutdownTimers() {}
int AddTimerSlot(TimerCallback, int32_t) { return -1; }
int FreeTimerSlot(int) { return 0; }
int StopTimerSlot(int) { return 0; }
int StartTimerSlot(int) { return 0; }
void PauseTimers() {}
void ResumeTimers() {}
int AddSoftTimer(TimerCallback, const int32_t*, int32_t) { return -1; }
void FreeSoftTimer(int) {}
void PollPoint() {}
void DisablePollPoint() {}
void EnablePollPoint() {}
namespace { IdleHook g_idle = nullptr; }
void IdleWait() { if (g_idle) g_idle(); }
IdleHook SetIdleHook(IdleHook hook) { IdleHook old = g_idle; g_idle = hook; return old; }
