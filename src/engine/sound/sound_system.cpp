/*
 * Plays samples, double-buffered resource streams, one stream fed by the caller and CD music. The
 * public methods build a VoiceRequest and start a voice; from then on the voice callbacks supply
 * more data or hand back what the voice held. State the callbacks need lives in one SoundModule
 * under the voice lock, while the SoundSystem object keeps its own volumes and device states.
 * Callbacks do not release sample keys themselves but queue them, and later play, stop and
 * destructor calls release them. The constructor must have opened digital sound before the play
 * calls do anything.
 */
#include "engine/sound/sound_system.h"

#include "engine/mem_res/background_read.h"
#include "engine/mem_res/mem_pool.h"
#include "engine/mem_res/resource_archive.h"
#include "engine/mem_res/shared_data.h"
#include "engine/mem_res/shared_managers.h"
#include "engine/sound/cd_audio.h"
#include "engine/sound/voices.h"
#include "engine/system/delayed_actions.h"
#include "engine/system/fatal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kFeedBufferSize = 0x10000;
constexpr uint32_t kFeedSilence = 0x4000;
constexpr int kChunkQueueSlots = 256;
constexpr int kStreamRecords = 2;
// Silence handed to a stream voice while its next half is still being read.
constexpr uint32_t kWaitSilence = 4096;
const uint8_t kZeros[kWaitSilence] = {};

// One playing stream. The block is split into two halves: while the voice plays one, the
// background read fills the other, and StreamCallback swaps them.
struct StreamRecord {
    bool used = false;
    SoundHandle handle = -1;
    // Owned by the record together with the block; EndStream gives both up.
    int stream = -1;
    int32_t readId = -1;    // the background read of the next half, -1 none
    bool halfReady = true;  // the next half holds its bytes
    int voice = -1;
    uint8_t* block = nullptr;
    uint8_t* halves[2] = {nullptr, nullptr};
    uint32_t halfLength[2] = {0, 0};
    // Index of the half to hand to the voice next, not of the one that is playing.
    int next = 1;
    uint32_t halfSize = 0;
    uint32_t entrySize = 0;
    // Offset in the resource of the half at next. It moves on when that half is submitted, not
    // when it has been read, so a failed request can be repeated unchanged.
    uint32_t readPosition = 0;
    VoiceRequest request;
    int32_t baseVolume = 32767;
    // Set to 1 by the background read, outside the voice lock, hence atomic.
    std::atomic<int32_t> done{0};
    int32_t loop = 0;
    int32_t music = 0;
};

// The module's state beside the object. The voice lock guards the parts the
// voice callbacks touch: the sample keys, the pending releases, the stream
// records and the fed stream's chunks.
struct SoundModule {
    // The shared key held for each voice, 0 for none. A key is either here or in pendingReleases,
    // so it is released once.
    uint32_t sampleKeys[kVoiceCount] = {};
    std::vector<uint32_t> pendingReleases;
    StreamRecord streams[kStreamRecords];
    VoiceRequest feedRequest;
    uint8_t* feedBuffer = nullptr;
    uint8_t* chunks[kChunkQueueSlots] = {};
    // Equal read and write indexes mean an empty queue. One slot therefore stays free, and 255
    // chunks are the limit.
    int chunkRead = 0;
    int chunkWrite = 0;
    bool feedActive = false;
    int archive = -1;
    int32_t counter = 0;
    // The game's current system, which the fatal cleanup deletes. It may differ from owner, the
    // system whose volumes and feed buffer the module uses.
    SoundSystem* game = nullptr;
    const SoundSystem* owner = nullptr; // the system with digital sound
    uint32_t musicVolume = 127;
    int32_t effectsVolume = 32767;
};

// Built on first use, so it does not depend on the order in which static objects are constructed.
SoundModule& module()
{
    static SoundModule m;
    return m;
}

// ---- the resources: samples in shared data, streams of the file system ----

