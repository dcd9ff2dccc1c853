// The positional sounds of a mission: up to 64 emitters, each a sample at a
// position with a velocity, heard by one listener that follows the view.
// Every emitter in range plays one voice through the sound system; the
// periodic update sets its volume from the squared distance, its pan from the
// direction and its frequency from the relative velocity.
#pragma once

#include "engine/sound/sound_system.h"

#include <cstdint>

constexpr int kMaxEmitters = 64;
constexpr int kEmitterNameLength = 83;

struct SoundEmitter {
    int32_t id = 0;
    SoundHandle sound = -2; // -2 not started yet, -1 no sound
    int32_t x = 0;          // world units, rounded from 16.16
    int32_t y = 0;
    int32_t vx = 0; // 16.16
    int32_t vy = 0;
    int32_t volume = 0x10000; // 16.16 factor
    int32_t changed = 0;
    int32_t loop = 0;
    int32_t loopStart = 0;
    int32_t loopLength = 0;
    char name[kEmitterNameLength + 1] = {};
};

class SoundSources {
public:
    void Init(SoundSystem* system, int32_t nearThreshold, int32_t farThreshold);
    // The emitter's id; -1 for an empty name; 0 without digital sound or
    // when 64 emitters exist. Positions are 16.16.
    int32_t Add(const char* sampleName, int32_t x, int32_t y, int32_t volume, int32_t loop, int32_t loopStart,
                int32_t loopLength, int32_t vx, int32_t vy);
    int32_t MoveSource(int32_t id, int32_t x, int32_t y, int32_t vx, int32_t vy);
    void MoveListener(int32_t x, int32_t y, int32_t angle, int32_t vx, int32_t vy);
    void Remove(int32_t id);
    void RemoveAfterPlay(int32_t id);
    void StopAll();
    void SetMode(int32_t mode);
    void Update();
    // Nonzero when the emitter is to be removed.
    int32_t UpdateEmitter(int index);

    int Count() const { return count_; }
    const SoundEmitter& Emitter(int index) const { return emitters_[index]; }

private:
    int Find(int32_t id) const;
    void RemoveAt(int index);

    SoundSystem* system_ = nullptr;
    int32_t digitalState_ = -1;
    int32_t nearThreshold_ = 0;
    int32_t farThreshold_ = 0;
    int32_t nextId_ = 1;
    int count_ = 0;
    SoundEmitter emitters_[kMaxEmitters];
    int32_t listenerChanged_ = 0;
    int32_t listenerX_ = 0;
    int32_t listenerY_ = 0;
    int32_t listenerVx_ = 0;
    int32_t listenerVy_ = 0;
    int32_t listenerAngle_ = 0;
    int32_t reverseStereo_ = 0;
    int32_t mode_ = 0;
};

// The pan (0 to 0xFFFF) of an emitter seen from the listener whose angle is
// given; reverse swaps the sides.
int32_t ComputeEmitterPan(int32_t listenerX, int32_t listenerY, int32_t emitterX, int32_t emitterY,
                          int32_t listenerAngle, int32_t reverse);
// The 16.16 frequency factor of the relative velocity projected on the line
// from the emitter to the listener: above 0x10000 while they close in.
int32_t ComputeDopplerFactor(int32_t listenerX, int32_t listenerY, int32_t listenerVx, int32_t listenerVy,
                             int32_t emitterX, int32_t emitterY, int32_t emitterVx, int32_t emitterVy);
