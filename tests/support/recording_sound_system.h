// A sound system that plays nothing and records what it is asked.
#pragma once

#include "engine/sound/sound_system.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace fixtures {

// Tests set the public fields to steer the answers and read them to check the calls. Time does not
// pass here: a started sound stays in playing until StopSound or the test removes it.
class RecordingSoundSystem : public SoundSystem {
public:
    RecordingSoundSystem() : SoundSystem(nullptr, nullptr, 0) {}

    struct Play {
        std::string name;
        PlayParams params;
        int32_t volume;
        SoundHandle handle;
    };
    // The defaults mark what was never set, so a test can tell an untouched value from one set to
    // 0.
    struct Voice {
        int32_t volume = -1;
        int32_t pan = -1;
        int32_t frequency = -1;
        int32_t loops = -99;
    };

    int32_t digitalState = 0;
    int32_t reversed = 0;
    bool failPlays = false;
    std::vector<Play> plays;
    std::vector<SoundHandle> stops;
    std::set<SoundHandle> playing; // what IsSoundPlaying reports
    std::map<SoundHandle, Voice> voices;
    int adjustments = 0;           // volume, pan and frequency calls

    int32_t GetDigitalState() const override { return digitalState; }
    int32_t IsStereoReversed() const override { return reversed; }
    SoundHandle PlaySample(const char* name, const PlayParams* params, int32_t volume) override
    {
        // Handles number the plays from 1, so the third is SH_SAMPLE | 3. Failed plays are
        // recorded too, with handle -1, and use up a number; clearing plays starts the numbers
        // again.
        SoundHandle h = failPlays ? -1 : SH_SAMPLE | static_cast<SoundHandle>(plays.size() + 1);
        plays.push_back(Play{name, params ? *params : PlayParams(), volume, h});
        if (h != -1) playing.insert(h);
        return h;
    }
    void StopSound(SoundHandle handle) override
    {
        // Each request is logged, even for a handle that is not playing.
        stops.push_back(handle);
        playing.erase(handle);
    }
    int32_t IsSoundPlaying(SoundHandle handle) override { return playing.count(handle) ? 1 : 0; }
    // The first call for a handle creates its voice, which stays after the sound is stopped.
    void SetSoundVolume(SoundHandle handle, int32_t volume) override { voices[handle].volume = volume; ++adjustments; }
    void SetSoundPan(SoundHandle handle, int32_t pan) override { voices[handle].pan = pan; ++adjustments; }
    void SetSoundFrequency(SoundHandle handle, int32_t factor) override
    {
        voices[handle].frequency = factor;
        ++adjustments;
    }
    // Loop changes are left out of adjustments.
    void SetSoundLoops(SoundHandle handle, int32_t count) override { voices[handle].loops = count; }
};

} // namespace fixtures