// The sample's shared key, its bytes and size (none when no manager holds
// type 5). A missing sample is the file system's fatal error.
SharedKey GetSample(const char* name, const uint8_t** data, uint32_t* size)
{
    FileRecord* record = nullptr;
    SharedKey key = GetSharedData(SharedTypeId::LockedFile, name, &record);
    *data = key && record ? record->data : nullptr;
    *size = key && record ? record->size : 0;
    // The caller must give this key back once through ReleaseSample, directly or by way of
    // pendingReleases.
    return key;
}

void ReleaseSample(SharedKey key) { ReleaseSharedData(SharedTypeId::LockedFile, key); }

// A true result also means that a file system exists, which PlayStream relies on when it
// dereferences the pointer.
bool ResourceFound(const char* name)
{
    ResourceFileSystem* fs = GetResourceFileSystem();
    return fs && ResourceExists(*fs, name);
}

void CloseStream(int32_t stream)
{
    if (ResourceFileSystem* fs = GetResourceFileSystem()) CloseResourceStream(*fs, stream);
}

// A 13-bit counter joined with the kind bits that StopSound reads back. After 0x1FFF the counter
// returns to 0, so handles repeat after 8,192 sounds.
SoundHandle NewHandle(SoundHandle kind)
{
    SoundModule& m = module();
    m.counter = (m.counter + 1) & 0x1FFF;
    return m.counter | kind;
}

void ReleasePendingKeys()
{
    // The list is swapped out under the lock and released after it, so the callbacks are not held
    // up while shared data is being released. Keys of finished samples stay held until one of the
    // calls that run this.
    std::vector<uint32_t> keys;
    {
        VoiceLockGuard lock;
        keys.swap(module().pendingReleases);
    }
    for (uint32_t key : keys) {
        if (key) ReleaseSample(key);
    }
}

// Music volume counts to 127 and is brought to the voice scale by 128: a full base volume at 127
// gives 16,256. Effects use 32,767 as full, so 16,384 at effects volume 16,384 gives 8,192. The
// products need 64 bits.
int32_t ScaledVolume(int32_t volume, int32_t music)
{
    const SoundModule& m = module();
    if (music) return static_cast<int32_t>(static_cast<int64_t>(volume) * m.musicVolume * 128 / 32767);
    return static_cast<int32_t>(static_cast<int64_t>(volume) * m.effectsVolume / 32767);
}

// Pan mode, volume, frequency and pan of a request from the play parameters.
void ApplyParams(VoiceRequest& r, const PlayParams& p, int32_t volume)
{
    r.panMode = p.panMode == -1 ? 2 : p.panMode;
    r.volume = volume;
    r.flags |= VRF_SET_VOLUME;
    if (r.panMode == 3) r.flags |= VRF_STEREO;
    // Both -1 and 0 leave the flag clear, so the voice gets no frequency from here.
    if (p.frequency != -1 && p.frequency != 0) {
        r.frequency = static_cast<uint32_t>(p.frequency);
        r.flags |= VRF_SET_FREQUENCY;
    }
    if (p.pan != -1) {
        r.pan = static_cast<uint32_t>(p.pan);
        r.flags |= VRF_SET_PAN;
    }
}

// Takes no lock itself, so its caller must hold the voice lock. The key is moved to the pending
// list and its slot cleared, so a second finish event cannot queue it again.
void SampleCallback(int event, int voice)
{
    if (event != VOICE_FINISHED || voice < 0 || voice >= kVoiceCount) return;
    SoundModule& m = module();
    if (m.sampleKeys[voice]) {
        m.pendingReleases.push_back(m.sampleKeys[voice]);
        m.sampleKeys[voice] = 0;
    }
}

StreamRecord* FindStream(SoundHandle handle)
{
    // A record that PlayStream has claimed but not finished has handle -1; this test keeps it from
    // being found.
    if (handle < 0) return nullptr;
    for (StreamRecord& r : module().streams) {
        if (r.used && r.handle == handle) return &r;
    }
    return nullptr;
}

