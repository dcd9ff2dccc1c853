// Background reads: a span of a resource stream copied into memory 10,000
// bytes at a time by a soft timer on the game thread, one chunk of one
// request every 12 ticks, the requests taking turns. Requests may be added
// from the sound thread.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kMaxBackgroundReads = 8;
constexpr uint32_t kBackgroundReadChunk = 10000;
constexpr int32_t kBackgroundReadInterval = 12;

// Registers the step as a soft timer and resets the service; called when the
// timers start. ShutdownBackgroundReads frees the soft timer.
void InitBackgroundReads();
void ShutdownBackgroundReads();

// Reads total bytes of the stream from start into destination and sets
// *doneFlag to 1 when all are there (or when the stream ends first). The
// requester clears the flag. Returns the request's id, or -1 when 8 requests
// are pending already.
int32_t AddBackgroundRead(int32_t stream, uint32_t start, uint32_t total, uint8_t* destination,
                          std::atomic<int32_t>* doneFlag);
// Drops the request; its done flag is left as it is. Unknown ids are ignored.
void CancelBackgroundRead(int32_t id);

// The soft timer's step, with the ticks since its last call.
void BackgroundReadStep(int32_t ticks);

// How many requests are pending, and the index of the one served next.
int BackgroundReadCount();
int BackgroundReadNextIndex();
