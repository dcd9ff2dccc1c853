// What the sound system reads its sounds from: samples as whole resources in
// shared data (type 5), resource streams read a half at a time by background
// reads, and the delayed frees and closes of the game thread. Everything
// here runs on the game thread, except ReadInBackground, FreeLater and
// CloseStreamLater, which the voice callbacks also call.
#pragma once

#include <atomic>
#include <cstdint>

namespace sound_resources {

class Provider {
public:
    virtual ~Provider() = default;
    // The shared item's key; data and size of the whole resource.
    virtual uint32_t GetSample(const char* name, const uint8_t** data, uint32_t* size) = 0;
    virtual void ReleaseSample(uint32_t key) = 0;
    virtual bool Exists(const char* name) = 0;
    virtual uint32_t ResourceSize(const char* name) = 0;
    virtual int OpenStream(const char* name) = 0;
    virtual void CloseStream(int stream) = 0;
    virtual uint32_t ReadStream(int stream, uint8_t* destination, uint32_t count) = 0;
    // Reads total bytes from position into destination a piece at a time on
    // the game thread, then sets *done to 1. Returns the read's id.
    virtual int32_t ReadInBackground(int stream, uint32_t position, uint32_t total, uint8_t* destination,
                                     std::atomic<int32_t>* done) = 0;
    virtual void CancelRead(int32_t id) = 0;
    virtual void FreeLater(void* block) = 0;
    virtual void CloseStreamLater(int stream) = 0;
    virtual int OpenArchive(const char* path) = 0;
    virtual void CloseArchive(int handle) = 0;
};

// Installs the provider (null: the built-in one).
void SetProvider(Provider* provider);

uint32_t GetSample(const char* name, const uint8_t** data, uint32_t* size);
void ReleaseSample(uint32_t key);
bool Exists(const char* name);
uint32_t ResourceSize(const char* name);
int OpenStream(const char* name);
void CloseStream(int stream);
uint32_t ReadStream(int stream, uint8_t* destination, uint32_t count);
int32_t ReadInBackground(int stream, uint32_t position, uint32_t total, uint8_t* destination,
                         std::atomic<int32_t>* done);
void CancelRead(int32_t id);
void FreeLater(void* block);
void CloseStreamLater(int stream);
int OpenArchive(const char* path);
void CloseArchive(int handle);

} // namespace sound_resources