// Drops a stream record; the block and the stream go on the game thread.
void EndStream(StreamRecord& r, bool deferred)
{
    // Callbacks and StopStream defer, since the voice code may still be working with the block.
    // The destructor and a failed start free at once, as no voice uses it then. A pending read
    // must be cancelled by the caller beforehand.
    if (deferred) {
        DelayFree(r.block);
        DelayCloseStream(r.stream);
    } else {
        MemFree(r.block);
        CloseStream(r.stream);
    }
    r.used = false;
    r.handle = -1;
    r.block = nullptr;
    r.stream = -1;
    r.readId = -1;
    r.voice = -1;
}

// Schedules the read of the next half from the read position.
void RequestNextHalf(StreamRecord& r)
{
    // Cleared before the read is added; a 1 left from the previous half would make unread bytes
    // count as ready.
    r.done.store(0, std::memory_order_relaxed);
    r.readId = AddBackgroundRead(r.stream, r.readPosition, r.halfLength[r.next], r.halves[r.next], &r.done);
}

void StreamCallback(int event, int voice)
{
    if (event != VOICE_DATA_USED) return;
    // The record is looked up by the voice's handle. Once a stream has been stopped there is no
    // match, and nothing more is submitted.
    StreamRecord* rp = FindStream(GetVoiceHandle(voice));
    if (!rp) return;
    StreamRecord& r = *rp;
    if (r.readPosition == r.entrySize) {
        // Over: the voice plays out what it holds and ends.
        EndStream(r, true);
        return;
    }
    if (!r.halfReady) {
        // The acquire load makes the bytes written before done was set visible here, before the
        // half goes to the voice.
        if (r.readId != -1 && r.done.load(std::memory_order_acquire) == 1) {
            r.halfReady = true;
            r.readId = -1;
        } else if (r.readId == -1) {
            // The read list was full: ask again.
            RequestNextHalf(r);
        }
    }
    if (!r.halfReady) {
        // The next half is not read yet: play a little silence and ask again.
        VoiceRequest wait = r.request;
        // Only the copy points at the zeros. The request, the position and next stay as they are,
        // so the stream goes on with the same half once it is ready.
        wait.data = kZeros;
        wait.length = kWaitSilence;
        SubmitVoiceData(voice, wait);
        return;
    }
    int half = r.next;
    r.request.data = r.halves[half];
    r.request.length = r.halfLength[half];
    SubmitVoiceData(voice, r.request);
    // With 100,000 bytes and halves of 40,000, the start leaves the position at 40,000. The second
    // half takes it to 80,000, the next one holds the last 20,000, and at 100,000 the stream is
    // over or wraps to 0.
    r.readPosition += r.halfLength[half];
    if (r.readPosition == r.entrySize) {
        // The last half has only just been submitted, so the record must live on; the next data
        // event ends it.
        if (!r.loop) return;
        r.readPosition = 0;
    }
    // The half just submitted is now in use by the voice, so the read may write only into the
    // other one.
    r.next = 1 - half;
    r.halfLength[r.next] = std::min(r.entrySize - r.readPosition, r.halfSize);
    r.halfReady = false;
    RequestNextHalf(r);
}

// A stream stopped by its owner: its read is cancelled and everything freed.
void StopStream(SoundHandle handle)
{
    VoiceLockGuard lock;
    StreamRecord* r = FindStream(handle);
    if (!r) return;
    // The read writes into the block, so it has to be cancelled before EndStream gives the block
    // away.
    if (r->readId != -1) CancelBackgroundRead(r->readId);
    EndStream(*r, true);
}

// Takes no lock: callers hold the voice lock, or have shut the voices down as the destructor has.
void FreeChunks()
{
    SoundModule& m = module();
    while (m.chunkRead != m.chunkWrite) {
        MemFree(m.chunks[m.chunkRead]);
        m.chunks[m.chunkRead] = nullptr;
        m.chunkRead = (m.chunkRead + 1) % kChunkQueueSlots;
    }
    m.chunkRead = m.chunkWrite = 0;
}

