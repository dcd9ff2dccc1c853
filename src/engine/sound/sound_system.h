// The game's one front end for sound: CD music, and digital sound through
// the 16 voices as samples (whole sounds kept in shared data), resource
// streams (long sounds read a half buffer at a time by background reads) and
// the fed stream (sound pushed chunk by chunk by the movie players). Every
// playing sound is named by a SoundHandle.
#pragma once

#include <cstdint>

// The running counter in the low 13 bits, the kind in bits 13 and 14.
using SoundHandle = int32_t;
constexpr SoundHandle SH_STREAM = 0x2000;
constexpr SoundHandle SH_FEED = 0x4000;
constexpr SoundHandle SH_SAMPLE = 0x6000;
constexpr SoundHandle SH_KIND_MASK = 0x6000;

// Play parameters; a null pointer means these defaults.
struct PlayParams {
    int32_t loop = 0;       // sample: passes of the loop (-1 endless); stream: nonzero starts again at the end
    int32_t loopStart = 0;  // bytes (samples)
    int32_t loopLength = 0; // bytes (samples); 0 = from the loop start to the end
    int32_t panMode = 2;    // -1 means 2; 3 marks stereo data
    int32_t volume = -1;    // 0 to 32,767; -1 = the call's volume or 32,767
    int32_t frequency = -1; // 16.16 factor of the mixing rate; 0 or -1 = the mixing rate
    int32_t pan = -1;       // 0 to 0xFFFF (0x8000 centre); -1 = leave the voice's pan
    int32_t reserved = -1;
};

// Flags of CreateSoundSystem and the constructor.
constexpr int32_t SOUND_CD_MUSIC = 1;
constexpr int32_t SOUND_DIGITAL = 2;

class SoundSystem {
public:
    // configRecord: the 128-byte configuration record (byte 59 read, the
    // first dword written with the CD state), or null. result (or null)
    // receives 2 when CD music is available plus 1 when digital sound is.
    SoundSystem(uint8_t* configRecord, int32_t* result, int32_t flags);
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    virtual void SetMusicVolume(uint32_t volume);
    virtual void SetEffectsVolume(int32_t volume);
    virtual int32_t GetDigitalState() const;
    virtual int32_t IsStereoReversed() const;
    uint32_t GetMusicVolume() const { return musicVolume_; }
    int32_t GetEffectsVolume() const { return effectsVolume_; }

    virtual void PlayCdMusic(const char* musicName, int32_t repeat);
    virtual void ReplayCdMusic();
    virtual void StopCdMusic();
    virtual int32_t PollCdMusic();
    virtual int32_t GetCdTrack() const;
    virtual int32_t GetCdTrackCount() const;
    virtual int32_t GetCdState() const;

    virtual SoundHandle PlaySample(const char* name, const PlayParams* params, int32_t volume);
    virtual SoundHandle PlayStream(const char* name, uint32_t halfSize, const PlayParams* params, int32_t music);
    virtual SoundHandle StartFeedStream(const uint8_t* data, uint32_t length, const PlayParams* params, int32_t music);
    virtual void FeedStream(SoundHandle handle, const uint8_t* data, uint32_t length);
    virtual void StopFeedStream(SoundHandle handle);
    virtual void StopSound(SoundHandle handle);
    virtual void StopAllSounds();
    virtual int32_t IsSoundPlaying(SoundHandle handle);
    virtual void SetSoundVolume(SoundHandle handle, int32_t volume);
    virtual void SetSoundPan(SoundHandle handle, int32_t pan);
    virtual void SetSoundFrequency(SoundHandle handle, int32_t factor);
    virtual void SetSoundLoops(SoundHandle handle, int32_t count);

private:
    int32_t digitalState_ = -1;
    int32_t cdState_ = -1;
    int32_t music_ = -1;
    int32_t repeat_ = 0;
    uint32_t musicVolume_ = 127;
    int32_t effectsVolume_ = 32767;
    int32_t reverseStereo_ = 0;
    uint8_t* feedBuffer_ = nullptr;
};

// Opens the sound archive (kept for CloseSoundArchive), then makes the
// game's sound system. Flags: SOUND_CD_MUSIC, SOUND_DIGITAL.
SoundSystem* CreateSoundSystem(uint8_t* configRecord, const char* soundArchivePath, int32_t flags, int32_t* result);
void CloseSoundArchive();
// The game's sound system made by CreateSoundSystem (null when none).
SoundSystem* GetGameSoundSystem();
// Makes another sound system (or none) the game's without handing it over:
// the caller keeps and deletes it. Returns the previous one. For tests.
SoundSystem* SetGameSoundSystem(SoundSystem* system);