// Reads the little-endian length that FeedStream puts before the data: bytes 0x10, 0x27, 0, 0 give
// 10,000.
uint32_t ChunkLength(const uint8_t* chunk)
{
    return static_cast<uint32_t>(chunk[0]) | (static_cast<uint32_t>(chunk[1]) << 8) |
           (static_cast<uint32_t>(chunk[2]) << 16) | (static_cast<uint32_t>(chunk[3]) << 24);
}

void FeedCallback(int event, int voice)
{
    SoundModule& m = module();
    if (event == VOICE_FINISHED) {
        m.feedActive = false;
        return;
    }
    if (event != VOICE_DATA_USED || !m.feedBuffer) return;
    // A copy of the request from StartFeedStream, so handle, callback and volume stay the same and
    // only data and length change.
    VoiceRequest r = m.feedRequest;
    if (m.chunkRead != m.chunkWrite) {
        uint8_t* chunk = m.chunks[m.chunkRead];
        m.chunks[m.chunkRead] = nullptr;
        m.chunkRead = (m.chunkRead + 1) % kChunkQueueSlots;
        // A chunk longer than the 64 KB buffer is cut to fit; the rest is dropped.
        uint32_t length = std::min(ChunkLength(chunk), kFeedBufferSize);
        std::memcpy(m.feedBuffer, chunk + 4, length);
        MemFree(chunk);
        r.length = length;
    } else {
        // An empty queue does not end the stream. Silence keeps the voice asking for data until
        // the caller feeds more or stops it.
        std::memset(m.feedBuffer, 0, kFeedSilence);
        r.length = kFeedSilence;
    }
    r.data = m.feedBuffer;
    SubmitVoiceData(voice, r);
}

// Writes the value little-endian into the first four bytes of the record: -2 becomes FE FF FF FF.
// A null record is skipped.
void WriteCdState(uint8_t* record, int32_t value)
{
    if (!record) return;
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Run by the fatal cleanup. The destructor clears both module().game and this hook, so the object
// is not deleted twice.
void DeleteGameSoundSystem()
{
    delete module().game;
}

} // namespace

SoundSystem::SoundSystem(uint8_t* configRecord, int32_t* result, int32_t flags)
{
    SoundModule& m = module();
    reverseStereo_ = configRecord && configRecord[59] != 0 ? 1 : 0;
    // The CD is opened only when the flag asks for it; -2 means opened, -1 no CD music. The later
    // CD calls test for -2.
    cdState_ = (flags & SOUND_CD_MUSIC) && CdAudioOpen() ? -2 : -1;
    WriteCdState(configRecord, cdState_);
    if (flags & SOUND_DIGITAL) {
        if (InitDirectSound(22050, 16) == 0) {
            digitalState_ = 0;
            SetMasterVolume(32767);
        } else {
            digitalState_ = -1;
        }
    }
    feedBuffer_ = static_cast<uint8_t*>(MemAlloc(kFeedBufferSize));
    if (digitalState_ != -1) {
        // The callbacks read these fields, so they are handed to the module under the lock. From
        // here on this object is the owner, and chunks left by an earlier one are gone.
        VoiceLockGuard lock;
        FreeChunks();
        m.feedActive = false;
        m.feedBuffer = feedBuffer_;
        m.musicVolume = musicVolume_;
        m.effectsVolume = effectsVolume_;
        m.owner = this;
    }
    // Bit 0 reports digital sound and bit 1 CD music, so 3 means both.
    if (result) *result = (cdState_ != -1 ? 2 : 0) + (digitalState_ != -1 ? 1 : 0);
}

SoundSystem::~SoundSystem()
{
    SoundModule& m = module();
    // Module state belongs to the owner alone; destroying another system must not stop its voices.
    if (m.owner == this) {
        ReleasePendingKeys();
        ShutdownDirectSound();
        // What the stopped voices still held.
        ReleasePendingKeys();
        // The voices are shut down by now, so the blocks can be freed directly instead of being
        // deferred.
        for (StreamRecord& r : m.streams) {
            if (!r.used) continue;
            if (r.readId != -1) CancelBackgroundRead(r.readId);
            EndStream(r, false);
        }
        std::fill(std::begin(m.sampleKeys), std::end(m.sampleKeys), 0u);
        FreeChunks();
        m.feedActive = false;
        m.feedBuffer = nullptr;
        m.owner = nullptr;
    }
    if (cdState_ == -2) CdAudioClose();
    MemFree(feedBuffer_);
    if (m.game == this) {
        m.game = nullptr;
        SetFatalCleanupHook(FatalCleanupStep::SoundSystem, nullptr);
    }
}

void SoundSystem::SetMusicVolume(uint32_t volume)
{
    musicVolume_ = volume;
    if (module().owner != this) return;
    VoiceLockGuard lock;
    // Playing music streams are rescaled from their base volume, not from the current one, so
    // repeated changes do not add up. A system that is not the owner just remembers the value.
    module().musicVolume = volume;
    for (StreamRecord& r : module().streams) {
        if (r.used && r.music) SetVoiceVolume(FindVoice(r.handle), ScaledVolume(r.baseVolume, 1));
    }
}

// Changes running streams other than music at once. Samples already playing keep their volume
// until SetSoundVolume sets it again.
void SoundSystem::SetEffectsVolume(int32_t volume)
{
    if (digitalState_ == -1) return;
    effectsVolume_ = volume;
    if (module().owner != this) return;
    VoiceLockGuard lock;
    module().effectsVolume = volume;
    for (StreamRecord& r : module().streams) {
        if (r.used && !r.music) SetVoiceVolume(FindVoice(r.handle), ScaledVolume(r.baseVolume, 0));
    }
}

int32_t SoundSystem::GetDigitalState() const { return digitalState_; }
int32_t SoundSystem::IsStereoReversed() const { return reverseStereo_; }

void SoundSystem::PlayCdMusic(const char* musicName, int32_t repeat)
{
    if (cdState_ != -2 || !musicName) return;
    if (music_ != -1) CdAudioPause();
    repeat_ = repeat;
    size_t length = std::strlen(musicName);
    char digits[3] = {};
    // The last two characters give the track: a name ending in "07" plays track 7. A shorter name
    // is used whole, and the zeroed third byte ends the string for atoi.
    std::memcpy(digits, musicName + (length >= 2 ? length - 2 : 0), std::min<size_t>(length, 2));
    music_ = CdAudioPlay(std::atoi(digits));
}

void SoundSystem::ReplayCdMusic()
{
    // music_ holds what CdAudioPlay returned and is passed back as the track, so a negative result
    // prevents any replay.
    if (cdState_ == -2 && music_ >= 0) music_ = CdAudioPlay(music_);
}

void SoundSystem::StopCdMusic()
{
    if (cdState_ != -2 || music_ == -1) return;
    CdAudioPause();
    music_ = -1;
}

// Must be called repeatedly for the repeat to work: a stopped track is started again and reported
// as 1, or, without repeat, forgotten and reported as 0.
int32_t SoundSystem::PollCdMusic()
{
    if (cdState_ != -2 || music_ < 0) return 0;
    int32_t stopped = CdAudioHasStopped();
    if (stopped && !repeat_) {
        StopCdMusic();
        return 0;
    }
    if (stopped) {
        ReplayCdMusic();
        return 1;
    }
    return stopped;
}

int32_t SoundSystem::GetCdTrack() const { return music_; }
int32_t SoundSystem::GetCdTrackCount() const { return cdState_ == -2 ? CdAudioTrackCount() : 0; }
int32_t SoundSystem::GetCdState() const { return cdState_; }

SoundHandle SoundSystem::PlaySample(const char* name, const PlayParams* params, int32_t volume)
{
    if (digitalState_ == -1 || !name) return -1;
    const PlayParams p = params ? *params : PlayParams();
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    SharedKey key = GetSample(name, &data, &size);
    // Done after GetSample, so a sample that is both pending and wanted again stays in use
    // throughout.
    ReleasePendingKeys();

    VoiceRequest r;
    r.data = data;
    // Rounded down to an even count: 1,001 bytes play as 1,000.
    r.length = size & ~1u;
    r.handle = NewHandle(SH_SAMPLE);
    r.callback = SampleCallback;
    r.flags = VRF_8BIT;
    if (p.loop != 0) {
        r.flags |= VRF_LOOPING;
        r.loopCount = p.loop;
    }
    if (p.loopStart > 0 || p.loopLength > 0) {
        uint32_t start = static_cast<uint32_t>(std::max(p.loopStart, 0));
        r.flags |= VRF_LOOP_REGION;
        r.loopStart = start;
        // Without a length the region runs to the end: start 200 of 1,000 bytes gives 800. A start
        // beyond the end gives 0 instead of wrapping around.
        r.loopLength = p.loopLength > 0 ? static_cast<uint32_t>(p.loopLength) : (size > start ? size - start : 0);
    }
    // A volume in the parameters wins over the argument; if both are -1, full volume is used.
    int32_t v = p.volume != -1 ? p.volume : (volume != -1 ? volume : 32767);
    ApplyParams(r, p, ScaledVolume(v, 0));

    // The key is stored before the voice can finish and hand it back.
    VoiceLockGuard lock;
    int voice = StartVoice(r);
    if (voice < 0) {
        // No voice took the key, so no callback will hand it back and it is released here.
        ReleaseSample(key);
        return -1;
    }
    module().sampleKeys[voice] = key;
    return r.handle;
}

SoundHandle SoundSystem::PlayStream(const char* name, uint32_t halfSize, const PlayParams* params, int32_t music)
{
    if (digitalState_ == -1 || !name || !ResourceFound(name) || halfSize == 0) return -1;
    const PlayParams p = params ? *params : PlayParams();
    ResourceFileSystem& fs = *GetResourceFileSystem();
    uint32_t size = GetResourceSize(fs, name);
    // A resource shorter than one half is played whole as a sample. Its handle is then of the
    // sample kind, and its volume follows the effects volume even for music.
    if (size < halfSize) return PlaySample(name, params, -1);

    SoundModule& m = module();
    StreamRecord* record = nullptr;
    {
        VoiceLockGuard lock;
        for (StreamRecord& r : m.streams) {
            if (!r.used) { record = &r; break; }
        }
        if (!record) return -1; // two streams play already
        // Claiming the record under the lock reserves it, so the slow open and first read can run
        // without holding the lock.
        record->used = true;
        record->handle = -1;
    }
    int32_t stream = OpenResourceStream(fs, name);
    auto* block = stream >= 0 ? static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(halfSize) * 2)) : nullptr;
    if (!block) {
        CloseStream(stream);
        VoiceLockGuard lock;
        record->used = false;
        return -1;
    }
    uint32_t first = std::min(size, halfSize);
    ReadResourceStream(fs, stream, block, first);

    VoiceLockGuard lock;
    StreamRecord& r = *record;
    r.stream = stream;
    r.block = block;
    r.halves[0] = block;
    r.halves[1] = block + halfSize;
    r.halfLength[0] = first;
    // What is left for the second half: 100,000 bytes with halves of 40,000 give 40,000 here,
    // while 50,000 bytes give 10,000.
    r.halfLength[1] = std::min(size - first, halfSize);
    r.next = 1;
    r.halfSize = halfSize;
    r.entrySize = size;
    r.readPosition = first;
    r.readId = -1;
    // When the first half was the whole resource nothing is left to read, and the first data event
    // ends the stream.
    r.halfReady = first == size; // else the second half is read in the background
    r.done.store(0);
    r.loop = p.loop != 0;
    r.music = music;
    r.baseVolume = p.volume != -1 ? p.volume : 32767;
    r.request = VoiceRequest();
    r.request.data = block;
    r.request.length = first;
    r.request.handle = NewHandle(SH_STREAM);
    r.request.callback = StreamCallback;
    r.request.flags = VRF_STREAMED;
    ApplyParams(r.request, p, ScaledVolume(r.baseVolume, music));
    r.handle = r.request.handle;
    r.voice = StartVoice(r.request);
    if (r.voice < 0) {
        // Also holds if StreamCallback ran during StartVoice: it may have ended the record
        // already, and then the block must not be freed again.
        if (r.used) EndStream(r, false);
        return -1;
    }
    // Skipped if the callback has already asked for this half, so the same bytes are not requested
    // twice.
    if (r.used && !r.halfReady && r.readId == -1) RequestNextHalf(r);
    // Taken from the request, because EndStream would have reset r.handle to -1.
    return r.request.handle;
}

SoundHandle SoundSystem::StartFeedStream(const uint8_t* data, uint32_t length, const PlayParams* params, int32_t music)
{
    if (digitalState_ == -1) return -1;
    SoundModule& m = module();
    const PlayParams p = params ? *params : PlayParams();
    VoiceLockGuard lock;
    // There is one queue and one buffer for fed data, so chunks meant for the previous stream are
    // thrown away first.
    FreeChunks();
    uint32_t first = std::min(length, kFeedBufferSize);
    if (data && first) std::memcpy(m.feedBuffer, data, first);
    VoiceRequest r;
    r.data = m.feedBuffer;
    r.length = data ? first : 0;
    r.handle = NewHandle(SH_FEED);
    r.callback = FeedCallback;
    r.flags = VRF_STREAMED;
    ApplyParams(r, p, ScaledVolume(p.volume != -1 ? p.volume : 32767, music));
    // Request and active mark are set before StartVoice, because FeedCallback copies the one and
    // clears the other.
    m.feedRequest = r;
    m.feedActive = true;
    if (StartVoice(r) < 0) {
        m.feedActive = false;
        return -1;
    }
    return r.handle;
}

// The handle is not used, since all data goes to the single queue. The bytes are copied, so the
// caller's buffer is free again on return.
void SoundSystem::FeedStream(SoundHandle, const uint8_t* data, uint32_t length)
{
    if (digitalState_ == -1 || !data) return;
    SoundModule& m = module();
    {
        VoiceLockGuard lock;
        // No fed stream to take it, or the queue is full: the chunk is dropped.
        if (!m.feedActive || (m.chunkWrite + 1) % kChunkQueueSlots == m.chunkRead) return;
    }
    auto* chunk = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(length) + 4));
    if (!chunk) return;
    for (int i = 0; i < 4; ++i) chunk[i] = static_cast<uint8_t>(length >> (8 * i));
    std::memcpy(chunk + 4, data, length);
    VoiceLockGuard lock;
    // Checked again because the lock was released during the allocation; the stream may have
    // finished meanwhile.
    if (!m.feedActive || (m.chunkWrite + 1) % kChunkQueueSlots == m.chunkRead) {
        MemFree(chunk);
        return;
    }
    m.chunks[m.chunkWrite] = chunk;
    m.chunkWrite = (m.chunkWrite + 1) % kChunkQueueSlots;
}

void SoundSystem::StopFeedStream(SoundHandle handle)
{
    if (digitalState_ == -1) return;
    VoiceLockGuard lock;
    // With -1 no voice is stopped and only the queued chunks are dropped.
    if (handle != -1) StopVoice(FindVoice(handle));
    FreeChunks();
}

void SoundSystem::StopSound(SoundHandle handle)
{
    if (digitalState_ == -1 || handle == -1) return;
    int voice = FindVoice(handle);
    ReleasePendingKeys();
    StopVoice(voice);
    // A stream also owns a record, a block and perhaps a read, which go after its voice has been
    // stopped.
    if ((handle & SH_KIND_MASK) == SH_STREAM) StopStream(handle);
}

void SoundSystem::StopAllSounds()
{
    if (digitalState_ == -1) return;
    ReleasePendingKeys();
    {
        VoiceLockGuard lock;
        for (int v = 0; v < kVoiceCount; ++v) {
            // Only voices that hold a sample key are stopped, so resource streams and the fed
            // stream play on.
            if (module().sampleKeys[v] && (GetVoiceHandle(v) & SH_KIND_MASK) != SH_STREAM) StopVoice(v);
        }
    }
    // Releases the keys that the stopped voices handed back, after the lock has been given up.
    ReleasePendingKeys();
}

int32_t SoundSystem::IsSoundPlaying(SoundHandle handle)
{
    if (digitalState_ == -1 || handle == -1) return 0;
    return FindVoice(handle) >= 0 ? 1 : 0;
}

void SoundSystem::SetSoundVolume(SoundHandle handle, int32_t volume)
{
    if (digitalState_ == -1 || handle == -1) return;
    // The lock covers both lookup and change, so the voice cannot finish and be taken by another
    // sound in between. The three setters below do the same.
    VoiceLockGuard lock;
    int voice = FindVoice(handle);
    if (voice >= 0) SetVoiceVolume(voice, ScaledVolume(volume, 0));
}

void SoundSystem::SetSoundPan(SoundHandle handle, int32_t pan)
{
    if (digitalState_ == -1 || handle == -1) return;
    VoiceLockGuard lock;
    int voice = FindVoice(handle);
    if (voice >= 0) SetVoicePan(voice, pan);
}

void SoundSystem::SetSoundFrequency(SoundHandle handle, int32_t factor)
{
    if (digitalState_ == -1 || handle == -1) return;
    VoiceLockGuard lock;
    int voice = FindVoice(handle);
    if (voice >= 0) SetVoiceFrequency(voice, factor);
}

void SoundSystem::SetSoundLoops(SoundHandle handle, int32_t count)
{
    if (digitalState_ == -1 || handle == -1) return;
    VoiceLockGuard lock;
    int voice = FindVoice(handle);
    if (voice >= 0) SetVoiceLoops(voice, count);
}

SoundSystem* CreateSoundSystem(uint8_t* configRecord, const char* soundArchivePath, int32_t flags, int32_t* result)
{
    SoundModule& m = module();
    if (soundArchivePath) {
        // Opened before the system is created, so the archive is in place before any sound can be
        // played. Without a file system the handle stays as it was.
        if (ResourceFileSystem* fs = GetResourceFileSystem()) m.archive = OpenArchive(*fs, soundArchivePath);
        SetFatalCleanupHook(FatalCleanupStep::SoundArchive, CloseSoundArchive);
    }
    auto* system = new SoundSystem(configRecord, result, flags);
    m.game = system;
    SetFatalCleanupHook(FatalCleanupStep::SoundSystem, DeleteGameSoundSystem);
    return system;
}

// Can be called again: the handle is reset to -1 and the hook removed, so a later fatal cleanup
// does not close the archive twice.
void CloseSoundArchive()
{
    SoundModule& m = module();
    ResourceFileSystem* fs = GetResourceFileSystem();
    if (m.archive != -1 && fs) CloseArchive(*fs, m.archive);
    m.archive = -1;
    SetFatalCleanupHook(FatalCleanupStep::SoundArchive, nullptr);
}

SoundSystem* GetGameSoundSystem() { return module().game; }

// Swaps the pointer without deleting anything. The caller takes over the returned system, while
// the fatal cleanup deletes whichever one is set at that time.
SoundSystem* SetGameSoundSystem(SoundSystem* system)
{
    SoundSystem* old = module().game;
    module().game = system;
    return old;
}
